// The coin dialogs as the stage scenes hold them (read from the atelier's
// scene file): what their buttons report, which hide the dialog and which
// play the click, and the texts they show for a balance.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coins/coin_dialogs.h"
#include "game_components.h"
#include "platform/audio.h"
#include <nlohmann/json.hpp>

#include "platform/bounded_json.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "progress/global_records.h"
#include "support/test_support.h"
#include "ui/dialog_select_controller.h"

namespace kestrova {
namespace {

// Runs the dialogs from the real scene file in a small engine and checks them through what a
// player would notice. The fixture loads the picked objects with a sound manager whose audio
// backend records the clips it starts. A test opens a dialog with ShowDialog, taps a button by its
// path, steps the engine and compares the handler's results, the dialog's visibility and the
// number of clicks. Text tests set the saved balance first and read the labels straight after
// showing. Two tables supply the button cases and the balance cases.
constexpr const char* kSeOutput = "Sound/SE";
// The scene is found relative to the test data directory, two levels up, so moving either one
// breaks the path.
const std::string kAtelierScene = std::string(KESTROVA_TEST_DATA) + "/../../content/scenes/K01_Atelier.scene.json";

// The named root objects of the atelier's scene file.
platform::Json AtelierObjects(const std::vector<std::string>& names) {
  // An unreadable file leaves the text empty, which is not valid JSON, so parsing fails before the
  // count below is reached.
  std::ifstream in(kAtelierScene);
  std::stringstream text;
  text << in.rdbuf();
  const platform::Json scene = platform::Json::parse(text.str());
  platform::Json picked = platform::Json::array();
  // The outer loop goes over the names, so the result follows their order and not the file's. Only
  // top-level objects are compared; children come along inside their parent.
  for (const std::string& name : names) {
    for (const platform::Json& object : scene["objects"]) {
      if (object["name"] == name) picked.push_back(object);
    }
  }
  // Fails when a name is absent, and also when one occurs twice, since every match is added.
  EXPECT_EQ(picked.size(), names.size()) << "the atelier's scene lacks one of the objects";
  return picked;
}

// An engine on a scene of the atelier's coin dialogs, its OK and select
// dialogs and a sound manager whose effects are counted.
class CoinDialogScene : public ::testing::Test {
 protected:
  explicit CoinDialogScene(LanguageValue language = LanguageValue::EN)
      : engine(test::EngineSettingsIn(dir)) {
    // The component types must be registered before the scene is loaded, because the scene text
    // names them.
    RegisterGameComponents(engine.Registry());
    auto backend = std::make_unique<platform::NullAudioBackend>();
    // The plain pointer is taken before the move, which empties the unique_ptr. The engine owns
    // the backend from then on.
    audio = backend.get();
    engine.SetAudioBackend(std::move(backend));
    // The language is saved before the scene is loaded, so the dialogs find it already in place.
    SaveConfig config;
    config.configLanguage = language;
    EXPECT_TRUE(SaveConfigRecord(engine.Saves(), config));

    platform::Json objects = AtelierObjects({"CoinDialogs", "Dialogs"});
    // The picked objects are joined by a sound manager that knows a single effect. It plays
    // through the child SE, whose path is the output that Clicks asks about.
    objects.push_back(platform::Json::parse(R"({"name": "Sound", "components": [
        {"type": "SoundManager", "seAudioSource": "Sound/SE",
         "seSoundDatas": [{"seName": "button_switch12", "audioClip": "button_switch12"}]}],
      "children": [{"name": "SE", "components": [{"type": "AudioSource"}]}]})"));
    const platform::Json scene = {{"format", "kestrova-scene"}, {"version", 1}, {"objects", objects}};
    EXPECT_TRUE(engine.LoadSceneFromText("K01_Atelier", scene.dump(), "coin-dialogs.json"))
        << (engine.LastSceneErrors().empty() ? "" : engine.LastSceneErrors().front());
    engine.Step(0.05f);
    hint = Find<DialogUnlockHintController>("CoinDialogs/DialogUnlockHint");
    memo = Find<DialogUnlockMemoController>("CoinDialogs/DialogUnlockMemo");
    autoAnswer = Find<DialogAutoAnswerController>("CoinDialogs/DialogAutoAnswer");
    shortage = Find<DialogCoinShortageController>("CoinDialogs/DialogCoinShortage");
  }

  template <class T>
  T* Find(const std::string& path) {
    // Reports a wrong path or type and returns null. EXPECT is used because ASSERT returns without
    // a value, which a function returning a pointer does not allow.
    platform::GameObject* object = engine.Find(path);
    EXPECT_NE(object, nullptr) << path;
    T* component = object ? object->GetComponent<T>() : nullptr;
    EXPECT_NE(component, nullptr) << path;
    return component;
  }

  void SetCoins(int coins) {
    UpdateSystem(engine.Saves(), [coins](SaveSystem& s) { s.systemMyCoins = coins; });
  }
  std::string TextAt(const std::string& path) {
    const platform::Text* text = Find<platform::Text>(path);
    return text ? text->text : "";
  }
  // A finger on the button, as the player presses it.
  void Tap(const std::string& path) {
    platform::GameObject* button = engine.Find(path);
    ASSERT_NE(button, nullptr) << path;
    // A covered or inactive button should fail here, not later as a missing result. The step that
    // follows lets the engine handle the tap.
    ASSERT_TRUE(engine.Input().TapObject(*button)) << "the tap does not reach " << path;
    engine.Step(0.05f);
  }
  // A running total of clips started, so tests compare it with an earlier reading.
  std::size_t Clicks() const { return audio->StartedClips(kSeOutput).size(); }

  // Must be declared before the engine, whose settings are made from it; it is also destroyed
  // after the engine.
  test::TempDir dir;
  platform::Engine engine;
  platform::NullAudioBackend* audio = nullptr;
  DialogUnlockHintController* hint = nullptr;
  DialogUnlockMemoController* memo = nullptr;
  DialogAutoAnswerController* autoAnswer = nullptr;
  DialogCoinShortageController* shortage = nullptr;
};

// How a case opens its dialog, handing it a handler that records the result.
enum class Open { Hint, Answer, Memo, AutoAnswer, ShortageHint, ShortageAnswer, ShortageMemo, ShortageAutoAnswer };

// One button press and what must follow from it.
struct ButtonCase {
  const char* name;
  Open open;
  const char* button;  // below the dialog's panel
  // The dialog's own result enum as a number. Meanings differ between dialogs: the video is 1 for
  // a hint but 4 for a shortage of an automatic answer.
  int result;
  bool stillShown;
  bool clicks;
};

// The rows follow one pattern: video keeps the dialog open and clicks, paying with coins closes it
// silently, and cancel closes it with a click.
const ButtonCase kButtonCases[] = {
    {"hint: video", Open::Hint, "MovieAdsButton", 1, true, true},
    {"hint: one for coins", Open::Hint, "CoinButton", 2, false, false},
    {"hint: all for coins", Open::Hint, "UnlockAllButton", 3, false, false},
    {"hint: cancel", Open::Hint, "CancelButton", 0, false, true},
    {"answer: all for coins", Open::Answer, "UnlockAllButton", 3, false, false},
    {"memo: video", Open::Memo, "MovieAdsButton", 1, true, true},
    {"memo: coins", Open::Memo, "CoinButton", 2, false, false},
    {"memo: cancel", Open::Memo, "CancelButton", 0, false, true},
    {"auto answer: video", Open::AutoAnswer, "MovieAdsButton", 1, true, true},
    {"auto answer: coins", Open::AutoAnswer, "CoinButton", 2, false, false},
    {"auto answer: cancel", Open::AutoAnswer, "CancelButton", 0, false, true},
    {"shortage of a hint: video", Open::ShortageHint, "MovieAdsButton", 1, true, true},
    {"shortage of an answer: video", Open::ShortageAnswer, "MovieAdsButton", 2, true, true},
    {"shortage of the memo: video", Open::ShortageMemo, "MovieAdsButton", 3, true, true},
    {"shortage of an automatic answer: video", Open::ShortageAutoAnswer, "MovieAdsButton", 4, true, true},
    {"shortage: cancel", Open::ShortageAutoAnswer, "CancelButton", 0, false, true},
};

class CoinDialogButtonTest : public CoinDialogScene, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(CoinDialogButtonTest, ReportsItsResultHidingAndClickingAsItsKindDoes) {
  const ButtonCase& c = GetParam();
  std::vector<int> results;
  // A generic lambda, because each dialog passes its own enum type; as integers they fit one list.
  auto record = [&results](auto result) { results.push_back(static_cast<int>(result)); };
  std::string path;
  std::function<bool()> shown;
  switch (c.open) {
    case Open::Hint:
    case Open::Answer:
      // The 8 is the price for unlocking all. It has no bearing on the expectations here.
      hint->ShowDialog(c.open == Open::Answer, 8, record);
      path = "CoinDialogs/DialogUnlockHint";
      shown = [this] { return hint->IsShown(); };
      break;
    case Open::Memo:
      memo->ShowDialog(record);
      path = "CoinDialogs/DialogUnlockMemo";
      shown = [this] { return memo->IsShown(); };
      break;
    case Open::AutoAnswer:
      autoAnswer->ShowDialog(record);
      path = "CoinDialogs/DialogAutoAnswer";
      shown = [this] { return autoAnswer->IsShown(); };
      break;
    default:
      // The shortage entries of Open start at 4, so ShortageMemo, which is 6, becomes type 2. This
      // needs them to stay last and in the same order as DialogCoinShortageType, with no entry
      // added before them.
      shortage->ShowDialog(static_cast<DialogCoinShortageType>(static_cast<int>(c.open) - 4), record);
      path = "CoinDialogs/DialogCoinShortage";
      shown = [this] { return shortage->IsShown(); };
      break;
  }
  engine.Step(0.05f);
  ASSERT_TRUE(shown());
  // Read after the dialog has opened, so a sound made by opening it is not taken for the button's.
  const std::size_t clicksBefore = Clicks();

  Tap(path + "/Panel/" + c.button);

  // Comparing the whole list also catches a handler called twice or not at all.
  EXPECT_EQ(results, std::vector<int>{c.result});
  EXPECT_EQ(shown(), c.stillShown);
  EXPECT_EQ(Clicks(), clicksBefore + (c.clicks ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Buttons, CoinDialogButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const auto& param) {
                           // Test names may hold only letters, digits and underscores, so "hint:
                           // video" becomes "hint__video". Two cases whose names differ only in
                           // punctuation would collide.
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p) {
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can have.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// The lines a dialog shows, for a balance and a language.
struct TextCase {
  LanguageValue language;
  int balance;
  const char* myCoin;
  const char* autoAnswerPrice;
  const char* memoPrice;
};

// The balances surround the change of wording: 0 and 1 take "Coin", 2 and 31 take "Coins". The
// price texts do not depend on the balance, and the Japanese ones have a single form.
const TextCase kTextCases[] = {
    {LanguageValue::EN, 0, "0 Coin", "1 Coin", "2 Coin"},
    {LanguageValue::EN, 1, "1 Coin", "1 Coin", "2 Coin"},
    {LanguageValue::EN, 2, "2 Coins", "1 Coin", "2 Coin"},
    {LanguageValue::EN, 31, "31 Coins", "1 Coin", "2 Coin"},
    {LanguageValue::JP, 1, "1コイン所持", "消費：1コイン", "消費：2コイン"},
    {LanguageValue::JP, 2, "2コイン所持", "消費：1コイン", "消費：2コイン"},
};

class CoinDialogTextTest : public CoinDialogScene, public ::testing::WithParamInterface<TextCase> {
 protected:
  // GetParam is static, so it can be called here before the parameter base has been constructed.
  CoinDialogTextTest() : CoinDialogScene(GetParam().language) {}
};

TEST_P(CoinDialogTextTest, BalanceAndPriceLinesFollowTheBalanceAtShowingAndTheLanguage) {
  const TextCase& c = GetParam();
  // The balance has to be saved before showing, as that is when the lines are filled. No step
  // follows, so ShowDialog itself must write the texts. The handlers are null because nothing is
  // tapped.
  SetCoins(c.balance);
  autoAnswer->ShowDialog(nullptr);
  memo->ShowDialog(nullptr);
  EXPECT_EQ(TextAt("CoinDialogs/DialogAutoAnswer/Panel/MyCoin"), c.myCoin);
  EXPECT_EQ(TextAt("CoinDialogs/DialogAutoAnswer/Panel/CoinButton/Price"), c.autoAnswerPrice);
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockMemo/Panel/MyCoin"), c.myCoin);
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockMemo/Panel/CoinButton/Price"), c.memoPrice);
}

INSTANTIATE_TEST_SUITE_P(Balances, CoinDialogTextTest, ::testing::ValuesIn(kTextCases));

TEST_F(CoinDialogScene, TheHintDialogNamesHintOrAnswerAndTheUnlockAllPrice) {
  SetCoins(9);
  // The second argument goes straight into the unlock-all price, here 10. It exceeds the balance
  // of 9, and the line is still shown.
  hint->ShowDialog(false, 10, nullptr);
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/Title"), "Unlock Hint");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/Message"), "Watch video ads or use coins to unlock the hints?");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/MyCoin"), "9 Coins");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/CoinButton/Price"), "1 Coin");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/UnlockAllButton/Price"), "10 Coins");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/UnlockAllRemarks"),
            "Unlock all the hints and answers to this stage.");

  // Shown again for an answer while shown: refilled, with the new balance.
  SetCoins(1);
  hint->ShowDialog(true, 1, nullptr);
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/Title"), "Unlock Answer");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/Message"), "Watch video ads or use coins to unlock the answers?");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/MyCoin"), "1 Coin");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/UnlockAllButton/Price"), "1 Coins");
}

TEST_F(CoinDialogScene, EachShortageSaysTheCoinsDoNotSufficeAndOffersItsOwnVideo) {
  SetCoins(0);
  std::vector<std::string> messages;
  for (DialogCoinShortageType type : {DialogCoinShortageType::SHORTAGE_HINT, DialogCoinShortageType::SHORTAGE_ANSWER,
                                      DialogCoinShortageType::SHORTAGE_MEMO,
                                      DialogCoinShortageType::SHORTAGE_AUTO_ANSWER}) {
    SCOPED_TRACE(std::string(ToString(type)));
    // The same dialog is shown again for each kind without being hidden, so its message must be
    // replaced every time.
    shortage->ShowDialog(type, nullptr);
    EXPECT_EQ(TextAt("CoinDialogs/DialogCoinShortage/Panel/Title"), "CONFIRM");
    EXPECT_EQ(TextAt("CoinDialogs/DialogCoinShortage/Panel/MyCoin"), "0 Coin");
    const std::string message = TextAt("CoinDialogs/DialogCoinShortage/Panel/Message");
    EXPECT_TRUE(message.starts_with("You do not have enough coins. \n")) << message;
    // Something must follow the shared opening, namely the offer particular to this kind.
    EXPECT_GT(message.size(), std::string("You do not have enough coins. \n").size());
    messages.push_back(message);
  }
  // Four kinds, four different invitations.
  std::sort(messages.begin(), messages.end());
  EXPECT_EQ(std::unique(messages.begin(), messages.end()), messages.end());
}

// TEST_F builds its fixture without arguments, so the language is chosen by a subclass.
class JapaneseCoinDialogScene : public CoinDialogScene {
 protected:
  JapaneseCoinDialogScene() : CoinDialogScene(LanguageValue::JP) {}
};

TEST_F(JapaneseCoinDialogScene, TitlesAndMessagesAreJapanese) {
  autoAnswer->ShowDialog(nullptr);
  EXPECT_EQ(TextAt("CoinDialogs/DialogAutoAnswer/Panel/Title"), "自動解答");
  EXPECT_EQ(TextAt("CoinDialogs/DialogAutoAnswer/Panel/Message"),
            "動画広告を視聴、またはコインを消費して<color=#D00F0F>自動で答えを入力</color>しますか？");
  memo->ShowDialog(nullptr);
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockMemo/Panel/Title"), "メモの解放");
  hint->ShowDialog(true, 4, nullptr);
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/Title"), "答えの解放");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/UnlockAllButton/Price"), "消費：4コイン");
  EXPECT_EQ(TextAt("CoinDialogs/DialogUnlockHint/Panel/UnlockAllRemarks"), "※本ステージのヒントと答えを全て解放します");
  shortage->ShowDialog(DialogCoinShortageType::SHORTAGE_MEMO, nullptr);
  EXPECT_EQ(TextAt("CoinDialogs/DialogCoinShortage/Panel/Title"), "確認");
  // Only the opening is compared, which leaves the wording of the offer free to change.
  EXPECT_TRUE(TextAt("CoinDialogs/DialogCoinShortage/Panel/Message").starts_with("コインが足りません。\n"));
}

}  // namespace
}  // namespace kestrova
