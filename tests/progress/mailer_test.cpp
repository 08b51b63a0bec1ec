/*
 * Checks the defect report mail in two steps: Compose fills subject and body from the chosen
 * language and a device description, and MailtoUrl percent-encodes both into an address. The
 * awkward characters in the device cases stay as they are in the composed text and are escaped
 * only in the second step.
 */
#include "progress/mailer.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/device.h"

namespace kestrova {
namespace {

// A device with the details the report carries, some with characters that
// need escaping.
class ReportDevice : public platform::FixedDeviceInfo {
 public:
  ReportDevice(std::string model, std::string os, std::string language)
      : FixedDeviceInfo(std::move(language)), _model(std::move(model)), _os(std::move(os)) {}
  std::string DeviceModel() const override { return _model; }
  std::string OperatingSystem() const override { return _os; }
  std::string AppVersion() const override { return "1.2.3"; }

 private:
  std::string _model;
  std::string _os;
};

TEST(MailerTest, TheReportCarriesTheDeviceInTheChosenLanguage) {
  struct Case {
    const char* name;
    LanguageValue language;
    const char* model;
    const char* os;
    const char* systemLanguage;
    std::string subject;
  };
  // The chosen language changes the subject alone; the body has the same layout in each case and
  // names the system language separately, as in the third case, where English is chosen and the
  // system reports Unknown.
  const Case cases[] = {
      {"English", LanguageValue::EN, "x86_64", "Linux 6.1", "English",
       "Defect Report\xEF\xBC\x9AKestrova: Escape Room Game(1.2.3)"},
      {"Japanese", LanguageValue::JP, "Pixel 8", "Android OS 14 / API-34", "Japanese",
       "不具合報告\xEF\xBC\x9A脱出ゲーム ケストローヴァ -Kestrova-(1.2.3)"},
      {"unknown system language", LanguageValue::EN, "A&B=C?", "OS #1 100%", "Unknown",
       "Defect Report\xEF\xBC\x9AKestrova: Escape Room Game(1.2.3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportDevice device(c.model, c.os, c.systemLanguage);
    const Mailer::ReportMail mail = Mailer::Compose(c.language, device);
    EXPECT_EQ(mail.subject, c.subject);
    EXPECT_EQ(mail.body, std::string("\n\n---------以下の内容はそのままで---------\n\n") + "Device   : " + c.model +
                             "\nOS       : " + c.os + "\nVer      : 1.2.3\nLanguage : " + c.systemLanguage + "\n");
  }
}

// The fields are escaped whole: line breaks, the full-width colon, spaces,
// and the characters that would end a field or the address.
TEST(MailerTest, TheMailtoAddressEscapesEveryField) {
  // The literal is split because a hex escape takes in as many hex digits as follow: unsplit, \x9A
  // and the A after it would be read as one number. The colon's three bytes become %EF%BC%9A.
  const Mailer::ReportMail mail{"Defect Report\xEF\xBC\x9A" "A(1)", "\n\nDevice   : A&B=C?\n"};
  EXPECT_EQ(Mailer::MailtoUrl("support@example.com", mail),
            "mailto:support@example.com?subject=Defect%20Report%EF%BC%9AA%281%29"
            "&body=%0A%0ADevice%20%20%20%3A%20A%26B%3DC%3F%0A");
}

}  // namespace
}  // namespace kestrova
