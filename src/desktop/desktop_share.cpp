/*
 * Puts shared text on the clipboard and hands a picture or address to an opener program started
 * with a double fork. Share and OpenUrl are the ways in. Both check what they were given, a path
 * through ShareablePicture or an address through IsOpenableUrl, before Open passes it to the
 * launcher. The launcher and the clipboard are replaceable functions, with LaunchDetached and
 * SdlClipboard as the defaults. Refusals and failures end in the log, since neither entry point
 * returns a result.
 */
#include "desktop/desktop_share.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/log.h"

namespace kestrova::desktop {

bool LaunchDetached(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty() || argv[0].empty()) {
    error = "nothing to start";
    return false;
  }
  // Everything the children need is made before fork: after it only
  // async-signal-safe calls.
  std::vector<char*> args;
  // The pointers refer to the caller's strings, which outlive the call. The null at the end is how
  // execvp finds the end of the list.
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The grandchild reports a failed exec through this pipe; a successful
  // exec closes it (close-on-exec) and the parent reads end-of-file.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    // The intermediate child forks the program and leaves at once, so the
    // program is adopted by init and never becomes our zombie.
    close(report[0]);
    // A session of its own detaches the program from our controlling terminal, so signals sent
    // from there do not reach it.
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      const int e = errno;
      [[maybe_unused]] ssize_t n = write(report[1], &e, sizeof e);
      // _exit rather than exit, so the copied process neither runs our exit handlers nor flushes
      // stdio buffers it shares by copy with the parent.
      _exit(1);
    }
    if (grandchild == 0) {
      execvp(args[0], args.data());
      const int e = errno;
      [[maybe_unused]] ssize_t n = write(report[1], &e, sizeof e);
      _exit(127);
    }
    _exit(0);
  }
  // The parent's own write end has to go first: while it is open, the read below would never see
  // end-of-file after a successful exec.
  close(report[1]);
  int status = 0;
  // Reaps the intermediate child, which exits right after its fork, so this wait is short. The
  // exit status is not looked at; the pipe alone carries the result.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int childErrno = 0;
  ssize_t got = 0;
  // Blocks until the grandchild has either started the program or failed. A successful exec gives
  // 0 bytes and so returns true; a failed one gives a whole int holding its errno.
  do {
    got = read(report[0], &childErrno, sizeof childErrno);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof childErrno)) {
    error = "cannot start " + argv[0] + ": " + std::strerror(childErrno);
    return false;
  }
  return true;
}

bool IsOpenableUrl(const std::string& url) {
  const std::size_t colon = url.find(':');
  // Something must follow the colon: "http:" has it at index 4 and a size of 5, so 4 + 1 >= 5
  // refuses it.
  if (colon == std::string::npos || colon + 1 >= url.size()) return false;
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // An accepted address therefore starts with a letter, so the opener cannot take it for an option
  // beginning with a dash.
  if (scheme != "http" && scheme != "https" && scheme != "market" && scheme != "mailto") return false;
  // Control characters have no place in an address handed to another program.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

namespace {

bool SdlClipboard(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    KLOG_WARN("share", "no clipboard without a window; the text was not copied");
    return false;
  }
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    KLOG_WARN("share", "cannot set the clipboard: {}", SDL_GetError());
    return false;
  }
  return true;
}

// Whether the file opened as `fd` starts with the PNG signature.
bool HasPngSignature(int fd) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char head[sizeof kSignature] = {};
  ssize_t got = 0;
  do {
    // Reads at offset 0 without moving the descriptor's position. A file shorter than the
    // signature gives a short count and is no PNG.
    got = pread(fd, head, sizeof head, 0);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

}  // namespace

DesktopShareService::DesktopShareService(std::filesystem::path pictureFolder)
    : DesktopShareService(std::move(pictureFolder), LaunchDetached, SdlClipboard) {}

// Puts exactly one entry in the folder list and AllowPictureFolder only appends, so
// ShareablePicture can count on front() when it logs.
DesktopShareService::DesktopShareService(std::filesystem::path pictureFolder, Launcher launcher, Clipboard clipboard,
                                         std::string opener)
    : _launcher(std::move(launcher)),
      _clipboard(std::move(clipboard)),
      _opener(std::move(opener)),
      _pictureFolders{std::move(pictureFolder)} {}

void DesktopShareService::AllowPictureFolder(std::filesystem::path folder) {
  if (!folder.empty()) _pictureFolders.push_back(std::move(folder));
}

std::filesystem::path DesktopShareService::ShareablePicture(const std::string& imagePath) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Resolved, so a symlink anywhere on the way counts by where it leads.
  const fs::path image = fs::canonical(fs::absolute(imagePath, ec), ec);
  if (ec) {
    KLOG_WARN("share", "no picture to share at \"{}\"", imagePath);
    return {};
  }
  bool allowed = false;
  for (const fs::path& allowedFolder : _pictureFolders) {
    const fs::path folder = fs::canonical(fs::absolute(allowedFolder, ec), ec);
    // Compares whole path components, not text prefixes: for the folder /a/pics, /a/pics/x.png
    // gives "x.png" and passes, while /a/pics2/x.png gives "../pics2/x.png" and does not. A folder
    // that cannot be resolved matches nothing.
    const fs::path inside = ec ? fs::path() : image.lexically_relative(folder);
    if (!folder.empty() && !inside.empty() && *inside.begin() != "..") allowed = true;
  }
  if (!allowed) {
    KLOG_WARN("share", "refusing to share \"{}\": it is not inside the packaged data folder \"{}\"", imagePath,
              _pictureFolders.front().string());
    return {};
  }
  std::string extension = image.extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // O_NONBLOCK keeps the open from hanging on a FIFO. File type and signature are then both read
  // through this one descriptor, so they describe the same file.
  const int fd = open(image.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  const bool regular = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const bool png = regular && extension == ".png" && HasPngSignature(fd);
  if (fd >= 0) close(fd);
  if (!png) {
    KLOG_WARN("share", "refusing to share \"{}\": only a regular PNG file is shared", imagePath);
    return {};
  }
  return image;
}

bool DesktopShareService::Open(const std::string& target) {
  std::string error;
  // The target is one argument of its own, so spaces in it need no quoting. An unset launcher, or
  // one that fails without a reason, is logged as "no opener".
  if (_launcher && _launcher({_opener, target}, error)) return true;
  KLOG_WARN("share", "cannot open \"{}\": {}", target, error.empty() ? "no opener" : error);
  return false;
}

void DesktopShareService::Share(const std::string& text, const std::string& imagePath) {
  KLOG_INFO("share", "share: text {} image {}", text, imagePath);
  // The clipboard's result is not used: the picture is still opened when the copy fails. An empty
  // text leaves the clipboard as it was.
  if (!text.empty() && _clipboard) _clipboard(text);
  if (imagePath.empty()) return;
  // Absolute, so the opener can never read the path as one of its options.
  if (const std::filesystem::path image = ShareablePicture(imagePath); !image.empty()) Open(image.string());
}

void DesktopShareService::OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    KLOG_WARN("share", "refusing to open \"{}\": only http, https, market and mailto addresses are opened", url);
    return;
  }
  KLOG_INFO("share", "open url: {}", url);
  Open(url);
}

}  // namespace kestrova::desktop
