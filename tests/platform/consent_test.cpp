#include "platform/consent.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads.h"
#include "platform/device.h"
#include "platform/push_notification.h"
#include "platform/save_store.h"
#include "support/test_support.h"

namespace kestrova::platform {
namespace {

// The desktop consent service from the update to the form's dismissal, for
// each network state, `--consent` switch and stored answer.
TEST(DesktopConsentServiceTest, UpdateAndFormByNetworkSwitchAndStoredAnswer) {
  struct Case {
    const char* name;
    bool network;
    bool force;
    std::optional<bool> stored;
    std::optional<bool> answer;  // the player's answer when a form shows
    bool updateFails;
    ConsentStatus status;  // after the form
    bool canRequestAds;
  };
  // A stored answer does not help offline: the update fails and the status stays Unknown. Forcing
  // the form overrides a stored answer, so both forced rows store the opposite of what the player
  // then picks; "forced, accepted" stores false, answers true and must end with ads allowed.
  const std::vector<Case> cases = {
      {"offline", false, false, std::nullopt, std::nullopt, true, ConsentStatus::Unknown, false},
      {"offline, stored", false, false, true, std::nullopt, true, ConsentStatus::Unknown, false},
      {"no answer yet: no form", true, false, std::nullopt, std::nullopt, false, ConsentStatus::NotRequired, true},
      {"stored accept", true, false, true, std::nullopt, false, ConsentStatus::Obtained, true},
      {"stored decline", true, false, false, std::nullopt, false, ConsentStatus::Obtained, false},
      {"forced, accepted", true, true, false, true, false, ConsentStatus::Obtained, true},
      {"forced, declined", true, true, true, false, false, ConsentStatus::Obtained, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    SaveStore store(dir.Path());
    // Saved before the service exists, under its own key and file. Rows with nullopt leave the
    // folder without an answer, which differs from a stored false.
    if (c.stored) {
      ASSERT_TRUE(store.Save(DesktopConsentService::kKey, *c.stored, DesktopConsentService::kFile));
    }
    FixedDeviceInfo device("English", c.network);
    DesktopConsentService consent(store, device, c.force);
    int forms = 0;
    consent.SetFormPresenter([&](std::function<void(bool)> answer) {
      ++forms;
      // In a row that expects no form this leaves the lambda before the empty optional is read;
      // the count below then fails too.
      ASSERT_TRUE(c.answer.has_value());
      answer(*c.answer);
    });

    // Stays nullopt until the callback runs, so "never called" can be told from "called with an
    // empty string", which means success.
    std::optional<std::string> updateError;
    consent.RequestConsentInfoUpdate({}, [&](const std::string& e) { updateError = e; });
    ASSERT_TRUE(updateError.has_value()) << "the desktop answers at once";
    EXPECT_EQ(!updateError->empty(), c.updateFails);
    // The form is asked for only after a successful update; the offline rows go straight to the
    // final checks.
    if (!c.updateFails) {
      std::optional<std::string> formError;
      consent.LoadAndShowConsentFormIfRequired([&](const std::string& e) { formError = e; });
      ASSERT_TRUE(formError.has_value());
      EXPECT_EQ(*formError, "");
    }
    EXPECT_EQ(forms, c.answer ? 1 : 0);
    EXPECT_EQ(consent.Status(), c.status);
    EXPECT_EQ(consent.CanRequestAds(), c.canRequestAds);
    if (c.answer) {
      // The new answer must have replaced the seeded one on disk, not just in the service's
      // memory.
      EXPECT_EQ(store.Load<bool>(DesktopConsentService::kKey, DesktopConsentService::kFile), c.answer);
    }
  }
}

TEST(DesktopConsentServiceTest, FormWithoutAPlaceToShowItReportsAnError) {
  test::TempDir dir;
  SaveStore store(dir.Path());
  FixedDeviceInfo device("English", true);
  // Forced, so the update leads to Required although nothing is stored; no presenter is set yet.
  DesktopConsentService consent(store, device, true);
  consent.RequestConsentInfoUpdate({}, [](const std::string&) {});
  std::string error;
  consent.LoadAndShowConsentFormIfRequired([&](const std::string& e) { error = e; });
  EXPECT_EQ(consent.Status(), ConsentStatus::Required);
  EXPECT_FALSE(consent.CanRequestAds());

  EXPECT_EQ(error, "there is no place to show the consent form");

  // A form shown once must be loaded again before it shows again.
  int shown = 0;
  // The failed attempt above still left a form loaded, so with a presenter in place it can be
  // shown without another load.
  consent.SetFormPresenter([&](std::function<void(bool)> answer) {
    ++shown;
    answer(true);
  });
  // A non-empty start value, so the empty string below proves that the callback ran.
  std::string showError = "not called";
  consent.ShowConsentForm([&](const std::string& e) { showError = e; });
  EXPECT_EQ(showError, "");
  EXPECT_EQ(shown, 1);
  consent.ShowConsentForm([&](const std::string& e) { showError = e; });
  EXPECT_EQ(showError, "the consent form is not loaded");
  EXPECT_EQ(shown, 1);
}

TEST(DesktopConsentServiceTest, ResetForgetsTheAnswer) {
  test::TempDir dir;
  SaveStore store(dir.Path());
  ASSERT_TRUE(store.Save(DesktopConsentService::kKey, true, DesktopConsentService::kFile));
  FixedDeviceInfo device("English", true);
  DesktopConsentService consent(store, device);
  consent.RequestConsentInfoUpdate({}, [](const std::string&) {});
  EXPECT_EQ(consent.Status(), ConsentStatus::Obtained);
  consent.Reset();
  EXPECT_FALSE(store.FileExists(DesktopConsentService::kFile));
  EXPECT_EQ(consent.Status(), ConsentStatus::Unknown);
  // A second update shows that the answer is really gone: it gives NotRequired, where a surviving
  // one would give Obtained again.
  consent.RequestConsentInfoUpdate({}, [](const std::string&) {});
  EXPECT_EQ(consent.Status(), ConsentStatus::NotRequired);
}

TEST(DesktopServicesTest, PushAndAdsLogAndReportAtOnce) {
  // Set up before the services, so that it is in place when they log.
  test::LogCapture log;
  LoggingPushNotificationService push;
  EXPECT_TRUE(push.HasNotificationPermission());
  push.Initialize("app-id-1");
  EXPECT_EQ(push.InitializedAppId(), "app-id-1");
  EXPECT_TRUE(log.Contains("push notifications initialised with app id \"app-id-1\""));

  DesktopAdsService ads;
  int reports = 0;
  ads.Initialize([&](const std::vector<AdapterStatus>& adapters) {
    ++reports;
    EXPECT_TRUE(adapters.empty());
  });
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(log.Contains("ads service initialised"));
}

}  // namespace
}  // namespace kestrova::platform
