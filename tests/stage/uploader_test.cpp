#include "stage/uploader.h"

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/deployment_settings.h"
#include "platform/http_client.h"
#include "progress/global_records.h"
#include "stage/clear_stage.h"
#include "support/local_http_server.h"

namespace kestrova {
namespace {

using test::ClearStage;
using test::LocalHttpServer;

platform::DeploymentSettings StatsAt(const std::string& rootUrl, const std::string& password) {
  platform::DeploymentSettings settings;
  settings.stats.rootUrl = rootUrl;
  settings.stats.requestCode = "Rq7CodeOf32CharactersAbcdEfgh012";
  settings.stats.password = password;
  settings.statsEnabled = true;
  return settings;
}

// Plays frames until `done` holds (the request's answer arrived), at most a
// few seconds of frames, sleeping a little between them as a frame would.
template <class Done>
void PlayUntil(ClearStage& stage, Done done) {
  for (int frame = 0; frame < 1000 && !done(); ++frame) {
    stage.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The stage opens straight into the game, as after the title's New Game
// (which reloads the scene with this request), rather than on its title.
void BeginGame(ClearStage& stage) {
  UpdateSystem(stage.Saves(), [](SaveSystem& s) { s.systemRequestRestartForStageTitle = true; });
  stage.Begin();
}

SaveSendData Flags(ClearStage& stage) {
  for (const SaveSendData& entry : LoadSendDataList(stage.Saves())) {
    if (entry.sendDataId == stage.StageId()) return entry;
  }
  ADD_FAILURE() << "no upload flags were saved for " << stage.StageId();
  return {};
}

TEST(UploaderTest, AuthenticateEncodesUserColonPassword) {
  EXPECT_EQ(Uploader::authenticate("tolvane", ""), "Basic dG9sdmFuZTo=") << "an empty password keeps the colon";
  EXPECT_EQ(Uploader::authenticate("tolvane", "pw"), "Basic dG9sdmFuZTpwdw==");
}

// Every start of the game asks for the start count unless it was accepted
// before, online only, and makes the stage's upload-flag entry either way.
TEST(UploaderTest, TheStartAsksForTheStartCountOnlineUntilAccepted) {
  struct Case {
    const char* name;
    bool network;
    bool accepted;
    int expected;
  };
  for (const Case& c : {Case{"online", true, false, 1}, Case{"already accepted", true, true, 0},
                        Case{"offline", false, false, 0}}) {
    SCOPED_TRACE(c.name);
    ClearStage stage(c.network);
    if (c.accepted) stage.Uploader().sent = {"start"};
    BeginGame(stage);
    EXPECT_EQ(stage.Uploader().playCounts, c.expected);
    const SaveSendData flags = Flags(stage);
    EXPECT_FALSE(flags.sendStageStart) << "only the service's answer sets a flag";
  }
}

// The stage's start-up sends the start count: the request exactly as the
// service reads it, and only a 200 marks the count as accepted.
TEST(UploaderTest, TheStartCountIsSentAndOnlyA200MarksIt) {
  struct Case {
    const char* name;
    int status;  // -1: nothing listens
    const char* stageId;
    const char* password;
    bool marked;
  };
  const Case cases[] = {
      {"accepted", 200, "Series01_Stage01", "Pw", true},
      {"server error", 500, "Series01_Stage01", "Pw", false},
      {"not found", 404, "Series01_Stage01", "Pw", false},
      {"refused", -1, "Series01_Stage01", "Pw", false},
      {"capitals sent as is, empty password", 200, "K01_Atelier", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server([&c](const std::string&) { return c.status; });
    const int port = c.status < 0 ? test::ClosedLoopbackPort() : server.Port();
    ClearStage stage(/*networkReachable=*/true, c.stageId);
    stage.UseRealUploader(StatsAt("http://127.0.0.1:" + std::to_string(port) + "/k/", c.password));
    BeginGame(stage);
    PlayUntil(stage, [&] { return stage.Engine().Http().Running() == 0; });
    ASSERT_EQ(stage.Engine().Http().Running(), 0u) << "the request did not end";

    const SaveSendData flags = Flags(stage);
    EXPECT_EQ(flags.sendStageStart, c.marked);
    EXPECT_FALSE(flags.sendStageClear || flags.sendGetGoldBadge || flags.sendGetSilverBadge ||
                 flags.sendGetBronzeBadge)
        << "no other flag moves";
    if (c.status < 0) continue;
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& raw = requests[0];
    EXPECT_EQ(raw.rfind("POST /k/send_play_count.php HTTP/1.1\r\n", 0), 0u) << raw;
    EXPECT_NE(raw.find("\r\nAUTHORIZATION: " + Uploader::authenticate("tolvane", c.password) + "\r\n"),
              std::string::npos)
        << raw;
    EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4),
              std::string("request_code=Rq7CodeOf32CharactersAbcdEfgh012&stage_id=") + c.stageId);
  }
}

TEST(UploaderTest, AnAcceptedStartIsNotSentAgainOnTheNextStart) {
  LocalHttpServer server([](const std::string&) { return 200; });
  {
    ClearStage stage(true);
    ASSERT_TRUE(SaveSendDataList(stage.Saves(), {[] {
                                   SaveSendData entry;
                                   entry.sendDataId = "Series01_Stage01";
                                   entry.sendStageStart = true;
                                   return entry;
                                 }()}));
    stage.UseRealUploader(StatsAt(server.Url("/"), "Pw"));
    BeginGame(stage);
    stage.Play(1.0f);
    EXPECT_EQ(stage.Engine().Http().Running(), 0u);
    EXPECT_TRUE(server.Requests().empty()) << "the accepted start count went again";
  }
}

TEST(UploaderTest, NothingIsSentOfflineOrWithTheStatsOff) {
  LocalHttpServer server([](const std::string&) { return 200; });
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "stats off" : "offline");
    ClearStage stage(online);
    platform::DeploymentSettings settings = StatsAt(server.Url("/"), "Pw");
    settings.statsEnabled = !online;  // offline with the stats on; online with them off
    stage.UseRealUploader(settings);
    BeginGame(stage);
    stage.Play(1.0f);
    EXPECT_EQ(stage.Engine().Http().Running(), 0u);
    EXPECT_FALSE(Flags(stage).sendStageStart);
  }
  EXPECT_TRUE(server.Requests().empty());
}

// The service holds the start count; frames keep coming meanwhile, and
// leaving the stage scene cancels the request: nothing is recorded after.
TEST(UploaderTest, LeavingTheSceneCancelsARunningRequest) {
  LocalHttpServer server([](const std::string&) { return 0; });
  ClearStage stage(true);
  stage.UseRealUploader(StatsAt(server.Url("/"), "Pw"));
  BeginGame(stage);
  PlayUntil(stage, [&] { return server.Arrived() == 1; });
  ASSERT_EQ(server.Arrived(), 1u);
  const auto frameBefore = stage.Engine().Time().frameCount;
  stage.Play(2.0f);
  EXPECT_GT(stage.Engine().Time().frameCount, frameBefore + 10) << "frames went on while the service held";
  EXPECT_EQ(stage.Engine().Http().Running(), 1u);

  ASSERT_TRUE(stage.Engine().LoadSceneFromText("Other", R"({"format": "kestrova-scene", "version": 1, "objects": []})",
                                               "other.json"));
  stage.Step();
  EXPECT_EQ(stage.Engine().Http().Running(), 0u) << "the request outlived its scene";
  server.Release();
  stage.Play(1.0f);
  EXPECT_FALSE(Flags(stage).sendStageStart);
}

}  // namespace
}  // namespace kestrova
