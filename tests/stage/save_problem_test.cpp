// A save that cannot be written: the player is told once, in the stage's OK
// dialog and in the settings' language, and the progress is written with the
// next action once the folder can take it again.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/save_store.h"
#include "progress/global_records.h"
#include "stage/stage_fixture.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::MakeEntry;
using test::StageFixture;

// A small tmpfs mounted on a folder for one test, and a file that fills it.
class SmallDisk {
 public:
  explicit SmallDisk(fs::path folder) : _folder(std::move(folder)) {
    fs::create_directories(_folder);
    if (::mount("tmpfs", _folder.c_str(), "tmpfs", 0, "size=256k") != 0) _error = std::strerror(errno);
  }
  ~SmallDisk() {
    if (_error.empty()) ::umount2(_folder.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& Error() const { return _error; }

  void Fill() {
    int fd = ::open((_folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string chunk(4096, 'f');
    while (fd >= 0 && ::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }
  void Free() { fs::remove(_folder / "filler"); }

 private:
  fs::path _folder;
  std::string _error;
};

TEST(SaveProblemTest, AFailedSaveShowsTheOkDialogOnceAndIsWrittenWithALaterAction) {
  struct Case {
    LanguageValue language;
    const char* message;
  };
  const Case cases[] = {
      {LanguageValue::EN, "progress could not be saved"},
      {LanguageValue::JP, "進行状況を保存できませんでした"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    StageFixture stage;
    SmallDisk disk(stage.SaveFolder());
    if (!disk.Error().empty()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.Error() << ")";
    stage.AddRoom("r01");
    stage.AddRoom("r02");
    platform::GameObject& ok = stage.AddObject("DialogOk");
    platform::Canvas& panel = ok.AddComponent<platform::Canvas>();
    panel.SetEnabled(false);
    platform::Text& message = ok.AddChild("Message").AddComponent<platform::Text>();
    DialogOkController& dialog = ok.AddComponent<DialogOkController>();
    dialog._dialogCanvas.Set(&panel);
    dialog._messageText.Set(&message);
    stage.Manager()._dialogOkController.Set(&dialog);
    ASSERT_TRUE(UpdateConfig(stage.Saves(), [&](SaveConfig& config) { config.configLanguage = c.language; }));
    stage.AddTouchArea("r01", "Door", {MakeEntry(TouchEventType::MOVE_ROOM, "r02")});
    stage.AddTouchArea("r02", "Door", {MakeEntry(TouchEventType::MOVE_ROOM, "r01")});
    stage.Begin("r01");
    ASSERT_TRUE(stage.Saves().WaitForWriter());

    // The disk fills up.
    const fs::path folder = stage.SaveFolder();
    disk.Fill();
    test::LogCapture log;

    stage.TapScreen();  // the door of r01: the room is saved
    EXPECT_FALSE(stage.Saves().WaitForWriter());
    stage.Play(1.0f);
    EXPECT_TRUE(panel.IsEnabled()) << "the player is told";
    EXPECT_NE(message.text.find(c.message), std::string::npos) << message.text;
    EXPECT_TRUE(log.Contains("cannot save '" + (folder / ("f_" + stage.StageId() + ".es3")).string() + "'"));
    EXPECT_TRUE(log.Contains("No space left on device"));
    EXPECT_EQ(stage.Saved<std::string>("rooms"), "r02") << "the game goes on with the unsaved progress";

    // More failing actions do not tell again. (The dialog is put away as its OK button would.)
    dialog.HideDialog();
    stage.TapScreen();  // the door of r02
    EXPECT_FALSE(stage.Saves().WaitForWriter());
    stage.Play(1.0f);
    EXPECT_EQ(stage.Saved<std::string>("rooms"), "r01");
    EXPECT_FALSE(panel.IsEnabled()) << "told once";

    // The folder is back: the next action carries what failed with it.
    disk.Free();
    stage.TapScreen();  // the door of r01 again
    EXPECT_TRUE(stage.Saves().WaitForWriter());
    stage.Play(1.0f);
    EXPECT_FALSE(panel.IsEnabled());
    platform::SaveStore reader(folder);
    EXPECT_EQ(reader.Load<std::string>("rooms", "f_" + stage.StageId() + ".es3"), "r02");
  }
}

}  // namespace
}  // namespace kestrova
