/*
 * Composes the defect report from the language and device details, encodes it into a mailto
 * address and hands that to the share service, keeping no state.
 */
#include "progress/mailer.h"

#include "platform/deployment_settings.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/http_client.h"
#include "platform/share.h"
#include "progress/global_records.h"

namespace kestrova::Mailer {

ReportMail Compose(LanguageValue language, const platform::DeviceInfo& device) {
  const std::string version = device.AppVersion();
  ReportMail mail;
  // The colon after the label is the full-width one (U+FF1A).
  mail.subject = language == LanguageValue::EN ? std::string("Defect Report\xEF\xBC\x9A") + APP_NAME_EN
                                               : std::string("不具合報告\xEF\xBC\x9A") + APP_NAME_JP;
  mail.subject += "(" + version + ")";
  // The leading blank lines leave room for the player's text above the caution line. That line
  // already ends in a newline, so the extra one puts an empty line before the details.
  mail.body = std::string(NEW_LINE_STRING) + NEW_LINE_STRING + CAUTION_STATEMENT + NEW_LINE_STRING;
  // The labels are padded to equal width so the colons line up.
  mail.body += "Device   : " + device.DeviceModel() + NEW_LINE_STRING;
  mail.body += "OS       : " + device.OperatingSystem() + NEW_LINE_STRING;
  mail.body += "Ver      : " + version + NEW_LINE_STRING;
  mail.body += "Language : " + device.SystemLanguage() + NEW_LINE_STRING;
  return mail;
}

std::string MailtoUrl(const std::string& address, const ReportMail& mail) {
  // Encoding keeps an "&" or line break in the text from ending a field early. The address is
  // inserted unencoded.
  return "mailto:" + address + "?subject=" + platform::PercentEncode(mail.subject) +
         "&body=" + platform::PercentEncode(mail.body);
}

void OpenMailer(platform::Engine& engine) {
  const LanguageValue language = LoadConfigLanguage(engine.Saves());
  engine.Share().OpenUrl(MailtoUrl(engine.Deployment().contactMailAddress, Compose(language, engine.Device())));
}

}  // namespace kestrova::Mailer
