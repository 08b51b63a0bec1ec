// The checks of a walkthrough's `expect` lines.
#include "stage/walkthrough_checks.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "aids/drawing_manager.h"
#include "aids/hint_controller.h"
#include "aids/memo_controller.h"
#include "home/home_scene_manager.h"
#include "home/stage_select_cell_view.h"
#include "platform/bounded_json.h"
#include "platform/engine.h"
#include "platform/save_store.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "progress/badge_collection.h"
#include "progress/global_records.h"
#include "progress/missions.h"
#include "stage/gimmick_manager.h"
#include "stage/stage_manager.h"
#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"
#include "ui/menu_controller.h"
#include "ui/popup_controller.h"
#include "ui/result_controller.h"
#include "ui/story_controller.h"
#include "ui/tutorial_controller.h"

namespace kestrova {
namespace {

// An upper bound that no argument count can pass, for a check whose last argument is free text of
// as many words as the script writes.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

// The checks of `expect`, with the words each takes after its name.
struct CheckSpec {
  // The word after `expect`. CheckArgumentsError finds the row by it, and the code that runs the
  // check branches on the same word.
  std::string_view what;
  // Both counts leave the check's name out. In the `gimmick` row, 2 admits `ID solved` and 3
  // admits `ID input 2,0,1`.
  std::size_t minArgs;
  std::size_t maxArgs;
  // Doubles as the error text for a wrong argument count, so it has to spell out each form the
  // check takes.
  std::string_view usage;
};

// A new check needs a row here, a test of its words in CheckArgumentsError if a wrong word should
// be refused before the script plays, and a branch in Checker. The names must be unique, since the
// lookup keeps the last match. The `catalogue` row is answered by RunCatalogueCheck instead of
// Checker.
constexpr CheckSpec kChecks[] = {
    {"room", 1, 1, "expect room ID"},
    {"selected", 1, 1, "expect selected ID"},
    {"popup", 1, 1, "expect popup ID"},
    {"item-state", 1, 1, "expect item-state ID"},
    {"message", 1, 2, "expect message ID [LINE]"},
    {"touch", 1, 1, "expect touch on|off"},
    {"item", 2, 2, "expect item ID COUNT"},
    {"event", 2, 2, "expect event ID executed|not-executed"},
    {"active", 2, 2, "expect active PATH yes|no"},
    {"text", 1, kAnyCount, "expect text PATH TEXT..."},
    {"gimmick", 2, 3, "expect gimmick ID input 2,0,1|solved|open"},
    {"dialog", 2, 2, "expect dialog PATH shown|hidden"},
    {"record", 1, 1, "expect record ID"},
    {"result", 1, 1, "expect result shown|hidden"},
    {"menu", 1, 1, "expect menu open|closed"},
    {"setting", 2, 2, "expect setting bgm|se on|off, or bgm-volume|se-volume N, or language jp|en"},
    {"story", 1, 3, "expect story ID PAGE LINE|none"},
    {"catalogue", 2, 3, "expect catalogue STAGE_ID cleared|playing|new|none|unavailable [gold,silver,bronze|none]"},
    {"title", 1, 1, "expect title shown|hidden"},
    {"tutorial", 1, 2, "expect tutorial page N|hidden"},
    // missions and the badge collection
    {"mission", 2, 2, "expect mission ID locked|unlocked|received"},
    {"coins", 1, 1, "expect coins N"},
    {"badge-row", 3, 3, "expect badge-row GROUP_ID SHOWN NEW (each gold,silver,bronze or none)"},
    // The memo pad.
    {"memo", 1, 1, "expect memo shown|hidden"},
    {"memo-pixel", 4, 4, "expect memo-pixel PAGE X Y transparent|black|red|blue|yellow"},
    // hints
    {"hint", 1, 1, "expect hint ID|none"},
    {"hint-current", 1, 1, "expect hint-current ID|none"},
    {"hint-page", 1, 1, "expect hint-page hint|answer|hidden"},
    {"hint-unlocked", 2, 2, "expect hint-unlocked ID hint|answer|both|none"},
    {"ads", 1, 2, "expect ads no-ad|loading|ready|showing [ERROR_COUNT]"},
    // the coin economy (the balance is `coins`, above)
    {"free-coins", 1, 1, "expect free-coins N"},
    // the review and share requests the mission cells' buttons leave
    {"mission-request", 2, 2, "expect mission-request review|share set|unset"},
};

// The memo pad's words for the colours its pages hold (RGBA8).
std::optional<std::uint32_t> MemoColourOf(const std::string& word) {
  // Red sits in the highest byte and alpha in the lowest, the order in which ExpectMemo packs a
  // pixel. Transparent means all four bytes are zero, so a pixel with zero alpha but some colour
  // left in it does not match this word.
  if (word == "transparent") return 0x00000000u;
  if (word == "black") return 0x000000FFu;
  if (word == "red") return 0xFF0000FFu;
  if (word == "blue") return 0x0000FFFFu;
  if (word == "yellow") return 0xFFEB04FFu;
  return std::nullopt;
}

// Finds the word by trying each one through MemoColourOf, which keeps the values in one place; a
// colour added there has to be added to this list too. A value without a word is reported as hex,
// for example 0x12345678 as "#12345678".
std::string MemoColourName(std::uint32_t rgba) {
  for (const char* word : {"transparent", "black", "red", "blue", "yellow"}) {
    if (MemoColourOf(word) == rgba) return word;
  }
  return fmt::format("#{:08X}", rgba);
}

// std::from_chars skips no white space and takes no plus sign, so " 3" and "+3" fail while "-3"
// passes; callers that need a range test it themselves. Comparing ptr with end refuses "3x", which
// would otherwise read as 3. Empty text or a number too large for int fails and leaves `value` as
// it was.
bool ParseWholeNumber(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// "2,0,1" as numbers; "none" is the empty list. False for anything else.
bool ParseInputList(const std::string& text, std::vector<int>& values) {
  values.clear();
  if (text == "none") return true;
  // For "2,0,1" the pieces start at 0, 2 and 4, and the last one has no comma after it, which ends
  // the loop. An empty piece is not a number, so "2,,1", "2," and an empty text are refused; the
  // empty list has to be written `none`. After a failure `values` may hold the numbers read so
  // far.
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    int value = 0;
    if (!ParseWholeNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), value)) {
      return false;
    }
    values.push_back(value);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Writes a list the way ParseInputList reads it, so the value found in a failure report can be put
// into a script as it stands: {2, 0, 1} gives "2,0,1".
std::string InputListText(const std::vector<std::int32_t>& values) {
  if (values.empty()) return "none";
  std::string text;
  for (const std::int32_t value : values) {
    if (!text.empty()) text.push_back(',');
    text.append(std::to_string(value));
  }
  return text;
}

// Text as `expect text` compares it: runs of white space (spaces, tabs, line
// breaks, no-break spaces) are one space, and the ends are trimmed.
std::string NormalizedText(const std::string& text) {
  std::string out;
  bool pendingSpace = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    std::size_t width = 1;
    // In UTF-8 the no-break space is the two bytes 0xC2 0xA0. The second byte is tested because
    // 0xC2 also begins other characters, and the width of 2 makes the loop skip both bytes instead
    // of copying 0xA0 as a stray one.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
      space = true;  // U+00A0
      width = 2;
    }
    if (space) {
      // A space is only noted here and written once a further visible byte arrives, which drops it
      // at the end of the text. While `out` is empty nothing is noted, which drops it at the
      // start. "  a \t b " therefore becomes "a b".
      pendingSpace = !out.empty();
      i += width - 1;
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += text[i];
  }
  return out;
}

// Every object of the scene, inactive ones too, parents before children.
template <class F>
void ForEachObject(platform::GameObject& object, const F& visit) {
  visit(object);
  for (const auto& child : object.Children()) ForEachObject(*child, visit);
}
// Starts the walk at each root in turn. The call inside passes a GameObject, so it resolves to the
// overload above and not to this one.
template <class F>
void ForEachObject(const platform::Engine& engine, const F& visit) {
  for (const auto& root : engine.Roots()) ForEachObject(*root, visit);
}

// Whether a component is a dialog, and if so whether it is shown: the
// dialogs and popups of the interface by their own rule, any other
// component with "Dialog" in its type name by its "_dialogCanvas" panel when
// it has one, else, when the name starts with "Dialog", by being active and
// enabled.
std::optional<bool> DialogShown(const platform::Component& component, const platform::Engine& engine) {
  // The three answers differ: nullopt means the component is no dialog, false a hidden dialog,
  // true a shown one. DialogStateOf relies on this to tell an object without dialogs from one
  // whose dialogs are closed.
  if (const auto* ok = dynamic_cast<const DialogBase<bool>*>(&component)) return ok->IsShown();
  if (const auto* select = dynamic_cast<const DialogBase<DialogSelectCallbackItem>*>(&component)) {
    return select->IsShown();
  }
  if (const auto* popup = dynamic_cast<const PopupController*>(&component)) return popup->IsOpen();
  // Other dialogs (the coin dialogs, ...) are told by name; only they are asked for their fields.
  if (component.TypeName().find("Dialog") == std::string_view::npos) return std::nullopt;
  // The concrete type is not known here, so the panel is found through the component's written
  // fields. ShownDialogPaths asks this of every component in the scene, which is why the cheap
  // test of the type name comes first.
  platform::JsonWriter writer;
  component.WriteFields(writer);
  const platform::Json& fields = writer.Result();
  const bool named = component.TypeName().starts_with("Dialog");
  if (fields.is_object() && fields.contains("_dialogCanvas")) {
    const platform::Json& panelPath = fields["_dialogCanvas"];
    // A `_dialogCanvas` field that holds no path still marks the component as a dialog, so the
    // answer is hidden and not nullopt.
    if (!panelPath.is_string()) return false;
    const platform::GameObject* panel = engine.Find(panelPath.get<std::string>());
    const auto* canvas = panel ? panel->GetComponent<platform::Canvas>() : nullptr;
    // A panel that is not found, or that has no Canvas, also counts as hidden. Whether the object
    // holding the dialog is active is not asked here; DialogStateOf adds that condition.
    return canvas && canvas->IsEnabled();
  }
  if (named) return component.IsActiveAndEnabled();
  return std::nullopt;
}

// Runs one check; a failed one leaves its report in Problem().
class Checker {
 public:
  // Keeps a reference, so the engine must outlive the checker. RunCheck builds a new one for each
  // check.
  explicit Checker(platform::Engine& engine) : _engine(engine) {}
  // Empty until a check fails. A later success does not clear it, so the text belongs to the last
  // check only when that check returned false.
  const std::string& Problem() const { return _problem; }

  // The checks that need no stage: they hold on any scene (home, a stage).
  // nullopt when `a` is not one of them.
  std::optional<bool> ExpectOnScene(const std::vector<std::string>& a) {
    // The check's name is a[0], so the first argument of a usage line is a[1]. CheckArgumentsError
    // must have accepted the words beforehand, because many branches index `a` without testing its
    // size.
    const std::string& what = a[0];
    // Fail returns false, which becomes an optional holding false: the check was answered and did
    // not hold. That is different from the nullopt at the end, which makes RunCheck go on to
    // Expect.
    auto check = [&](const std::string& actual, const std::string& wanted) {
      if (actual == wanted) return true;
      return Fail("expected " + what + " " + wanted + ", found " + actual);
    };
    if (what == "active") {
      if (a.size() != 3) return Fail("expect active needs a path and yes or no");
      platform::GameObject* object = _engine.Find(a[1]);
      // A path that leads to no object reads as "no", so `expect active PATH no` holds for a
      // missing object as well as for an inactive one.
      const std::string actual = object && object->ActiveInHierarchy() ? "yes" : "no";
      if (actual == a[2]) return true;
      return Fail("expected active " + a[1] + " " + a[2] + ", found " + actual);
    }
    if (what == "text") return ExpectText(a);
    if (what == "dialog") {
      platform::GameObject* object = _engine.Find(a[1]);
      if (!object) return Fail("no object at \"" + a[1] + "\"");
      const std::optional<bool> shown = DialogStateOf(*object, _engine);
      // Tests whether there is an answer, not what it is: a hidden dialog passes this line and is
      // compared below.
      if (!shown) return Fail("\"" + a[1] + "\" holds no dialog");
      const std::string actual = *shown ? "shown" : "hidden";
      if (actual == a[2]) return true;
      return Fail("expected dialog " + a[1] + " " + a[2] + ", found " + actual);
    }
    if (what == "menu") {
      const MenuController* menu = _engine.FindObjectOfType<MenuController>(true);
      // A scene without a MenuController reads as closed.
      return check(menu && menu->IsMenuActive() ? "open" : "closed", a[1]);
    }
    if (what == "setting") return ExpectSetting(a);
    if (what == "story") {
      const StoryController* story = ShownStory(_engine);
      const std::string actual = story ? fmt::format("{} {} {}", story->CurrentStoryId(), story->CurrentPage() + 1,
                                                     story->CurrentLine())
                                       : "none";
      std::string wanted = a[1];
      for (std::size_t i = 2; i < a.size(); ++i) wanted += " " + a[i];
      return check(actual, wanted);
    }
    if (what == "mission") {
      // The state comes from the save store, not from the cells on screen, so this works without a
      // mission screen. `coins`, `free-coins`, `record` and `mission-request` read the store in
      // the same way.
      return check(MissionStateWord(MissionStatusOf(LoadMissionList(_engine.Saves()), a[1])), a[2]);
    }
    if (what == "coins") return check(std::to_string(LoadSystem(_engine.Saves()).systemMyCoins), a[1]);
    if (what == "badge-row") {
      const BadgeCollectionController* badges = _engine.FindObjectOfType<BadgeCollectionController>(true);
      if (!badges || !badges->IsBadgeCollectionShown()) return Fail("the badge collection is not shown");
      // The row is looked for among the cells the collection shows. A group without a cell there
      // is a failure of its own and is not taken as a row of `none none`.
      for (const BadgeCollectionCellView* cell : badges->ShownCells()) {
        if (cell->Data().badgeGroupId != a[1]) continue;
        // The first word lists the badges and the second the new marks. A row with gold and bronze
        // and no new mark gives "gold,bronze none".
        return check(BadgeRowWords(*cell, false) + " " + BadgeRowWords(*cell, true), a[2] + " " + a[3]);
      }
      return Fail("the badge collection shows no row \"" + a[1] + "\"");
    }
    if (what == "ads") {
      // The rewarded video of the scene's manager (stage or home).
      const RewardedAdSlot* slot = nullptr;
      // The home scene is asked second and overwrites the slot, so it wins should both managers be
      // found.
      if (const StageManager* stage = _engine.FindObjectOfType<StageManager>()) slot = &stage->AdSlot();
      if (const HomeSceneManager* home = _engine.FindObjectOfType<HomeSceneManager>()) slot = &home->AdSlot();
      if (!slot) return Fail("expect ads needs a stage or the home scene");
      std::string actual = RewardedAdSlot::StateName(slot->GetState());
      std::string wanted = a[1];
      // The error count takes part only when the script gives one: `expect ads ready` holds
      // whatever the count is, while `expect ads ready 0` also demands that there were no errors.
      if (a.size() > 2) {
        actual += " " + std::to_string(slot->AdErrorCount());
        wanted += " " + a[2];
      }
      return check(actual, wanted);
    }
    if (what == "record") {
      if (IsRecordEarned(LoadRecordList(_engine.Saves()), a[1])) return true;
      return Fail("expected record " + a[1] + " earned, found it not earned");
    }
    if (what == "memo" || what == "memo-pixel") return ExpectMemo(a);
    // The day's free coins as saved (the balance is `coins`, above).
    if (what == "free-coins") return check(std::to_string(LoadSystem(_engine.Saves()).systemGetFreeCoinCount), a[1]);
    // Whether a review or share button was pressed, as the system record keeps it.
    if (what == "mission-request") {
      // CheckArgumentsError admits only `review` and `share` as the first word, so a word other
      // than `review` means share below.
      const SaveSystem system = LoadSystem(_engine.Saves());
      const bool set =
          a[1] == "review" ? system.systemRequestAppReviewForMission : system.systemRequestAppShareForMission;
      return check(set ? "set" : "unset", a[2]);
    }
    // Means "not a check of this function", not "failed".
    return std::nullopt;
  }

  // The memo screen and the pixels of its pages (PAGE from 1, X and Y in
  // texture pixels from the bottom-left).
  bool ExpectMemo(const std::vector<std::string>& a) {
    const MemoController* memo = _engine.FindObjectOfType<MemoController>(true);
    if (!memo) return Fail("the scene has no MemoController");
    if (a[0] == "memo") {
      const std::string actual = memo->IsMemoShown() ? "shown" : "hidden";
      return actual == a[1] || Fail("expected memo " + a[1] + ", found " + actual);
    }
    int page = 0;
    int x = 0;
    int y = 0;
    // The results are not tested because CheckArgumentsError has already parsed the same words. It
    // also bounds X and Y to the texture, and PixelAt below is given them without a further test,
    // so the words must have passed it first.
    ParseWholeNumber(a[1], page);
    ParseWholeNumber(a[2], x);
    ParseWholeNumber(a[3], y);
    // Pages count from 1 in the script and from 0 in Page.
    const DrawingManager* manager = memo->Page(page - 1);
    if (!manager) return Fail(fmt::format("the memo has no page {}", page));
    const DrawingSurface* surface = manager->Surface();
    // A page never shown holds nothing yet.
    std::uint32_t rgba = 0;
    if (surface) {
      const std::uint8_t* p = surface->Texture()->PixelAt(x, y);
      // Packs red, green, blue and alpha from the highest byte down, as in MemoColourOf: the bytes
      // FF EB 04 FF become 0xFFEB04FF, yellow. The casts come before the shifts because a byte is
      // otherwise promoted to int, where shifting a value of 128 or more by 24 reaches the sign
      // bit. Without a surface the value stays 0, which is `transparent`.
      rgba = static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
             static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    }
    // An empty optional equals no number, so an unknown colour word fails even on a pixel whose
    // value is 0.
    if (MemoColourOf(a[4]) == rgba) return true;
    return Fail(fmt::format("expected memo-pixel {} {} {} {}, found {}", page, x, y, a[4], MemoColourName(rgba)));
  }

  // RunCheck comes here once ExpectOnScene has returned nullopt, so a name handled in both
  // functions would be answered by that one.
  bool Expect(StageManager& stage, const std::vector<std::string>& a) {
    const std::string& what = a[0];
    // Turns "no value" into the word `none`, so that a script can check for absence, as in `expect
    // selected none`.
    auto optionalText = [](const std::optional<std::string>& v) { return v ? *v : std::string("none"); };
    auto check = [&](const std::string& actual, const std::string& wanted) {
      if (actual == wanted) return true;
      return Fail("expected " + what + " " + wanted + ", found " + actual);
    };
    if (what == "room") return check(optionalText(stage.GetCurrentRoomId()), a[1]);
    if (what == "selected") return check(optionalText(stage.GetSelectedItemId()), a[1]);
    if (what == "popup") return check(optionalText(stage.GetPopupItemId()), a[1]);
    if (what == "item-state") return check(optionalText(stage.GetCurrentItemStateId()), a[1]);
    if (what == "message") {
      // The id is compared first, and its failure report is kept. The line is looked at only when
      // the id fits and the script gives one; it is an index from 0.
      if (!check(stage.CurrentMessageId().empty() ? "none" : stage.CurrentMessageId(), a[1])) return false;
      if (a.size() < 3 || std::to_string(stage.CurrentMessageIndex()) == a[2]) return true;
      return Fail("expected message " + a[1] + " line " + a[2] + ", found line " +
                  std::to_string(stage.CurrentMessageIndex()));
    }
    if (what == "touch") return check(stage.IsAvailableTouch() ? "on" : "off", a[1]);
    if (what == "item") {
      if (a.size() != 3) return Fail("expect item needs an item id and a count");
      // An item missing from the list counts as 0, so `expect item key_a 0` holds for an item the
      // save has no entry for. The first entry with the id decides.
      int count = 0;
      for (const SaveItem& item : stage.SaveItemList()) {
        if (item.itemId == a[1]) {
          count = item.itemCount;
          break;
        }
      }
      if (std::to_string(count) == a[2]) return true;
      return Fail("expected item " + a[1] + " count " + a[2] + ", found " + std::to_string(count));
    }
    if (what == "event") {
      if (a.size() != 3) return Fail("expect event needs an event id and executed or not-executed");
      const std::string actual = stage.IsExecutedEvent(a[1]) ? "executed" : "not-executed";
      if (actual == a[2]) return true;
      return Fail("expected event " + a[1] + " " + a[2] + ", found " + actual);
    }
    if (what == "gimmick") return ExpectGimmick(stage, a);
    if (what == "result") {
      const ResultController* result = ResultOf(stage, _engine);
      const std::string actual = result && result->IsShown() ? "shown" : "hidden";
      if (actual == a[1]) return true;
      return Fail("expected result " + a[1] + ", found " + actual);
    }
    if (what == "title") {
      const std::string actual = stage.IsStageTitleActive() ? "shown" : "hidden";
      if (actual == a[1]) return true;
      return Fail("expected title " + a[1] + ", found " + actual);
    }
    if (what == "tutorial") {
      const TutorialController* tutorial = TutorialOf(stage);
      // A stage without a tutorial reads as hidden, the same as one whose tutorial is closed.
      const std::string actual =
          tutorial && tutorial->IsShown() ? "page " + std::to_string(tutorial->CurrentPage()) : std::string("hidden");
      // The shown form takes two words, `page 2`, which are joined here to match the text built
      // above; `hidden` stands alone.
      const std::string wanted = a.size() == 3 ? a[1] + " " + a[2] : a[1];
      if (actual == wanted) return true;
      return Fail("expected tutorial " + wanted + ", found " + actual);
    }
    if (what == "hint" || what == "hint-current" || what == "hint-page" || what == "hint-unlocked") {
      return ExpectHint(stage, a);
    }
    // Reached by a name that no branch takes, `catalogue` among them, since that check runs
    // through RunCatalogueCheck.
    return Fail("unknown check \"" + platform::Excerpt(what) + "\"");
  }

  // `expect text PATH TEXT...`: the words, joined by single spaces, against
  // the object's Text or TextMesh with its white space runs made single.
  bool ExpectText(const std::vector<std::string>& a) {
    platform::GameObject* object = _engine.Find(a[1]);
    if (!object) return Fail("no object at \"" + a[1] + "\"");
    std::string joined;
    // With no words after PATH the wanted text is empty, so `expect text PATH` checks that the
    // object's text is empty or only white space.
    for (std::size_t i = 2; i < a.size(); ++i) joined += (i > 2 ? " " : "") + a[i];
    const std::string wanted = NormalizedText(joined);
    const std::string* actual = nullptr;
    // An object that has both components is judged by its Text.
    if (const auto* text = object->GetComponent<platform::Text>()) {
      actual = &text->text;
    } else if (const auto* mesh = object->GetComponent<platform::TextMesh>()) {
      actual = &mesh->text;
    }
    if (!actual) return Fail("\"" + a[1] + "\" has no Text or TextMesh");
    const std::string found = NormalizedText(*actual);
    // The words are compared with their quotes still on before the quotes are taken off, so a text
    // that really contains them can be matched too.
    if (found == wanted) return true;
    // A text in double quotes: the quotes may be the script's, not the text's.
    if (wanted.size() >= 2 && wanted.front() == '"' && wanted.back() == '"' &&
        found == NormalizedText(wanted.substr(1, wanted.size() - 2))) {
      // Reached when the script says "Open" in quotes and the object shows Open without them. The
      // size test above matters for a lone quote mark: it is both first and last character, and
      // stripping it would leave an empty text that matches an empty object.
      return true;
    }
    // The wanted text is shown normalized but the found one as the object holds it, so line breaks
    // and doubled spaces in it stay visible.
    return Fail(fmt::format("expected text of {} \"{}\", found \"{}\"", a[1], wanted, *actual));
  }

  // `expect hint ID|none`: the hint the shown page holds; `expect
  // hint-current ID|none`: the hint the hint button chose last, shown or
  // offered for unlocking; `expect hint-page
  // hint|answer|hidden`: which side of it shows; `expect hint-unlocked ID
  // hint|answer|both|none`: what the stage's hints file, read fresh, unlocks.
  bool ExpectHint(StageManager& stage, const std::vector<std::string>& a) {
    const HintController* page = _engine.FindObjectOfType<HintController>(true);
    const bool shown = page && page->IsHintCanvasShown();
    std::string actual;
    if (a[0] == "hint") {
      actual = shown ? page->CurrentHintId() : "none";
    } else if (a[0] == "hint-current") {
      // Unlike `hint`, this does not ask whether the page is shown, so it can name a hint while
      // `expect hint none` holds as well.
      actual = page && !page->CurrentHintId().empty() ? page->CurrentHintId() : "none";
    } else if (a[0] == "hint-page") {
      // Display 1 is the answer side; other values read as the hint side.
      actual = !shown ? "hidden" : page->LastSelectedDisplay() == 1 ? "answer" : "hint";
    } else {
      // Read from the stage's hints file instead of the page, so it tells what was saved. A file
      // that gives no list, or a list without the id, leaves both flags false and reads as `none`.
      const auto saved = _engine.Saves().Load<std::vector<SaveHint>>(AppProperty::Define::STR_HINTS,
                                                                     stage.HintFileName());
      bool hint = false;
      bool answer = false;
      if (saved) {
        for (const SaveHint& entry : *saved) {
          if (entry.hintId != a[1]) continue;
          hint = entry.unlockHint;
          answer = entry.unlockAnswer;
          break;
        }
      }
      actual = hint && answer ? "both" : hint ? "hint" : answer ? "answer" : "none";
      if (actual == a[2]) return true;
      return Fail("expected hint-unlocked " + a[1] + " " + a[2] + ", found " + actual);
    }
    if (actual == a[1]) return true;
    return Fail("expected " + a[0] + " " + a[1] + ", found " + actual);
  }

  // `expect setting NAME VALUE`: a field of the settings record as saved.
  bool ExpectSetting(const std::vector<std::string>& a) {
    // Without a readable record the check fails outright; no default values are assumed.
    const std::optional<SaveConfig> config = LoadConfig(_engine.Saves());
    if (!config) return Fail("expected setting " + a[1] + " " + a[2] + ", found no readable settings record");
    auto onOff = [](bool on) { return std::string(on ? "on" : "off"); };
    // Volumes are compared as text, and {:g} drops trailing zeros: 1.0 becomes "1" and 0.5 stays
    // "0.5". The script has to write the number in that form.
    auto volume = [](float v) { return fmt::format("{:g}", v); };
    // Stays empty for a name that none of the lines below knows; CheckArgumentsError lets only
    // these five names through.
    std::string actual;
    if (a[1] == "bgm") actual = onOff(config->configBgm);
    if (a[1] == "se") actual = onOff(config->configSe);
    if (a[1] == "bgm-volume") actual = volume(config->configBgmVolume);
    if (a[1] == "se-volume") actual = volume(config->configSeVolume);
    if (a[1] == "language") actual = config->configLanguage == LanguageValue::EN ? "en" : "jp";
    if (actual == a[2]) return true;
    return Fail("expected setting " + a[1] + " " + a[2] + ", found " + actual);
  }

  // `expect gimmick ID input 2,0,1|solved|open`: the saved input and solved
  // flag of the gimmick, or whether it is the one open now.
  bool ExpectGimmick(StageManager& stage, const std::vector<std::string>& a) {
    const std::string& id = a[1];
    // Null when the save has no entry for this gimmick. `input` and `solved` are judged by this
    // entry, `open` by the gimmick on screen.
    const SaveGimmick* saved = stage.GimmickExistsInSaveData(id);
    if (a[2] == "input") {
      std::vector<int> wanted;
      ParseInputList(a[3], wanted);
      // A gimmick without a saved entry fails even against `none`, which stands for a saved entry
      // with an empty list.
      if (!saved) return Fail("expected gimmick " + id + " input " + a[3] + ", found no saved gimmick");
      const std::vector<std::int32_t>& actual = saved->inputValueList;
      // Giving both ends makes the lengths count as well: a saved 2,0 does not equal a wanted
      // 2,0,1.
      if (std::equal(actual.begin(), actual.end(), wanted.begin(), wanted.end())) return true;
      return Fail("expected gimmick " + id + " input " + a[3] + ", found " + InputListText(actual));
    }
    if (a[2] == "solved") {
      if (saved && saved->isExecuted) return true;
      return Fail("expected gimmick " + id + " solved, found " + (saved ? "not solved" : "no saved gimmick"));
    }
    // open
    const GimmickManager* open = stage.CurrentGimmick();
    if (open && open->GimmickId() == id) return true;
    return Fail("expected gimmick " + id + " open, found " +
                (open ? "gimmick " + open->GimmickId() + " open" : std::string("no gimmick open")));
  }


 private:
  // Returns false so that a check can leave its report and fail in a single return statement.
  bool Fail(const std::string& problem) {
    _problem = problem;
    return false;
  }

  platform::Engine& _engine;
  std::string _problem;
};

}  // namespace

// The words of an `expect` line after the verb, checked before the
// script plays; an empty string when they fit.
std::string CheckArgumentsError(const std::vector<std::string>& args) {
  // The words include the check's name, so `args` must hold at least one; args[0] is read before
  // the count is known.
  const CheckSpec* spec = nullptr;
  for (const auto& c : kChecks) {
    if (c.what == args[0]) spec = &c;
  }
  if (!spec) return "unknown check \"" + platform::Excerpt(args[0]) + "\"";
  // Takes off the name, which the table's counts leave out. The size tests further down include
  // it, so there the sizes are one higher than in the table.
  const std::size_t count = args.size() - 1;
  if (count < spec->minArgs || count > spec->maxArgs) return fmt::format("usage: {}", spec->usage);
  const std::string& what = args[0];
  auto oneOf = [&](const std::string& word, std::initializer_list<std::string_view> allowed) {
    return std::find(allowed.begin(), allowed.end(), word) != allowed.end();
  };
  int number = 0;
  // A line index makes no sense without a message, so `message none 0` is refused, as are a
  // negative index and a word that is not a number.
  if (what == "message" && args.size() == 3 &&
      (args[1] == "none" || !ParseWholeNumber(args[2], number) || number < 0)) {
    return "usage: expect message ID [LINE], LINE a line index from 0";
  }
  if (what == "touch" && !oneOf(args[1], {"on", "off"})) return fmt::format("usage: {}", spec->usage);
  if (what == "event" && !oneOf(args[2], {"executed", "not-executed"})) return fmt::format("usage: {}", spec->usage);
  if (what == "active" && !oneOf(args[2], {"yes", "no"})) return fmt::format("usage: {}", spec->usage);
  if (what == "dialog" && !oneOf(args[2], {"shown", "hidden"})) return fmt::format("usage: {}", spec->usage);
  if (what == "result" && !oneOf(args[1], {"shown", "hidden"})) return fmt::format("usage: {}", spec->usage);
  if (what == "setting") {
    // Ties the value to the name: `bgm on` and `language en` fit, while `bgm en` does not.
    const bool fits = (oneOf(args[1], {"bgm", "se"}) && oneOf(args[2], {"on", "off"})) ||
                      (oneOf(args[1], {"language"}) && oneOf(args[2], {"jp", "en"})) ||
                      oneOf(args[1], {"bgm-volume", "se-volume"});
    if (!fits) return fmt::format("usage: {}", spec->usage);
  }
  if (what == "menu" && !oneOf(args[1], {"open", "closed"})) return fmt::format("usage: {}", spec->usage);
  if (what == "story") {
    int page = 0;
    int line = 0;
    // Either `none` alone, or an id with both numbers; an id without a page and line is refused
    // although the table's counts admit it. The numbers are tested for range only after they have
    // parsed.
    const bool fits = (args.size() == 2 && args[1] == "none") ||
                      (args.size() == 4 && args[1] != "none" && ParseWholeNumber(args[2], page) && page >= 1 &&
                       ParseWholeNumber(args[3], line) && line >= 0);
    if (!fits) return fmt::format("usage: {} (PAGE from 1, LINE the lines started)", spec->usage);
  }
  if (what == "catalogue" && !oneOf(args[2], {"cleared", "playing", "new", "none", "unavailable"})) {
    return fmt::format("usage: {}", spec->usage);
  }
  if (what == "title" && !oneOf(args[1], {"shown", "hidden"})) return fmt::format("usage: {}", spec->usage);
  if (what == "memo" && !oneOf(args[1], {"shown", "hidden"})) return fmt::format("usage: {}", spec->usage);
  if (what == "memo-pixel") {
    int page = 0;
    int x = 0;
    int y = 0;
    // These bounds are what ExpectMemo relies on when it reads the pixel without testing again:
    // pages from 1 to kPageCount, X and Y from 0 to kTextureSize - 1.
    const bool fits = ParseWholeNumber(args[1], page) && page >= 1 && page <= MemoController::kPageCount &&
                      ParseWholeNumber(args[2], x) && x >= 0 && x < DrawingSurface::kTextureSize &&
                      ParseWholeNumber(args[3], y) && y >= 0 && y < DrawingSurface::kTextureSize &&
                      MemoColourOf(args[4]).has_value();
    if (!fits) return fmt::format("usage: {}, PAGE from 1 to 5, X and Y from 0 to 1023", spec->usage);
  }
  if (what == "ads" && (!oneOf(args[1], {"no-ad", "loading", "ready", "showing"}) ||
                        (args.size() == 3 && (!ParseWholeNumber(args[2], number) || number < 0)))) {
    return fmt::format("usage: {}", spec->usage);
  }
  if (what == "tutorial" && !((args.size() == 2 && args[1] == "hidden") ||
                              (args.size() == 3 && args[1] == "page" && ParseWholeNumber(args[2], number) && number >= 0))) {
    return fmt::format("usage: {}, N a page index from 0", spec->usage);
  }
  if (what == "mission" && !oneOf(args[2], {"locked", "unlocked", "received"})) {
    return fmt::format("usage: {}", spec->usage);
  }
  if (what == "mission-request" &&
      (!oneOf(args[1], {"review", "share"}) || !oneOf(args[2], {"set", "unset"}))) {
    return fmt::format("usage: {}", spec->usage);
  }
  if ((what == "coins" || what == "free-coins") && (!ParseWholeNumber(args[1], number) || number < 0)) {
    return fmt::format("usage: {}, N a whole number from 0", spec->usage);
  }
  if (what == "gimmick") {
    std::vector<int> values;
    // The size of 4 guarantees that the list word exists when ExpectGimmick reads it after
    // `input`, and `solved` or `open` with an extra word is refused. The parsed list serves only
    // as a test here and is parsed again when the check runs.
    const bool fits = (args.size() == 4 && args[2] == "input" && ParseInputList(args[3], values)) ||
                      (args.size() == 3 && oneOf(args[2], {"solved", "open"}));
    if (!fits) return fmt::format("usage: {} (an empty input is none)", spec->usage);
  }
  return {};
}

// Whether the object holds a dialog (nullopt: it holds none) and whether one
// of its dialogs is shown while the object is active.
std::optional<bool> DialogStateOf(const platform::GameObject& object, const platform::Engine& engine) {
  // Stays nullopt until a first dialog is found, then holds whether one of them is shown. With one
  // hidden and one shown dialog on an active object the result is true; on an inactive object it
  // is false.
  std::optional<bool> state;
  for (const auto& component : object.Components()) {
    if (const std::optional<bool> shown = DialogShown(*component, engine)) {
      state = state.value_or(false) || (*shown && object.ActiveInHierarchy());
    }
  }
  return state;
}

const TutorialController* TutorialOf(const StageManager& stage) {
  // The stage refers to the tutorial's object, so the controller is taken from it. Null when the
  // reference is empty or the object has no such component, and callers must allow for that.
  const platform::GameObject* object = stage._tutorialController.Get();
  return object ? object->GetComponent<TutorialController>() : nullptr;
}

// The stage's result screen, or the scene's when the stage names none.
const ResultController* ResultOf(const StageManager& stage, const platform::Engine& engine) {
  if (const ResultController* result = stage._resultController.Get()) return result;
  return engine.FindObjectOfType<ResultController>(true);
}

const StoryController* ShownStory(const platform::Engine& engine) {
  std::vector<StoryController*> stories;
  for (const auto& root : engine.Roots()) root->GetComponentsInChildren(stories);
  for (const StoryController* story : stories) {
    // The first showing story found decides. The `story` check turns the null returned otherwise
    // into `none`.
    if (story->IsShowingStory()) return story;
  }
  return nullptr;
}

// The records of a stage: every entry of the record list whose id begins
// with the stage id in lower case and "_".
std::vector<SaveRecord> StageRecords(const platform::SaveStore& store, const std::string& stageId) {
  // An empty badge name leaves the part that the stage's record ids share. The "_" at its end
  // keeps out a stage whose id merely starts the same: the records of K01_Atelier2 do not count
  // for K01_Atelier.
  const std::string prefix = BadgeRecordId(stageId, "");
  std::vector<SaveRecord> records;
  for (const SaveRecord& record : LoadRecordList(store)) {
    if (record.recordId.starts_with(prefix)) records.push_back(record);
  }
  return records;
}

std::vector<std::string> ShownDialogPaths(const platform::Engine& engine) {
  std::vector<std::string> paths;
  ForEachObject(engine, [&](platform::GameObject& object) {
    // value_or(false) treats an object without dialogs like one with hidden dialogs. An object
    // holding several dialogs is listed once, and parents come before their children.
    if (DialogStateOf(object, engine).value_or(false)) paths.push_back(object.Path());
  });
  return paths;
}

// Here `args` starts at the stage id, without the check's name, so the mark is args[1]; in
// CheckArgumentsError the same word is args[2]. An empty result means that the check held.
std::string RunCatalogueCheck(platform::Engine& engine, const std::vector<std::string>& args) {
  const HomeSceneManager* home = engine.FindObjectOfType<HomeSceneManager>();
  if (!home) return "the scene has no HomeSceneManager";
  const StageSelectDetailCellView* cell = home->FindStageCell(args[0]);
  if (!cell) return "no catalogue cell for stage \"" + args[0] + "\"";
  if (cell->MarkWord() != args[1]) return fmt::format("stage {} shows {}", args[0], cell->MarkWord());
  // Badges are compared only when the script names them; without a third word the mark alone
  // decides.
  if (args.size() < 3) return {};
  std::string badges;
  // The words are joined in the order the cell gives them and compared as one text, so the script
  // has to list them in that order.
  for (const std::string& badge : cell->BadgeWords()) badges += (badges.empty() ? "" : ",") + badge;
  if (badges.empty()) badges = "none";
  if (badges != args[2]) return fmt::format("stage {} shows the badges {}", args[0], badges);
  return {};
}

std::string MissionStateWord(MissionStatus status) {
  switch (status) {
    case MissionStatus::UNLOCKED:
      return "unlocked";
    case MissionStatus::REWARD_RECEIVED:
      return "received";
    // Leaves the switch to share the last return, so a status outside the listed values also reads
    // as "locked" and no path ends without a word.
    case MissionStatus::LOCKED:
      break;
  }
  return "locked";
}

std::string BadgeRowWords(const BadgeCollectionCellView& cell, bool newMarks) {
  // Each pair holds the badge's object and its new mark. The rows must stay in the order of
  // `names` below, since both are read with the same index.
  const std::pair<const platform::ObjectRef*, const platform::ObjectRef*> badges[] = {
      {&cell.GoldBadgeObject, &cell.GoldBadgeNewIcon},
      {&cell.SilverBadgeObject, &cell.SilverBadgeNewIcon},
      {&cell.BronzeBadgeObject, &cell.BronzeBadgeNewIcon}};
  const char* names[] = {"gold", "silver", "bronze"};
  std::string words;
  for (std::size_t i = 0; i < 3; ++i) {
    // An empty reference or an inactive object, including one under an inactive parent, adds no
    // word. Active gold and bronze give "gold,bronze", always in the order of the table.
    const platform::GameObject* object = (newMarks ? badges[i].second : badges[i].first)->Get();
    if (!object || !object->ActiveInHierarchy()) continue;
    words += (words.empty() ? "" : ",") + std::string(names[i]);
  }
  return words.empty() ? "none" : words;
}

std::string RunCheck(platform::Engine& engine, StageManager* stage, const std::string& what,
                     const std::vector<std::string>& args) {
  // Puts the name back in front of the arguments, because Checker expects it at index 0.
  std::vector<std::string> words{what};
  words.insert(words.end(), args.begin(), args.end());
  Checker checker(engine);
  std::optional<bool> held = checker.ExpectOnScene(words);
  // Empty means that ExpectOnScene does not know the name, so the check needs a stage. After this
  // block `held` has a value in each case that goes on, which the dereference below depends on.
  if (!held) {
    if (!stage) return "the scene has no StageManager (expect " + what + " needs a stage)";
    held = checker.Expect(*stage, words);
  }
  if (*held) return {};
  // An empty text tells the caller that the check held, so a failure without a report still has to
  // return some words.
  return checker.Problem().empty() ? "the check failed" : checker.Problem();
}


}  // namespace kestrova
