/*
 * Checks how deployment settings are read from a JSON file, and which statistics URLs are
 * accepted. Each loading test writes a file into a temporary folder, or names one that is not
 * there, and calls LoadDeploymentSettings with the path, a flag for whether the file was
 * explicitly named, and an optional password from the environment. The result carries settings and
 * an error together: an empty error means success, and on failure the settings are still returned
 * with the statistics off.
 */
#include "platform/deployment_settings.h"

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kestrova::platform {
namespace {

// A distinctive marker, so a search for it in an error message does not match by chance.
constexpr const char* kSecret = "Secr3tPassw0rdOfThisTest00000001";

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned. Binary mode keeps line endings as given. A second call for the same folder
// replaces the file.
std::filesystem::path Write(const test::TempDir& dir, const std::string& text) {
  const std::filesystem::path file = dir.Path() / "settings.json";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

TEST(DeploymentSettingsTest, ReadsEveryKeyAsNestedObjects) {
  test::TempDir dir;
  // The loader refuses a caFile that does not exist, so one is made first. A lone header line is
  // enough here: loading succeeds without a complete certificate in it.
  std::ofstream(dir.Path() / "roots.pem") << "-----BEGIN CERTIFICATE-----\n";
  const std::string caFile = (dir.Path() / "roots.pem").string();
  const auto file = Write(dir, R"({"stats": {"rootUrl": "https://stats.example/k/", "requestCode": "Code1",
    "password": "p", "caFile": ")" + caFile + R"("},
    "store": {"urlJapanese": "https://s.example/?hl=ja", "urlEnglish": "https://s.example/?hl=en"},
    "contact": {"mailAddress": "help@example.com"},
    "links": {"twitter": "https://t.example/k", "line": "https://l.example/k"},
    "ads": {"rewardedUnitId": "unit-1", "desktop": {"loadSeconds": 2, "videoSeconds": 1.5, "fault": "no-fill"}}})");
  // True means the file was named explicitly, and nullopt means that the environment gives no
  // password, so the one in the file counts.
  const DeploymentSettingsResult r = LoadDeploymentSettings(file, true, std::nullopt);
  ASSERT_EQ(r.error, "");
  const DeploymentSettings& s = r.settings;
  EXPECT_TRUE(s.statsEnabled);
  EXPECT_EQ(s.stats.rootUrl, "https://stats.example/k/");
  EXPECT_EQ(s.stats.requestCode, "Code1");
  EXPECT_EQ(s.stats.userName, "tolvane") << "the user name's default";
  EXPECT_EQ(s.stats.password, "p");
  EXPECT_EQ(s.stats.caFile, caFile);
  EXPECT_EQ(s.storeUrlJapanese, "https://s.example/?hl=ja");
  EXPECT_EQ(s.storeUrlEnglish, "https://s.example/?hl=en");
  EXPECT_EQ(s.contactMailAddress, "help@example.com");
  EXPECT_EQ(s.links.at("twitter"), "https://t.example/k");
  EXPECT_EQ(s.links.at("line"), "https://l.example/k");
  EXPECT_EQ(s.adsRewardedUnitId, "unit-1");
  // One time is written as a whole number and the other as a fraction; both must be read as
  // seconds.
  EXPECT_FLOAT_EQ(s.desktopAds.loadSeconds, 2.0f);
  EXPECT_FLOAT_EQ(s.desktopAds.videoSeconds, 1.5f);
  EXPECT_EQ(s.desktopAds.fault, AdFault::NoFill);
}

TEST(DeploymentSettingsTest, TheEnvironmentsPasswordWinsOverTheFile) {
  test::TempDir dir;
  const auto file = Write(dir, R"({"stats": {"rootUrl": "https://x.example/", "password": "fromFile"}})");
  // The optional's state decides, not the text in it: "fromEnv" wins, an empty string wins as
  // well, and only nullopt falls back to "fromFile".
  EXPECT_EQ(LoadDeploymentSettings(file, true, std::string("fromEnv")).settings.stats.password, "fromEnv");
  EXPECT_EQ(LoadDeploymentSettings(file, true, std::string()).settings.stats.password, "")
      << "an empty variable is still the password";
  EXPECT_EQ(LoadDeploymentSettings(file, true, std::nullopt).settings.stats.password, "fromFile");
}

// Each problem names the file and the key and turns the statistics off, and
// none repeats a value of the file (the password is in every case).
TEST(DeploymentSettingsTest, ProblemsNameTheFileAndKeyAndTurnTheStatsOff) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // after "FILE: "
  };
  const std::string pw = std::string("\"password\": \"") + kSecret + "\"";
  // The cut-off JSON expects one fixed message, which leaves no room for an excerpt of the text.
  // In the user info row, everything before the @ is a user name, so the real host is evil.example
  // and plain http is refused. Times are limited at both ends and must be JSON numbers, so -1 and
  // the text "1" get the same message.
  const Case cases[] = {
      {"not JSON", "{\"stats\": {" + pw, "not valid JSON"},
      {"not an object", "[1]", "must be a JSON object"},
      {"group of the wrong type", "{\"stats\": 3}", "stats: must be an object"},
      {"password not a string", R"({"stats": {"rootUrl": "https://a.example/", "password": 12}})",
       "stats.password: must be a string"},
      {"link not a string", "{\"stats\": {" + pw + "}, \"links\": {\"line\": false}}", "links.line: must be a string"},
      {"plain http to a remote host", "{\"stats\": {\"rootUrl\": \"http://stats.example/\", " + pw + "}}",
       "stats.rootUrl: must be https (http only for a loopback host)"},
      {"user info hiding the host", "{\"stats\": {\"rootUrl\": \"http://127.0.0.1@evil.example/\", " + pw + "}}",
       "stats.rootUrl: must be https (http only for a loopback host)"},
      {"no closing slash", "{\"stats\": {\"rootUrl\": \"https://a.example/k\", " + pw + "}}",
       "stats.rootUrl: must end in \"/\""},
      {"unknown ads fault", "{\"stats\": {" + pw + "}, \"ads\": {\"desktop\": {\"fault\": \"sometimes\"}}}",
       "ads.desktop.fault: must be one of none, load-fails, no-fill, show-fails, reward-twice, reward-after-close"},
      {"negative video time", "{\"stats\": {" + pw + "}, \"ads\": {\"desktop\": {\"videoSeconds\": -1}}}",
       "ads.desktop.videoSeconds: must be a number of seconds from 0 to 3600"},
      {"load time as text", "{\"stats\": {" + pw + "}, \"ads\": {\"desktop\": {\"loadSeconds\": \"1\"}}}",
       "ads.desktop.loadSeconds: must be a number of seconds from 0 to 3600"},
      {"missing roots file", "{\"stats\": {\"rootUrl\": \"https://a.example/\", \"caFile\": \"/no/such.pem\", " + pw + "}}",
       "stats.caFile: no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto file = Write(dir, c.text);
    const DeploymentSettingsResult r = LoadDeploymentSettings(file, true, std::nullopt);
    // The whole message is compared, so a second problem appended to it or a changed key path
    // would fail the row.
    EXPECT_EQ(r.error, file.string() + ": " + c.error);
    EXPECT_FALSE(r.settings.statsEnabled);
    // Rows built with pw carry the marker in their file, so a message that echoed the file's text
    // would be caught here.
    EXPECT_EQ(r.error.find(kSecret), std::string::npos);
  }
}

TEST(DeploymentSettingsTest, AMissingFileIsAnErrorOnlyWhenNamed) {
  test::TempDir dir;
  const auto file = dir.Path() / "none.json";
  const DeploymentSettingsResult named = LoadDeploymentSettings(file, true, std::nullopt);
  EXPECT_EQ(named.error, file.string() + ": cannot be read");
  // With the flag false the same absent path is no error, and the defaults come back.
  const DeploymentSettingsResult fallback = LoadDeploymentSettings(file, false, std::nullopt);
  EXPECT_EQ(fallback.error, "");
  EXPECT_FALSE(fallback.settings.statsEnabled) << "no root URL, no statistics";
}

TEST(DeploymentSettingsTest, PlainHttpOnlyForLoopbackHosts) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case& c : {Case{"https://stats.example/", true}, Case{"HTTPS://stats.example/", true},
                        Case{"http://127.0.0.1:8080/", true}, Case{"http://localhost/", true},
                        Case{"http://[::1]:9/", true}, Case{"http://stats.example/", false},
                        Case{"http://127.0.0.1.evil.example/", false}, Case{"http://localhost@evil.example/", false},
                        Case{"ftp://127.0.0.1/", false}, Case{"https://", false}}) {
    EXPECT_EQ(IsAllowedStatsUrl(c.url), c.allowed) << c.url;
  }
}

}  // namespace
}  // namespace kestrova::platform
