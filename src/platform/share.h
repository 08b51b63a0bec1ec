// Handing things to the outside world: the system share sheet and opening a
// web or store address. The engine owns one service (Engine::Share()); the
// headless default only logs, the desktop installs its own.
#pragma once

#include <string>

namespace kestrova::platform {

class ShareService {
 public:
  virtual ~ShareService() = default;
  // Offers `text` and the picture at `imagePath` (may be empty) to the
  // system's share sheet.
  virtual void Share(const std::string& text, const std::string& imagePath) = 0;
  // Opens a web page or store address ("https://...", "market://...").
  virtual void OpenUrl(const std::string& url) = 0;
};

// Headless: logs what would be shared or opened and remembers the last of
// each, so tests and scripted runs can see it.
class LoggingShareService : public ShareService {
 public:
  void Share(const std::string& text, const std::string& imagePath) override;
  void OpenUrl(const std::string& url) override;

  const std::string& LastSharedText() const { return _lastText; }
  const std::string& LastSharedImage() const { return _lastImage; }
  const std::string& LastOpenedUrl() const { return _lastUrl; }
  int ShareCount() const { return _shareCount; }
  int OpenUrlCount() const { return _openUrlCount; }

 private:
  std::string _lastText;
  std::string _lastImage;
  std::string _lastUrl;
  int _shareCount = 0;
  int _openUrlCount = 0;
};

}  // namespace kestrova::platform
