// Sharing on the desktop: the share text goes to the clipboard and the
// picture, like a web or store address, is handed to the system's opener
// (xdg-open). Programs are started directly with an argument vector, never
// through a shell, so nothing in a text or path is interpreted.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/share.h"

namespace kestrova::desktop {

// Starts `argv` (argv[0] looked up in PATH) without waiting for it to end.
// False, with the reason in `error`, when it could not be started.
bool LaunchDetached(const std::vector<std::string>& argv, std::string& error);

// Whether OpenUrl accepts the address: http, https, market and mailto only
// (any letter case), with something after the scheme.
bool IsOpenableUrl(const std::string& url);

class DesktopShareService : public platform::ShareService {
 public:
  using Launcher = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;
  using Clipboard = std::function<bool(const std::string& text)>;

  // Pictures are shared only from `pictureFolder` (the packaged data
  // folder). The defaults: LaunchDetached with "xdg-open", and SDL's
  // clipboard (which needs SDL's video started, as the window does).
  explicit DesktopShareService(std::filesystem::path pictureFolder);
  DesktopShareService(std::filesystem::path pictureFolder, Launcher launcher, Clipboard clipboard,
                      std::string opener = "xdg-open");

  // Pictures may also be shared from `folder` (the app's cache folder,
  // where the game copies what it shares).
  void AllowPictureFolder(std::filesystem::path folder);

  // The text to the clipboard; the picture, when there is one and it is a
  // regular PNG file inside a picture folder (symlinks resolved, so none
  // leads out), opened with the system's viewer.
  void Share(const std::string& text, const std::string& imagePath) override;
  // Opens http, https, market and mailto addresses; other schemes are
  // refused (logged).
  void OpenUrl(const std::string& url) override;

 private:
  bool Open(const std::string& target);
  // The resolved path of a picture that may be shared; empty (logged) otherwise.
  std::filesystem::path ShareablePicture(const std::string& imagePath) const;

  Launcher _launcher;
  Clipboard _clipboard;
  std::string _opener;
  std::vector<std::filesystem::path> _pictureFolders;
};

}  // namespace kestrova::desktop
