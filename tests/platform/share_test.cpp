// The engine's share service: the headless default logs and remembers what
// it was handed; another service can be installed and removed again.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/share.h"
#include "support/test_support.h"

namespace kestrova::platform {
namespace {

// The count goes into an int owned by the test, held by reference, so it can still be read after
// the engine has let go of the service. Both overrides add to the same int, so a total doesn't
// tell shares from opened links.
class CountingShareService : public ShareService {
 public:
  explicit CountingShareService(int& calls) : _calls(calls) {}
  void Share(const std::string&, const std::string&) override { ++_calls; }
  void OpenUrl(const std::string&) override { ++_calls; }

 private:
  int& _calls;
};

TEST(ShareServiceTest, TheLoggingServiceLogsAndRemembersTheLastOfEach) {
  test::LogCapture log;
  LoggingShareService service;
  service.Share("first", "/a.png");
  service.Share("Hello\nthere", "/data/Promotion/share01.png");
  service.OpenUrl("market://details?id=com.example");

  // The second share replaced the first in the remembered values, while the count kept both. That
  // is why the first share is looked up in the log further down.
  EXPECT_EQ(service.LastSharedText(), "Hello\nthere");
  EXPECT_EQ(service.LastSharedImage(), "/data/Promotion/share01.png");
  EXPECT_EQ(service.LastOpenedUrl(), "market://details?id=com.example");
  EXPECT_EQ(service.ShareCount(), 2);
  EXPECT_EQ(service.OpenUrlCount(), 1);
  EXPECT_TRUE(log.Contains("share: text first image /a.png"));
  EXPECT_TRUE(log.Contains("open url: market://details?id=com.example"));
}

TEST(ShareServiceTest, TheEngineUsesTheInstalledServiceAndFallsBackToLogging) {
  test::TempDir dir;
  EngineSettings settings;
  settings.contentFolder = dir.Path() / "content";
  settings.saveFolder = dir.Path() / "saves";
  Engine engine(settings, std::make_unique<FixedDeviceInfo>("English"));
  ASSERT_NE(dynamic_cast<LoggingShareService*>(&engine.Share()), nullptr) << "headless by default";

  int calls = 0;
  engine.SetShareService(std::make_unique<CountingShareService>(calls));
  engine.Share().OpenUrl("https://example.com");
  engine.Share().Share("text", "");
  // One OpenUrl and one Share, both sent through the engine, make 2.
  EXPECT_EQ(calls, 2);

  engine.SetShareService(nullptr);
  // The service is fetched again after the change, because the engine now hands out another
  // object. The count staying at 2 below shows that the replaced service no longer gets calls.
  auto* logging = dynamic_cast<LoggingShareService*>(&engine.Share());
  ASSERT_NE(logging, nullptr);
  engine.Share().OpenUrl("https://example.com/again");
  EXPECT_EQ(logging->LastOpenedUrl(), "https://example.com/again");
  EXPECT_EQ(calls, 2);
}

// The fixed device reports no network unless its second argument says otherwise.
TEST(DeviceInfoTest, NetworkReachabilityOfTheFixedAndDesktopDevices) {
  EXPECT_FALSE(FixedDeviceInfo("English").IsNetworkReachable());
  EXPECT_TRUE(FixedDeviceInfo("English", true).IsNetworkReachable());
  EXPECT_TRUE(DesktopDeviceInfo().IsNetworkReachable());
}

}  // namespace
}  // namespace kestrova::platform
