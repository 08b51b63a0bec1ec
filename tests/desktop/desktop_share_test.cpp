#include "desktop/desktop_share.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kestrova::desktop {
namespace {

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
  DesktopShareService Service() {
    return DesktopShareService(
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
  service.OpenUrl("https://example.com/?q=a b;rm -rf ~");
  service.OpenUrl("file:///etc/passwd");
  service.OpenUrl("market://details?id=com.tolvane.kestrova");
  ASSERT_EQ(r.launches.size(), 2u);
  EXPECT_EQ(r.launches[0], (std::vector<std::string>{"xdg-open", "https://example.com/?q=a b;rm -rf ~"}));
  EXPECT_EQ(r.launches[1], (std::vector<std::string>{"xdg-open", "market://details?id=com.tolvane.kestrova"}));
  EXPECT_TRUE(r.clipboard.empty());
}

TEST(DesktopShare, ShareCopiesTheTextAndOpensAnExistingPictureByItsAbsolutePath) {
  test::TempDir dir;
  const std::filesystem::path picture = dir.Path() / "share01.png";
  std::ofstream(picture) << "png";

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
    DesktopShareService service = r.Service();
    service.Share("I escaped! #kestrova", c.image);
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
  std::filesystem::current_path(dir.Path());
  Recorder r;
  DesktopShareService service = r.Service();
  service.Share("", "share01.png");
  std::filesystem::current_path(before);
  EXPECT_TRUE(r.clipboard.empty()) << "an empty text leaves the clipboard alone";
  ASSERT_EQ(r.launches.size(), 1u);
  EXPECT_EQ(std::filesystem::path(r.launches[0][1]), std::filesystem::absolute(picture));
}

TEST(DesktopShare, LaunchDetachedStartsAProgramAndReportsOneThatCannotStart) {
  test::TempDir dir;
  const std::filesystem::path marker = dir.Path() / "started";
  std::string error;
  ASSERT_TRUE(LaunchDetached({"touch", marker.string()}, error)) << error;
  // Detached: it finishes on its own, shortly.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(marker));

  error.clear();
  EXPECT_FALSE(LaunchDetached({"kestrova-no-such-program", "x"}, error));
  EXPECT_NE(error.find("kestrova-no-such-program"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(LaunchDetached({}, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kestrova::desktop
