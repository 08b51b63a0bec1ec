/*
 * Checks which addresses may be handed to another program, what sharing does with its text and
 * picture, and how a program is started. The sharing tests run against Recorder, whose callbacks
 * store the clipboard text and the argument lists, so no browser or viewer opens and the tests
 * compare recorded calls. Pictures are real files, links and pipes in a temporary folder, since
 * the decision rests on what a path leads to. The last test starts a real process and waits for
 * the file it makes.
 */
#include "desktop/desktop_share.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_support.h"

namespace kestrova::desktop {
namespace {

// The scheme is matched in any letter case and must be followed by something, so a bare "mailto:"
// or "https:" fails. A raw line break is refused while the encoded %0A passes, as that is three
// plain characters. A leading dash is refused too, since the opener could read such an argument as
// an option.
TEST(DesktopShare, OnlyWebStoreAndMailAddressesAreOpenable) {
  struct Case {
    std::string url;
    bool openable;
  };
  const Case cases[] = {
      {"https://example.com/kestrova", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"market://details?id=com.tolvane.kestrova", true},
      {"mailto:support@example.com", true},
      {"MAILTO:support@example.com?subject=A%20B&body=%0A", true},
      {"mailto:", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"-https://example.com", false},
      {"--help", false},
      {"https:", false},
      {"https://example.com/a\nb", false},
      {"example.com", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsOpenableUrl(c.url), c.openable);
  }
}

// A share service whose opener and clipboard only write down their calls.
struct Recorder {
  std::vector<std::vector<std::string>> launches;
  std::vector<std::string> clipboard;
  // Both callbacks capture this, so the Recorder must stay where it is and outlive the service
  // made here. They report success, which keeps the service on its normal path.
  DesktopShareService Service(const std::filesystem::path& pictureFolder = {}) {
    return DesktopShareService(
        pictureFolder,
        [this](const std::vector<std::string>& argv, std::string&) {
          launches.push_back(argv);
          return true;
        },
        [this](const std::string& text) {
          clipboard.push_back(text);
          return true;
        });
  }
};

TEST(DesktopShare, OpenUrlHandsAcceptedAddressesToTheOpenerAsOneArgument) {
  Recorder r;
  DesktopShareService service = r.Service();
  // The space, the semicolon and the tilde must arrive untouched inside one element of the
  // argument list, where no shell splits or expands them.
  service.OpenUrl("https://example.com/?q=a b;rm -rf ~");
  service.OpenUrl("file:///etc/passwd");
  service.OpenUrl("market://details?id=com.tolvane.kestrova");
  ASSERT_EQ(r.launches.size(), 2u);
  EXPECT_EQ(r.launches[0], (std::vector<std::string>{"xdg-open", "https://example.com/?q=a b;rm -rf ~"}));
  EXPECT_EQ(r.launches[1], (std::vector<std::string>{"xdg-open", "market://details?id=com.tolvane.kestrova"}));
  EXPECT_TRUE(r.clipboard.empty());
}

// A file that starts like a PNG picture.
void WritePng(const std::filesystem::path& file) {
  // The 16 zero bytes come from a std::string because a literal would end at its first zero when
  // streamed. The temporary stream closes at the end of the statement, so the file is complete
  // when the function returns.
  std::ofstream(file, std::ios::binary) << "\x89PNG\r\n\x1a\n" << std::string(16, '\0');
}

TEST(DesktopShare, ShareCopiesTheTextAndOpensAnExistingPictureByItsAbsolutePath) {
  test::TempDir dir;
  const std::filesystem::path picture = dir.Path() / "share01.png";
  WritePng(picture);

  struct Case {
    const char* name;
    std::string image;
    std::vector<std::string> opened;  // empty: nothing opened
  };
  const Case cases[] = {
      {"an existing picture", picture.string(), {"xdg-open", picture.string()}},
      {"no picture", "", {}},
      {"a missing picture", (dir.Path() / "missing.png").string(), {}},
      {"a folder is not a picture", dir.Path().string(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    DesktopShareService service = r.Service(dir.Path());
    service.Share("I escaped! #kestrova", c.image);
    // The text is copied in every row, also when the picture is missing or refused.
    EXPECT_EQ(r.clipboard, std::vector<std::string>{"I escaped! #kestrova"});
    if (c.opened.empty()) {
      EXPECT_TRUE(r.launches.empty());
    } else {
      ASSERT_EQ(r.launches.size(), 1u);
      EXPECT_EQ(r.launches[0], c.opened);
    }
  }

  // A relative path is made absolute, so it can never read as an option.
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory belongs to the whole process. It is put back before the checks below,
  // because a failing ASSERT returns at once and would leave later tests in a folder that is
  // removed.
  std::filesystem::current_path(dir.Path());
  Recorder r;
  DesktopShareService service = r.Service(dir.Path());
  service.Share("", "share01.png");
  std::filesystem::current_path(before);
  EXPECT_TRUE(r.clipboard.empty()) << "an empty text leaves the clipboard alone";
  ASSERT_EQ(r.launches.size(), 1u);
  EXPECT_EQ(std::filesystem::path(r.launches[0][1]), std::filesystem::absolute(picture));
}

TEST(DesktopShare, OnlyARegularPngInsideThePackagedDataFolderReachesTheOpener) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path packaged = dir.Path() / "packages";
  const fs::path outside = dir.Path() / "outside";
  fs::create_directories(packaged / "Promotion");
  fs::create_directories(outside);
  WritePng(packaged / "Promotion" / "share01.png");
  WritePng(outside / "secret.png");
  std::ofstream(packaged / "Promotion" / "notes.txt") << "not a picture";
  std::ofstream(packaged / "Promotion" / "fake.png") << "text that only calls itself a png";
  // Judged by its name this link lies inside the folder; resolved, it leads out. The inner.png
  // link below resolves to a file within and is therefore accepted.
  fs::create_symlink(outside / "secret.png", packaged / "Promotion" / "link.png");
  fs::create_directory_symlink(outside, packaged / "Linked");
  fs::create_symlink(packaged / "Promotion" / "share01.png", packaged / "inner.png");
  // A plain open of a FIFO for reading waits for a writer, and none comes here, so the file type
  // has to be settled without such an open or the test hangs.
  ASSERT_EQ(mkfifo((packaged / "pipe.png").c_str(), 0600), 0);

  struct Case {
    const char* name;
    fs::path image;
    bool opened;
  };
  const Case cases[] = {
      {"the share picture", packaged / "Promotion" / "share01.png", true},
      {"a symlink that stays inside the folder", packaged / "inner.png", true},
      {"a picture outside the folder", outside / "secret.png", false},
      {"a path that climbs out with ..", packaged / "Promotion" / ".." / ".." / "outside" / "secret.png", false},
      {"a symlink to a picture outside", packaged / "Promotion" / "link.png", false},
      {"a picture through a symlinked folder", packaged / "Linked" / "secret.png", false},
      {"a file that is not a picture", packaged / "Promotion" / "notes.txt", false},
      {"a file named .png that is not one", packaged / "Promotion" / "fake.png", false},
      {"a FIFO named .png", packaged / "pipe.png", false},
      {"the folder itself", packaged, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    DesktopShareService service = r.Service(packaged);
    service.Share("text", c.image.string());
    if (!c.opened) {
      EXPECT_TRUE(r.launches.empty());
      continue;
    }
    ASSERT_EQ(r.launches.size(), 1u);
    EXPECT_EQ(fs::path(r.launches[0][1]), fs::canonical(c.image)) << "the opener gets the resolved path";
  }
}

TEST(DesktopShare, LaunchDetachedStartsAProgramAndReportsOneThatCannotStart) {
  test::TempDir dir;
  const std::filesystem::path marker = dir.Path() / "started";
  std::string error;
  ASSERT_TRUE(LaunchDetached({"touch", marker.string()}, error)) << error;
  // Detached: it finishes on its own, shortly.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) {
    // At most 200 waits of 10 ms, so a program that does not run costs about two seconds before
    // the check below fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(marker));

  error.clear();
  // A program that cannot be found must be reported by the call itself, with its name in the
  // message, although a started one is left to run alone.
  EXPECT_FALSE(LaunchDetached({"kestrova-no-such-program", "x"}, error));
  EXPECT_NE(error.find("kestrova-no-such-program"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(LaunchDetached({}, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kestrova::desktop
