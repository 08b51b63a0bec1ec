// The defect report: a mail to the support address with the device's details
// filled in, opened in the player's mail program through a mailto: address.
#pragma once

#include <string>

#include "progress/save_records.h"

namespace kestrova {

namespace platform {
class DeviceInfo;
class Engine;
}  // namespace platform

namespace Mailer {

inline constexpr const char* NEW_LINE_STRING = "\n";
inline constexpr const char* CAUTION_STATEMENT = "---------以下の内容はそのままで---------\n";
inline constexpr const char* APP_NAME_JP = "脱出ゲーム ケストローヴァ -Kestrova-";
inline constexpr const char* APP_NAME_EN = "Kestrova: Escape Room Game";

struct ReportMail {
  std::string subject;
  std::string body;
};

// The subject and body in `language`, with the device's model, system,
// application version and system language.
ReportMail Compose(LanguageValue language, const platform::DeviceInfo& device);

// "mailto:" + address + "?subject=" + subject + "&body=" + body, the two
// fields percent-encoded (RFC 3986), so line breaks and the full-width colon
// travel unchanged.
std::string MailtoUrl(const std::string& address, const ReportMail& mail);

// Composes the report in the settings' language (English when the settings
// cannot be read) to the deployment's support address and opens it.
void OpenMailer(platform::Engine& engine);

}  // namespace Mailer

}  // namespace kestrova
