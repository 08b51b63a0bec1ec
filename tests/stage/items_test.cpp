// Items and inventory: adding, removing, exchanging and using items, placing
// them into the scene and taking them back, the inventory cells with their
// icons and counts, the selection, and the item popup with its states.
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/asset_bundle_manager.h"
#include "platform/asset_package.h"
#include "platform/audio.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "presentation/object_state_manager.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/list_item_button.h"
#include "stage/stage_fixture.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A sound manager that knows the effects used here by their own names; the
// settings record switches effects on.
class SoundProbe {
 public:
  // Tests build the probe before Begin and call Clear afterwards, so that Played lists clips
  // started by the steps under check and not those from opening the stage.
  explicit SoundProbe(StageFixture& stage, LanguageValue language = LanguageValue::EN) : _stage(stage) {
    platform::GameObject& object = stage.Engine().CreateObject("Sound");
    platform::AudioSource& source = object.AddComponent<platform::AudioSource>();
    SoundManager& sound = object.AddComponent<SoundManager>();
    sound.seAudioSource.Set(&source);
    for (const char* name : {"item_get1", "button_switch14", "vase_put1"}) {
      // The same string fills both text fields, so the clip names that Played returns can be
      // compared directly with the sound ids used in the entries, such as vase_put1 set as a
      // customSoundId.
      sound.seSoundDatas.push_back(SESoundData{name, name, 1.0f});
    }
    SaveConfig config;
    // The sound switch and the language share one settings record, which is why the constructor
    // takes the language as well.
    config.configSe = true;
    config.configLanguage = language;
    SaveConfigRecord(stage.Saves(), config);
  }
  // Returns the list by value, so a list already taken does not change when Clear is called later.
  std::vector<std::string> Played() const { return Backend().StartedClips(); }
  void Clear() { Backend().ClearEvents(); }

 private:
  platform::NullAudioBackend& Backend() const {
    // A cast to a reference throws std::bad_cast when the engine runs another audio backend, so a
    // wrong setup fails the test at once instead of reporting an empty list of clips.
    return dynamic_cast<platform::NullAudioBackend&>(_stage.Engine().Audio());
  }
  // Held by reference, so the stage has to outlive the probe. The tests declare the stage first,
  // which makes the probe go first at the end of the scope.
  StageFixture& _stage;
};

// Turns the name of a table row into the last part of the test name, as in OtherItem. GoogleTest
// accepts only letters, digits and underscores there and wants each name unique within its suite,
// so a new row needs a plain name that no other row has.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.name);
}

// Failure messages name a table row rather than dump its bytes.
template <class Case>
  requires requires(const Case& c) { c.name; }
// GoogleTest finds this overload through argument-dependent lookup, so it must stay in the
// namespace of the case structs. The constraint leaves types without a name member to their usual
// printing.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Reads the stored list, not the one in memory, so a change made without a save does not appear
// here. A record that was never written comes back as an empty list too; tests that must tell the
// two apart call Saved directly and look at the optional.
std::vector<SaveItem> SavedItems(StageFixture& stage) {
  return stage.Saved<std::vector<SaveItem>>("items").value_or(std::vector<SaveItem>{});
}

// Item ids of the inventory cells, in list order.
std::vector<std::string> CellOrder(StageFixture& stage) {
  std::vector<std::string> ids;
  const platform::GameObject* content = stage.Manager()._itemListContent.Get();
  const platform::GameObject* templateCell = stage.Manager()._itemBox.Get();
  for (const auto& child : content->Children()) {
    // The template is a child of the same content object but stands for no item. A removed cell
    // stays among the children, marked as destroying, until the engine steps; without the second
    // check it would still be listed right after a removal.
    if (child.get() == templateCell || child->IsDestroying()) continue;
    if (const ListItemButton* cell = child->GetComponent<ListItemButton>()) ids.push_back(cell->GetItemId());
  }
  return ids;
}

// Climbs one level from the group of a single state to the object that holds it. The state group
// must have a parent, because the pointer is dereferenced here.
platform::GameObject& EventGroupOf(StageFixture& stage, const std::string& firstStateId) {
  return *stage.ItemStateGroup(firstStateId).Parent();
}

// Taps a cell as the interface layer does.
void TapCell(StageFixture& stage, const std::string& itemId) {
  // Looks the cell up afresh on each tap, so a cell that was destroyed and made again is still
  // found. The fatal check is the reason for the void return type, and it leaves only this helper:
  // the calling test runs on after a failure. The click goes straight to the cell and bypasses the
  // pointer queue that TapOnScreen uses.
  ListItemButton* cell = stage.Manager().FindListItemButton(itemId);
  ASSERT_NE(cell, nullptr) << "no cell for " << itemId;
  cell->OnPointerClick({});
}

bool OverShown(StageFixture& stage, const std::string& itemId) {
  // A missing cell counts as not highlighted, so a false result alone does not show that the cell
  // exists.
  const ListItemButton* cell = stage.Manager().FindListItemButton(itemId);
  return cell && cell->overImage.Get()->IsEnabled();
}

// ---- adding and the cells ----

TEST(InventoryTest, SameItemTwiceShowsOneCellCountingTwo) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  stage.GiveItem("coin");
  ListItemButton* cell = m.FindListItemButton("coin");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetItemCountText()->text, "");
  EXPECT_FALSE(cell->GetItemCountText()->IsEnabled()) << "a single item shows no count";
  EXPECT_TRUE(cell->GetGameObject().ActiveSelf()) << "cells show although the template is switched off";

  stage.GiveItem("coin");
  // The second coin updates the existing cell instead of making a new one. That keeps the pointer
  // taken above usable for the rest of the test, where the count goes from 1 to 2, then by 10 to
  // 12, and back by one to 11.
  EXPECT_EQ(m.FindListItemButton("coin"), cell);
  EXPECT_THAT(CellOrder(stage), ElementsAre("coin"));
  EXPECT_EQ(cell->GetItemCountText()->text, "2");
  EXPECT_TRUE(cell->GetItemCountText()->IsEnabled());
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"coin", 2}));

  stage.GiveItem("coin", 10);
  EXPECT_EQ(cell->GetItemCountText()->text, "12");

  // RefreshItemListView brings the cells in line with the inventory, so the count is read only
  // after it. Tests that look at cells after a removal keep this pair of calls.
  m.RemoveItem("coin", true);
  m.RefreshItemListView();
  EXPECT_EQ(cell->GetItemCountText()->text, "11");
}

TEST(InventoryTest, CellsFollowTheOrderOfAcquisitionAndAReturningItemGoesLast) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  for (const char* id : {"apple", "bell", "candle"}) stage.GiveItem(id);
  EXPECT_THAT(CellOrder(stage), ElementsAre("apple", "bell", "candle"));

  m.RemoveItem("bell", true);
  m.RefreshItemListView();
  EXPECT_THAT(CellOrder(stage), ElementsAre("apple", "candle"));
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"apple", 1}, SaveItem{"bell", 0}, SaveItem{"candle", 1}))
      << "a used-up item keeps its place in the inventory with count 0";

  // Lets the engine finish destroying the old cell of the bell, which until then is still a child
  // of the list, before the bell is given again.
  stage.Step();
  stage.GiveItem("bell");
  // The two orders part here. The bell gets a new cell at the end of the list, while its inventory
  // record, kept with count 0, goes back to 1 in its old place between apple and candle.
  EXPECT_THAT(CellOrder(stage), ElementsAre("apple", "candle", "bell"));
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"apple", 1}, SaveItem{"bell", 1}, SaveItem{"candle", 1}));
}

TEST(InventoryTest, AnEmptyInventoryDestroysEveryCell) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  stage.GiveItem("apple");
  stage.GiveItem("bell");
  ASSERT_THAT(CellOrder(stage), ElementsAre("apple", "bell"));
  // A stored inventory that is empty replaces the one in memory.
  stage.Saves().Save("items", std::vector<SaveItem>{}, "f_" + stage.StageId() + ".es3");
  // LoadProcess reads the stored list and updates the cells itself, so no separate refresh is
  // needed. The two old cells remain children until the Step below, but CellOrder already leaves
  // them out because they are being destroyed.
  stage.Manager().LoadProcess();
  EXPECT_THAT(CellOrder(stage), IsEmpty());
  stage.Step();
  EXPECT_EQ(stage.Manager()._itemListContent->Children().size(), 1u) << "only the template is left";
}

TEST(InventoryTest, AddItemSavesOnlyWhenAsked) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  // AddItem returns the record as it stands after the addition, so the first call gives count 1
  // and the second count 2, whether or not the list is saved.
  const SaveItem first = m.AddItem("rope", false);
  EXPECT_EQ(first, (SaveItem{"rope", 1}));
  // Checks the optional itself, because SavedItems would give an empty list both for a missing
  // record and for a stored empty one.
  EXPECT_FALSE(stage.Saved<std::vector<SaveItem>>("items"));
  EXPECT_EQ(m.AddItem("rope", true), (SaveItem{"rope", 2}));
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"rope", 2}));
}

TEST(InventoryTest, GetItemAddsOpensThePopupAndRecordsAOneTimeEvent) {
  StageFixture stage;
  SoundProbe sound(stage);
  stage.AddRoom("r01");
  stage.AddItemModel("key", {"keya"});
  platform::GameObject& target = stage.AddObject("DrawerKey", true);
  platform::GameObject& states = stage.AddObject("States");
  ObjectStateManager& refresher = states.AddComponent<ObjectStateManager>();
  // Describes the effect of a refresh: the target is switched to the state in isEnabled, here off.
  TargetObject hideKey;
  hideKey.target.Set(&target);
  hideKey.isEnabled = false;
  refresher._targetObjects.push_back(hideKey);
  stage.Begin("r01");
  // Switched on again after Begin, which may already have applied the object states. The target
  // can then be off at the check below only through the refresh that GetItem makes.
  target.SetActive(true);
  sound.Clear();
  StageManager& m = stage.Manager();

  TouchEventItem entry = MakeEntry(TouchEventType::GET_ITEM, "ke_got_key");
  entry.eventItemId = "key";
  entry.isOnetimeEvent = true;
  entry.useImmediatelyRefreshObjectState = true;
  entry.objectStateManager.Set(&states);
  m.GetItem(entry);

  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"key", 1}));
  EXPECT_TRUE(m.IsExecutedEvent("ke_got_key"));
  EXPECT_FALSE(target.ActiveSelf()) << "the one-time event refreshes its object states";
  EXPECT_EQ(m.GetPopupItemId(), "key");
  EXPECT_TRUE(m.IsAvailableItemCamera());
  EXPECT_THAT(sound.Played(), ElementsAre("item_get1"));

  TouchEventItem nothing = MakeEntry(TouchEventType::GET_ITEM, "ke_nothing");
  m.GetItem(nothing);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"key", 1})) << "no item id, no item";
  EXPECT_FALSE(m.IsExecutedEvent("ke_nothing"));
}

// ---- removing ----

TEST(RemoveItemTest, UsingUpTheLastSelectedItemClearsEverythingOfIt) {
  StageFixture stage;
  stage.AddRoom("r01");
  ItemInfo& key = stage.AddItemModel("key", {"keya"});
  AnimatorStub& lid = stage.AddAnimator("Lid");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  stage.GiveItem("key");
  TapCell(stage, "key");
  TapCell(stage, "key");  // the second tap opens the popup on it
  ASSERT_EQ(m.GetPopupItemId(), "key");
  ASSERT_TRUE(key.GetGameObject().ActiveSelf());
  ASSERT_TRUE(EventGroupOf(stage, "keya").ActiveSelf());
  // An undoable action sits in the object action list while the popup is open. Using up the key
  // has to empty that list and reset the animator of the lid exactly once, which resetCount shows
  // below.
  TouchEventItem turn = WithAnimator(MakeEntry(TouchEventType::OBJECT_ACTION, "ac_turn"), lid.GetGameObject());
  turn.isUndoEvent = true;
  m.AddOrSwitchObjectActionItem(turn);
  ASSERT_EQ(m.ObjectActionItems().size(), 1u);

  TouchEventItem use = MakeEntry(TouchEventType::KEY_EVENT, "ke_door");
  use.useRequiredItem = true;
  // The three values are the item id, whether using the item takes one away, and the ids of events
  // that must have been executed first. An empty event list sets no such condition.
  use.requiredItemList.push_back(RequiredItem{"key", true, {}});
  ASSERT_TRUE(m.CheckRequiredItemAndRemove(use));
  m.RefreshItemListView();

  EXPECT_EQ(m.GetSelectedItemId(), std::nullopt);
  EXPECT_EQ(m.FindListItemButton("key"), nullptr);
  EXPECT_FALSE(key.GetGameObject().ActiveSelf());
  EXPECT_FALSE(EventGroupOf(stage, "keya").ActiveSelf());
  EXPECT_THAT(m.ObjectActionItems(), IsEmpty());
  EXPECT_EQ(lid.resetCount, 1);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"key", 0}));
}

TEST(RemoveItemTest, MissingOrUsedUpItemsChangeNothingButTheListIsStillSaved) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  m.RemoveItem("ghost", true);
  // Only an optional that holds an empty list matches. It shows that the save ran although there
  // was no ghost to remove; with no save the optional itself would be empty.
  EXPECT_THAT(stage.Saved<std::vector<SaveItem>>("items"), ::testing::Optional(IsEmpty()));

  m.AddItem("coin", false);
  // The count goes from 1 to 0 here without a save. The next call finds nothing left to take,
  // keeps the 0 and writes the list, so the stored record shows both steps.
  m.RemoveItem("coin", false);
  m.RemoveItem("coin", true);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"coin", 0})) << "a count never goes below 0";
  // The values are the item to take, whether to give another in exchange, the id of that other
  // item, and the events that must come first. With the coin at 0 the removal fails, and the gem
  // tied to it is not given either.
  m.RemoveItem(std::vector<kestrova::RemoveItem>{{"coin", true, "gem", {}}}, true);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"coin", 0})) << "nothing to take, nothing given";
}

TEST(RemoveItemTest, PendingRemovalEventBlocksTheRemovalAndTheExchange) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  stage.GiveItem("match");
  // The event list may mix kinds: ke_lit is recorded as a key event and sy_candle as a system
  // event, and the removal waits for both. While it waits, the match is kept and no ash is given.
  const std::vector<kestrova::RemoveItem> removal{{"match", true, "ash", {"ke_lit", "sy_candle"}}};

  m.RemoveItem(removal, true);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"match", 1}));
  m.AddKeyEventInSaveData("ke_lit", true, true);
  m.RemoveItem(removal, true);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"match", 1})) << "every listed event must be executed";

  // With the second event recorded the same removal goes through: the match falls from 1 to 0, and
  // the ash is appended behind it with count 1.
  m.AddSystemEventInSaveData("sy_candle", true, true);
  m.RemoveItem(removal, true);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"match", 0}, SaveItem{"ash", 1}));
}

TEST(RemoveItemTest, ExchangeGivesTheNewItemWithoutASaveOfItsOwn) {
  StageFixture stage;
  stage.AddRoom("r01");
  ItemInfo& gem = stage.AddItemModel("gem", {"gema"});
  platform::GameObject& sparkle = stage.AddObject("Sparkle", false);
  platform::GameObject& states = stage.AddObject("GemStates");
  TargetObject show;
  show.target.Set(&sparkle);
  show.isEnabled = true;
  states.AddComponent<ObjectStateManager>()._targetObjects.push_back(show);
  gem.refreshObjectStateManager.Set(&states);
  stage.Begin("r01");
  // Hidden again after Begin, so that the object can be visible later only through the refresh
  // that the exchange makes for the gem.
  sparkle.SetActive(false);
  StageManager& m = stage.Manager();
  stage.GiveItem("rock", 2);
  const std::vector<kestrova::RemoveItem> crack{{"rock", true, "gem", {}}};

  // With the save flag off, one rock becomes one gem in memory only: SaveItemList shows rock 1 and
  // gem 1, while the stored list still has the two rocks from GiveItem.
  m.RemoveItem(crack, false);
  EXPECT_THAT(m.SaveItemList(), ElementsAre(SaveItem{"rock", 1}, SaveItem{"gem", 1}));
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"rock", 2})) << "the exchange itself saves nothing";
  EXPECT_TRUE(sparkle.ActiveSelf()) << "the received item's states are refreshed";

  // The save requested here comes after the exchange, so the stored list holds both new counts:
  // rock down from 1 to 0 and gem up from 1 to 2.
  m.RemoveItem(crack, true);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"rock", 0}, SaveItem{"gem", 2}));
}

TEST(RemoveItemTest, RemovalWithoutExchangeOrWithAnEmptyExchangeIdGivesNothing) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  stage.GiveItem("rock", 3);
  // Both entries of one call are carried out, so three rocks become one. The first entry names a
  // gem but has the exchange switched off, the second has it switched on but names no item;
  // neither leaves a new record in the list.
  m.RemoveItem(std::vector<kestrova::RemoveItem>{{"rock", false, "gem", {}}, {"rock", true, "", {}}}, true);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"rock", 1}));
}

// One row for CheckRequiredItemAndRemove. The inventory is the same for each row; only the
// required list and the state of the ke_turned event differ.
struct RequiredCase {
  const char* name;
  std::vector<RequiredItem> required;
  // Records ke_turned before the check. It matters only to rows that name this event in their
  // list.
  bool keyEventDone;
  // The expected return value, and with it whether the key count drops from 2 to 1.
  bool used;
};

class RequiredItemUseTest : public ::testing::TestWithParam<RequiredCase> {};

TEST_P(RequiredItemUseTest, UsesTheSelectedItemWhenTheEventSaysSo) {
  const RequiredCase& c = GetParam();
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  // Two keys, so that using one does not clear the selection. The coin is owned but not selected,
  // so the OtherItem row fails because of the selection and not because the coin is missing.
  stage.GiveItem("key", 2);
  stage.GiveItem("coin");
  stage.SelectItem("key");
  if (c.keyEventDone) m.AddKeyEventInSaveData("ke_turned", true, true);

  TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_lock");
  entry.useRequiredItem = true;
  entry.requiredItemList = c.required;
  // True means that an item was taken, not merely that one matched: SelectedButKept names the
  // selected key but does not use it up, and false is expected.
  EXPECT_EQ(m.CheckRequiredItemAndRemove(entry), c.used);
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"key", c.used ? 1 : 2}, SaveItem{"coin", 1}));
  EXPECT_EQ(m.GetSelectedItemId(), "key") << "one key is left, so it stays selected";
}

// LaterEntryMatches shows that the search goes past an entry that does not fit: the coin is not
// selected, the key behind it is, so one key is used and 2 becomes 1. PendingEvent and
// ExecutedEvent share one required list and differ only in whether ke_turned was recorded.
INSTANTIATE_TEST_SUITE_P(
    Entries, RequiredItemUseTest,
    ::testing::Values(RequiredCase{"SelectedAndUsedUp", {{"key", true, {}}}, false, true},
                      RequiredCase{"SelectedButKept", {{"key", false, {}}}, false, false},
                      RequiredCase{"OtherItem", {{"coin", true, {}}}, false, false},
                      RequiredCase{"EmptyIdNeverMatches", {{"", true, {}}}, false, false},
                      RequiredCase{"LaterEntryMatches", {{"coin", true, {}}, {"key", true, {}}}, false, true},
                      RequiredCase{"PendingEvent", {{"key", true, {"ke_turned"}}}, false, false},
                      RequiredCase{"ExecutedEvent", {{"key", true, {"ke_turned"}}}, true, true}),
    CaseName<RequiredCase>);

// ---- placing and taking back ----

TEST(SetOrGetItemTest, PlaceTakeBackPlaceTogglesTheKeyEventAndShowsTheMessageOnce) {
  StageFixture stage;
  SoundProbe sound(stage);
  stage.AddRoom("r01");
  stage.AddItemModel("flower", {"flowera"});
  platform::GameObject& placed = stage.AddObject("VaseFlower", false);
  stage.AddMessage("m_vase", {"花を挿した"}, {"You put the flower in the vase."});
  stage.Begin("r01");
  sound.Clear();
  StageManager& m = stage.Manager();
  stage.GiveItem("flower");

  TouchEventItem vase = MakeEntry(TouchEventType::SET_OR_GET_ITEM, "ke_vase");
  vase.eventItemId = "flower";
  vase.eventItemObject.Set(&placed);
  vase.useRequiredItem = true;
  vase.requiredItemList.push_back(RequiredItem{"flower", true, {}});
  vase.useCustomSound = true;
  vase.customSoundId = "vase_put1";
  vase.usePostEventMessage = true;
  vase.postEventMessageId = "m_vase";

  // Place, as the dispatch does: the action, then the list view.
  stage.SelectItem("flower");
  // The object is hidden and the flower selected, so this call places it: the flower goes from 1
  // to 0, the object is switched on and ke_vase is recorded.
  m.SetOrGetItem(vase);
  m.RefreshItemListView();
  EXPECT_TRUE(placed.ActiveSelf());
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"flower", 0}));
  EXPECT_TRUE(m.IsExecutedEvent("ke_vase"));
  EXPECT_EQ(m.CurrentMessageId(), "m_vase");
  // Closes the message so that CurrentMessageId is empty again. The later checks for an empty id
  // then prove that no new message was opened.
  m.HideMessage();

  // Take back: no selection needed, the item returns and its popup opens.
  m.SetOrGetItem(vase);
  // The object is now visible, so the same entry ran the other way and gave the flower back, 0 to
  // 1.
  m.RefreshItemListView();
  EXPECT_FALSE(placed.ActiveSelf());
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"flower", 1}));
  EXPECT_FALSE(m.IsExecutedEvent("ke_vase"));
  EXPECT_EQ(m.GetPopupItemId(), "flower");
  EXPECT_EQ(m.CurrentMessageId(), "");
  m.HideItemCamera();

  stage.SelectItem("flower");
  m.SetOrGetItem(vase);
  EXPECT_TRUE(placed.ActiveSelf());
  EXPECT_TRUE(m.IsExecutedEvent("ke_vase"));
  EXPECT_EQ(m.CurrentMessageId(), "") << "the post-event message comes only the first time";
  // Two clips for selecting and placing, one for taking back, then two for selecting and placing
  // again. The custom sound belongs to placing only; taking back plays the pickup sound, and
  // HideItemCamera in between adds nothing.
  EXPECT_THAT(sound.Played(), ElementsAre("button_switch14", "vase_put1", "item_get1", "button_switch14", "vase_put1"));
  // The event was set, withdrawn and set again, yet there is one record: a toggle changes the
  // existing entry instead of adding another.
  EXPECT_THAT(stage.Saved<std::vector<SaveKeyEvent>>("keyevents"),
              ::testing::Optional(ElementsAre(SaveKeyEvent{"ke_vase", true})));
}

TEST(SetOrGetItemTest, TakingBackRemovesTheAutoRemoveItems) {
  StageFixture stage;
  stage.AddRoom("r01");
  // The object starts visible although ke_slot was never recorded, and the call still takes it
  // back. The direction follows the object, not the key event.
  platform::GameObject& placed = stage.AddObject("Battery", true);
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  stage.GiveItem("charger");

  TouchEventItem slot = MakeEntry(TouchEventType::SET_OR_GET_ITEM, "ke_slot");
  slot.eventItemId = "battery";
  slot.eventItemObject.Set(&placed);
  slot.useAutoRemoveItem = true;
  // The exchange is off, so the charger is simply taken, 1 to 0, and the only item received is the
  // battery, which gets a new record at the end.
  slot.autoRemoveItemIdList.push_back(kestrova::RemoveItem{"charger", false, "", {}});
  m.SetOrGetItem(slot);
  EXPECT_FALSE(placed.ActiveSelf());
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"charger", 0}, SaveItem{"battery", 1}));
}

TEST(SetOrGetItemTest, NothingWithoutAnItemIdOrAnObject) {
  StageFixture stage;
  stage.AddRoom("r01");
  platform::GameObject& placed = stage.AddObject("Vase", false);
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  // Each of the two entries lacks one of the needed parts and has the other, so both conditions
  // are tested on their own. Neither call may record its key event.
  TouchEventItem noId = MakeEntry(TouchEventType::SET_OR_GET_ITEM, "ke_a");
  noId.eventItemObject.Set(&placed);
  TouchEventItem noObject = MakeEntry(TouchEventType::SET_OR_GET_ITEM, "ke_b");
  noObject.eventItemId = "flower";
  m.SetOrGetItem(noId);
  m.SetOrGetItem(noObject);
  EXPECT_FALSE(placed.ActiveSelf());
  EXPECT_FALSE(m.IsExecutedEvent("ke_a"));
  EXPECT_FALSE(m.IsExecutedEvent("ke_b"));
}

// ---- selection and the popup ----

TEST(SelectionTest, FirstTapSelectsSecondOpensThirdCloses) {
  StageFixture stage;
  SoundProbe sound(stage);
  stage.AddRoom("r01");
  ItemInfo& key = stage.AddItemModel("key", {"keya"});
  stage.Begin("r01");
  sound.Clear();
  StageManager& m = stage.Manager();
  stage.GiveItem("key");

  TapCell(stage, "key");
  EXPECT_EQ(m.GetSelectedItemId(), "key");
  EXPECT_TRUE(OverShown(stage, "key"));
  EXPECT_FALSE(m.IsAvailableItemCamera()) << "the first tap only selects";

  TapCell(stage, "key");
  EXPECT_TRUE(m.IsAvailableItemCamera());
  EXPECT_EQ(m.GetPopupItemId(), "key");
  EXPECT_TRUE(key.GetGameObject().ActiveSelf());
  // While the popup is open the events of the room and the move buttons are off, so that touches
  // meant for the item do not act on the room. Closing has to switch both back on, as checked
  // after the third tap.
  EXPECT_FALSE(stage.RoomEventsCanvas().IsEnabled());
  EXPECT_FALSE(stage.MoveButtons().ActiveSelf());

  TapCell(stage, "key");
  EXPECT_FALSE(m.IsAvailableItemCamera());
  EXPECT_EQ(m.GetPopupItemId(), std::nullopt);
  EXPECT_FALSE(key.GetGameObject().ActiveSelf());
  EXPECT_TRUE(stage.RoomEventsCanvas().IsEnabled());
  EXPECT_TRUE(stage.MoveButtons().ActiveSelf());
  EXPECT_EQ(m.GetSelectedItemId(), "key") << "the selection survives closing the popup";
  EXPECT_TRUE(OverShown(stage, "key"));
  // The taps for selecting, opening and closing each play one button sound. GiveItem comes after
  // Clear and adds none.
  EXPECT_THAT(sound.Played(), ElementsAre("button_switch14", "button_switch14", "button_switch14"));
}

TEST(SelectionTest, AnotherCellWhileThePopupIsOpenOnlyMovesTheHighlightUntilTappedAgain) {
  StageFixture stage;
  stage.AddRoom("r01");
  ItemInfo& key = stage.AddItemModel("key", {"keya"});
  ItemInfo& gem = stage.AddItemModel("gem", {"gema"});
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  stage.GiveItem("key");
  stage.GiveItem("gem");
  TapCell(stage, "key");
  TapCell(stage, "key");
  ASSERT_EQ(m.GetPopupItemId(), "key");

  // The selected item and the item in the popup are separate states. This tap moves only the first
  // from key to gem, so for a while the two differ.
  TapCell(stage, "gem");
  EXPECT_EQ(m.GetSelectedItemId(), "gem");
  EXPECT_TRUE(OverShown(stage, "gem"));
  EXPECT_FALSE(OverShown(stage, "key"));
  EXPECT_EQ(m.GetPopupItemId(), "key") << "the popup is not changed by the first tap";
  EXPECT_TRUE(key.GetGameObject().ActiveSelf());

  // Now that gem is selected, a second tap switches the open popup over to it without closing it
  // in between. The model and event group of the key must go off in the same step.
  TapCell(stage, "gem");
  EXPECT_TRUE(m.IsAvailableItemCamera());
  EXPECT_EQ(m.GetPopupItemId(), "gem");
  EXPECT_TRUE(gem.GetGameObject().ActiveSelf());
  EXPECT_FALSE(key.GetGameObject().ActiveSelf());
  EXPECT_TRUE(EventGroupOf(stage, "gema").ActiveSelf());
  EXPECT_FALSE(EventGroupOf(stage, "keya").ActiveSelf());
}

TEST(SelectionTest, CellsIgnoreTapsWhileTouchIsOff) {
  StageFixture stage;
  SoundProbe sound(stage);
  // The cells take over the look of this template, so its highlight has to be off before GiveItem
  // makes the cell of the key. A highlight seen later could then come only from the tap.
  stage.Manager()._itemBox->GetComponent<ListItemButton>()->overImage->SetEnabled(false);  // authored unselected
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  stage.GiveItem("key");
  sound.Clear();
  m.SetAvailableTouch(false);
  TapCell(stage, "key");
  EXPECT_EQ(m.GetSelectedItemId(), std::nullopt);
  EXPECT_FALSE(OverShown(stage, "key"));
  EXPECT_THAT(sound.Played(), IsEmpty());
}

TEST(SelectionTest, CellRunsItsCallbackBeforeTheStageSeesTheTap) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  stage.GiveItem("key");
  ListItemButton* cell = m.FindListItemButton("key");
  ASSERT_NE(cell, nullptr);
  std::vector<std::optional<std::string>> seen;
  // Notes the selected id at the moment the callback runs. It is still unset then, although the
  // same click ends with the key selected, and that proves the order.
  cell->onClickCallback = [&] { seen.push_back(m.GetSelectedItemId()); };
  cell->OnClick();
  EXPECT_THAT(seen, ElementsAre(std::nullopt));
  EXPECT_EQ(m.GetSelectedItemId(), "key");
  EXPECT_TRUE(cell->IsSelectedItem());
  // Resets the selected mark of this cell together with its highlight.
  cell->CancelSelectedItem();
  EXPECT_FALSE(cell->IsSelectedItem());
  EXPECT_FALSE(cell->overImage->IsEnabled());
}

// ---- the selection and the areas that need an item ----

// Lays the item's cell out as slot `slot` of a strip along the bottom edge,
// with a picture that catches the pointer, so that taps reach it through the
// engine's pointer queue as a finger's do.
platform::GameObject& LayOutCell(StageFixture& stage, const std::string& itemId, int slot) {
  // A fatal assertion cannot be used in a function that returns a value, so this check only
  // reports. The item must have been given before, because the cell is dereferenced on the next
  // line.
  ListItemButton* cell = stage.Manager().FindListItemButton(itemId);
  EXPECT_NE(cell, nullptr) << "no cell for " << itemId;
  platform::GameObject& object = cell->GetGameObject();
  platform::RectTransform& rect = *object.GetComponent<platform::RectTransform>();
  rect.SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
  rect.SetSizeDelta(glm::vec2(80.0f));
  // Slot 0 lies at x 40 and slot 1 at x 120. The distance equals the cell width of 80, so
  // neighbouring cells touch but do not overlap, and a tap in the middle of one cannot hit the
  // other.
  rect.SetAnchoredPosition(glm::vec2(40.0f + 80.0f * static_cast<float>(slot), 40.0f));
  object.AddComponent<platform::Image>();
  return object;
}

// A press and release in the middle of the object, through the pointer queue.
void TapOnScreen(StageFixture& stage, const platform::GameObject& object) {
  // TapObject only queues the press and the release; the Step after it makes the engine deliver
  // them. Callers can therefore check the result right after this helper returns.
  ASSERT_TRUE(stage.Engine().Input().TapObject(object)) << object.Name() << " has no place on the screen";
  stage.Step();
}

// Builds a one-time key event that needs the given item selected and takes one of it. An area with
// this as its only entry appears and disappears with the selection, which the tests below rely on.
TouchEventItem UsesUp(const std::string& itemId, const std::string& keyEventId) {
  TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, keyEventId);
  entry.isOnetimeEvent = true;
  entry.useRequiredItem = true;
  entry.requiredItemList.push_back(RequiredItem{itemId, true, {}});
  return entry;
}

TEST(SelectionAreasTest, SelectingTheItemShowsItsAreaWhereThePlayerStandsAndItWorksThere) {
  StageFixture stage;
  stage.AddRoom("r01");
  TouchEvent& keyhole = stage.AddTouchArea("r01", "Keyhole", {UsesUp("key", "ke_unlocked")});
  // The upper half of the screen, clear of the inventory.
  keyhole.GetComponent<platform::RectTransform>()->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(1.0f));
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  stage.GiveItem("key");
  stage.GiveItem("coin");
  // The cells exist only after GiveItem, so they can be laid out only at this point and not with
  // the rest of the scene before Begin.
  platform::GameObject& key = LayOutCell(stage, "key", 0);
  platform::GameObject& coin = LayOutCell(stage, "coin", 1);
  platform::GameObject& area = keyhole.GetGameObject();
  ASSERT_FALSE(area.ActiveSelf()) << "no key selected on arrival";

  TapOnScreen(stage, key);
  EXPECT_EQ(m.GetSelectedItemId(), "key");
  EXPECT_TRUE(area.ActiveSelf()) << "shown at once, without leaving the room";
  EXPECT_EQ(m.GetCurrentRoomId(), "r01");
  EXPECT_EQ(m.GetLastRoomId(), std::nullopt);

  TapOnScreen(stage, coin);
  EXPECT_EQ(m.GetSelectedItemId(), "coin");
  EXPECT_FALSE(area.ActiveSelf()) << "another item selected hides it again";

  TapOnScreen(stage, key);
  ASSERT_TRUE(area.ActiveSelf());
  // The tap runs the whole chain: the entry takes the selected key, 1 to 0, its cell and the
  // selection go, and the area loses the item it needs and hides itself. The key event stays
  // recorded.
  TapOnScreen(stage, area);
  EXPECT_TRUE(m.IsExecutedEvent("ke_unlocked"));
  EXPECT_THAT(SavedItems(stage), ElementsAre(SaveItem{"key", 0}, SaveItem{"coin", 1}));
  EXPECT_EQ(m.GetSelectedItemId(), std::nullopt);
  EXPECT_EQ(m.FindListItemButton("key"), nullptr);
  EXPECT_FALSE(area.ActiveSelf()) << "the key is used up";
}

TEST(SelectionAreasTest, SelectingAnItemWhileAnotherIsInspectedShowsThePopupsAreaThatNeedsIt) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddItemModel("box", {"boxa"});
  // The area belongs to the first state of the box but needs the gem, so the box has to be in the
  // popup while the gem is selected.
  TouchEvent& hollow = stage.AddItemTouchArea("boxa", "Hollow", {UsesUp("gem", "ke_gem_set")});
  hollow.GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 5.0f));
  // The popup picture, above the inventory: its ray caster carries a tap on
  // it through the item camera into the item stage.
  platform::GameObject& picture = stage.Engine().Find("Canvas")->AddChild("Popup");
  platform::RectTransform& pictureRect = picture.AddComponent<platform::RectTransform>();
  pictureRect.SetSizeDelta(glm::vec2(320.0f));
  pictureRect.SetAnchoredPosition(glm::vec2(0.0f, 60.0f));
  platform::Image& pictureImage = picture.AddComponent<platform::Image>();
  RenderTextureRaycaster& raycaster = picture.AddComponent<RenderTextureRaycaster>();
  // The caster needs all three links: the camera that looks at the item, the image that shows its
  // view, and the rectangle that places a touch within that image.
  raycaster.renderItemCamera.Set(&stage.ItemCamera());
  raycaster.renderTextureImage.Set(&pictureImage);
  raycaster.renderTextureImageRect.Set(&pictureRect);
  // The picture is a square of 320 by 320, so the camera gets the matching aspect ratio of 1. A
  // point on the picture then corresponds to the same relative point in the camera view.
  stage.ItemCamera().aspect = 1.0f;
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  stage.GiveItem("box");
  stage.GiveItem("gem");
  platform::GameObject& box = LayOutCell(stage, "box", 0);
  platform::GameObject& gem = LayOutCell(stage, "gem", 1);
  platform::GameObject& area = hollow.GetGameObject();

  TapOnScreen(stage, box);
  TapOnScreen(stage, box);
  ASSERT_EQ(m.GetPopupItemId(), "box");
  EXPECT_FALSE(area.ActiveSelf()) << "the box itself is selected";

  TapOnScreen(stage, gem);
  EXPECT_EQ(m.GetSelectedItemId(), "gem");
  EXPECT_EQ(m.GetPopupItemId(), "box") << "the popup stays on the box";
  EXPECT_TRUE(area.ActiveSelf());

  // Box is in the popup but not selected at this moment, so the tap only selects it again. A tap
  // closes the popup only when its cell is both selected and the one on show.
  TapOnScreen(stage, box);
  EXPECT_EQ(m.GetPopupItemId(), "box");
  EXPECT_FALSE(area.ActiveSelf()) << "the gem no longer selected";

  TapOnScreen(stage, gem);
  ASSERT_TRUE(area.ActiveSelf());
  // The middle of the picture leads to the area on the box, whose entry uses up the selected gem.
  // Only the selection and the area go, because the popup belongs to the box, which is still
  // owned.
  TapOnScreen(stage, picture);
  EXPECT_TRUE(m.IsExecutedEvent("ke_gem_set"));
  EXPECT_EQ(m.GetSelectedItemId(), std::nullopt);
  EXPECT_TRUE(m.IsAvailableItemCamera()) << "the popup stays open";
  EXPECT_FALSE(area.ActiveSelf()) << "the gem is used up";
}

TEST(PopupTest, OpeningSwitchesModelsGroupsLightAndCanvases) {
  StageFixture stage;
  stage.AddRoom("r01");
  ItemInfo& key = stage.AddItemModel("key", {"keya"});
  key.itemLightIntensity = 0.8f;
  ItemInfo& gem = stage.AddItemModel("gem", {"gema"});
  // Left on deliberately: opening the key has to switch off other models, and a gem that was
  // already hidden would not show this.
  gem.GetGameObject().SetActive(true);
  // The lamp hangs beside the models under the same parent, where the search for models to hide
  // could catch it. Its object must stay active throughout; only the light component is switched
  // on and off.
  platform::GameObject& lamp = key.GetGameObject().Parent()->AddChild("Lamp");
  platform::Light& light = lamp.AddComponent<platform::Light>();
  light.SetEnabled(false);
  platform::GameObject& popup = stage.Engine().CreateObject("Popup");
  platform::Canvas& popupCanvas = popup.AddComponent<platform::Canvas>();
  popupCanvas.SetEnabled(false);
  platform::Canvas& background = popup.AddChild("Background").AddComponent<platform::Canvas>();
  background.SetEnabled(false);
  StageManager& m = stage.Manager();
  m._itemLight.Set(&light);
  m._itemPopupCanvas.Set(&popupCanvas);
  m._itemPopupBackgroundCanvas.Set(&background);
  stage.Begin("r01");

  m.ShowItemCamera("key");
  EXPECT_TRUE(key.GetGameObject().ActiveSelf());
  EXPECT_FALSE(gem.GetGameObject().ActiveSelf());
  EXPECT_TRUE(lamp.ActiveSelf()) << "the item light is not an item";
  EXPECT_TRUE(light.IsEnabled());
  // The brightness comes from the ItemInfo of the opened item, so each item can have its own.
  EXPECT_EQ(light.intensity, 0.8f);
  EXPECT_TRUE(stage.ItemCamera().IsEnabled());
  EXPECT_TRUE(popupCanvas.IsEnabled());
  EXPECT_TRUE(background.IsEnabled());
  EXPECT_TRUE(m.IsActiveItemPopup());
  EXPECT_TRUE(stage.Manager()._itemEventsCanvas->IsEnabled());

  m.HideItemCamera();
  EXPECT_FALSE(key.GetGameObject().ActiveSelf());
  EXPECT_FALSE(light.IsEnabled());
  EXPECT_FALSE(stage.ItemCamera().IsEnabled());
  EXPECT_FALSE(popupCanvas.IsEnabled());
  EXPECT_FALSE(background.IsEnabled());
  EXPECT_FALSE(stage.Manager()._itemEventsCanvas->IsEnabled());
  EXPECT_FALSE(m.IsActiveItemPopup());
  EXPECT_TRUE(lamp.ActiveSelf());
}

TEST(PopupTest, AnItemWithoutAModelOpensEmpty) {
  StageFixture stage;
  stage.AddRoom("r01");
  ItemInfo& key = stage.AddItemModel("key", {"keya"});
  key.itemNameEN = "Old key";
  platform::Text& name = stage.Engine().CreateObject("PopupName").AddComponent<platform::Text>();
  stage.Manager()._itemPopupName.Set(&name);
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  // The key is opened first so that its model, state and name are on show. Opening the note then
  // has something to hide and to clear, and the name that is left over can be recognised.
  m.ShowItemCamera("key");
  m.ShowItemCamera("note");
  EXPECT_TRUE(m.IsAvailableItemCamera());
  EXPECT_EQ(m.GetPopupItemId(), "note");
  EXPECT_FALSE(key.GetGameObject().ActiveSelf());
  EXPECT_EQ(m.GetCurrentItemStateId(), std::nullopt);
  EXPECT_EQ(name.text, "Old key") << "the name is not changed";
}

struct PopupNameCase {
  const char* name;
  // Without a value no settings record is saved at all, which tests the default language.
  std::optional<LanguageValue> language;
  const char* expected;
};

class PopupNameTest : public ::testing::TestWithParam<PopupNameCase> {};

TEST_P(PopupNameTest, NameFollowsTheLanguage) {
  const PopupNameCase& c = GetParam();
  StageFixture stage;
  // Saved before Begin, so the setting is already stored when the stage starts.
  if (c.language) {
    SaveConfig config;
    config.configLanguage = *c.language;
    SaveConfigRecord(stage.Saves(), config);
  }
  stage.AddRoom("r01");
  ItemInfo& key = stage.AddItemModel("key", {"keya"});
  key.itemNameJP = "古い鍵";
  key.itemNameEN = "Old key";
  platform::Text& name = stage.Engine().CreateObject("PopupName").AddComponent<platform::Text>();
  stage.Manager()._itemPopupName.Set(&name);
  stage.Begin("r01");
  stage.Manager().ShowItemCamera("key");
  EXPECT_EQ(name.text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, PopupNameTest,
                         ::testing::Values(PopupNameCase{"NoSettingsMeansEnglish", std::nullopt, "Old key"},
                                           PopupNameCase{"English", LanguageValue::EN, "Old key"},
                                           PopupNameCase{"Japanese", LanguageValue::JP, "古い鍵"}),
                         CaseName<PopupNameCase>);

TEST(PopupTest, CloseButtonWorksOnlyWithTouchOn) {
  StageFixture stage;
  SoundProbe sound(stage);
  stage.AddRoom("r01");
  stage.AddItemModel("key", {"keya"});
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  // Opens the popup directly, although the key was never added to the inventory. The sounds are
  // cleared after this, so only the two button clicks count.
  m.ShowItemCamera("key");
  sound.Clear();

  // The first click falls while touch is off and must neither close the popup nor make a sound.
  // The second, with touch on, accounts for the single clip in the list.
  m.SetAvailableTouch(false);
  m.ButtonClickForHideItemPopup();
  EXPECT_TRUE(m.IsAvailableItemCamera());
  m.SetAvailableTouch(true);
  m.ButtonClickForHideItemPopup();
  EXPECT_FALSE(m.IsAvailableItemCamera());
  EXPECT_THAT(sound.Played(), ElementsAre("button_switch14"));
}

// ---- item states ----

TEST(ItemStateTest, FirstOpenShowsTheFirstStateAndAChangedStateSurvivesReopening) {
  StageFixture stage;
  stage.AddRoom("r01");
  ItemInfo& box = stage.AddItemModel("box", {"boxa", "boxb"});
  // The pose list follows the order of the ids given to AddItemModel, so index 0 is boxa and index
  // 1 is boxb.
  box.itemStateIDAndTransformList[0].itemPosition = glm::vec3(0.0f, 0.0f, 1.0f);
  box.itemStateIDAndTransformList[1] =
      ItemIDAndTransform{"boxb", glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, 180.0f, 0.0f), glm::vec3(2.0f)};
  // For a state change the event id of the entry is the state to switch to, not the name of an
  // event to record.
  TouchEvent& lid = stage.AddItemTouchArea("boxa", "Lid", {MakeEntry(TouchEventType::ITEM_CHANGE_STATE, "boxb")});
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  platform::Transform& model = box.GetGameObject().GetTransform();

  m.ShowItemCamera("box");
  EXPECT_EQ(m.GetCurrentItemStateId(), "boxa");
  EXPECT_EQ(box.itemCurrentStateID, "boxa");
  EXPECT_TRUE(stage.ItemStateGroup("boxa").ActiveSelf());
  EXPECT_FALSE(stage.ItemStateGroup("boxb").ActiveSelf());
  EXPECT_EQ(model.LocalPosition(), glm::vec3(0.0f, 0.0f, 1.0f));

  m.TouchEventProcess(lid.EventItemList[0], lid);
  EXPECT_EQ(m.GetCurrentItemStateId(), "boxb");
  EXPECT_TRUE(stage.ItemStateGroup("boxb").ActiveSelf());
  EXPECT_FALSE(stage.ItemStateGroup("boxa").ActiveSelf());

  // Closing does not reset the item, so the second opening starts with boxb and not with the first
  // state again. The model also has to take over the pose of boxb: position, rotation and scale.
  m.HideItemCamera();
  m.ShowItemCamera("box");
  EXPECT_EQ(m.GetCurrentItemStateId(), "boxb");
  EXPECT_TRUE(stage.ItemStateGroup("boxb").ActiveSelf());
  EXPECT_EQ(model.LocalPosition(), glm::vec3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(model.LocalEulerAngles(), glm::vec3(0.0f, 180.0f, 0.0f));
  EXPECT_EQ(model.LocalScale(), glm::vec3(2.0f));
}

TEST(ItemStateTest, StateWithoutAPoseLeavesTheStateCleared) {
  StageFixture stage;
  stage.AddRoom("r01");
  ItemInfo& box = stage.AddItemModel("box", {"boxa"});
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  m.ShowItemCamera("box");
  ASSERT_EQ(m.GetCurrentItemStateId(), "boxa");

  // No pose in the list of the box carries this id. The state is cleared and not left at boxa, so
  // GetCurrentItemStateId can be empty while the popup is open.
  m.RefreshItemState("boxz", false);
  EXPECT_EQ(m.GetCurrentItemStateId(), std::nullopt);
  // Although boxa has a pose, the flag for a gimmick on the item keeps the state cleared and turns
  // on the gimmick canvas instead. The ItemInfo still remembers boxa, so the item and the stage
  // differ here.
  m.RefreshItemState("boxa", true);
  EXPECT_EQ(m.GetCurrentItemStateId(), std::nullopt) << "a gimmick on the item leaves the state cleared";
  EXPECT_TRUE(stage.GimmickCanvas().IsEnabled());
  EXPECT_EQ(box.itemCurrentStateID, "boxa");
}

TEST(ItemStateTest, StateAreasAreReevaluatedWhenTheStateShows) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddItemModel("box", {"boxa"});
  // The condition asks for ke_oiled to have been executed, so the area is off at the first
  // opening.
  TouchEvent& hinge = stage.AddItemTouchArea(
      "boxa", "Hinge", {WithCondition(MakeEntry(TouchEventType::KEY_EVENT, "ke_hinge"), "ke_oiled", true)});
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  m.ShowItemCamera("box");
  EXPECT_FALSE(hinge.GetGameObject().ActiveSelf());
  m.HideItemCamera();
  // Recorded while the popup is closed, so it is the reopening that evaluates the condition again
  // and brings the area up.
  m.AddKeyEventInSaveData("ke_oiled", true, true);
  m.ShowItemCamera("box");
  EXPECT_TRUE(hinge.GetGameObject().ActiveSelf());
}

TEST(ItemStateTest, ClosingWithAnItemGimmickOpenReturnsToTheGimmicksState) {
  StageFixture stage;
  stage.AddRoom("r01");
  ItemInfo& box = stage.AddItemModel("box", {"boxa", "boxdial"});
  GimmickStub& dial = stage.AddGimmick("Dial");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  m.ShowItemCamera("box");
  TouchEventItem open = MakeEntry(TouchEventType::GIMMICK, "boxdial");
  // For a gimmick on an item this list names the item state to go back to, not a room.
  open.eventRoomIdList = {"boxa"};
  // Opening the gimmick takes three calls: the event groups are switched to boxdial, the state is
  // refreshed as a gimmick, which leaves the current state cleared, and then the gimmick itself
  // opens. The last argument marks it as belonging to an item, which IsItemGimmickOpen confirms.
  m.RefreshItemEvents("boxdial");
  m.RefreshItemState("boxdial", true);
  m.Gimmick(open, &dial.GetGameObject(), true);
  ASSERT_TRUE(m.IsItemGimmickOpen());

  // One call has to close both layers. The gimmick goes first back to boxa, so the current state
  // and the groups read boxa afterwards, although the model itself is hidden with the popup.
  m.HideItemCamera();
  EXPECT_FALSE(m.IsGimmickOpen());
  EXPECT_FALSE(stage.GimmickCanvas().IsEnabled());
  EXPECT_EQ(m.GetCurrentItemStateId(), "boxa");
  EXPECT_TRUE(stage.ItemStateGroup("boxa").ActiveSelf());
  EXPECT_FALSE(stage.ItemStateGroup("boxdial").ActiveSelf());
  EXPECT_FALSE(box.GetGameObject().ActiveSelf());
}

// ---- icons ----

TEST(ItemIconTest, IconComesFromTheStagePackageElseTheTemplateIconStays) {
  StageFixture stage;
  platform::Texture texture;
  texture.width = 2;
  texture.height = 3;
  // Four bytes for each pixel: 2 times 3 times 4 makes 24 bytes. Width and height differ on
  // purpose, so that a swap of the two would show in the rectangle checked below.
  texture.pixels.assign(2 * 3 * 4, 200);
  const std::filesystem::path folder = stage.Engine().ContentFolder() / "packages" / "Android";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(platform::WriteAssetPackage(folder / "ab_series01_stage01",
                                          {{"icons/key.png", platform::EncodePng(texture)},
                                           {"notes/gem.txt", "not a picture"}}));
  // Called once the package has been written and before the stage begins, so that the icons are
  // available when GiveItem makes the cells.
  InitializeAssetBundleManager(stage.Engine());
  ListItemButton& templateCell = *stage.Manager()._itemBox->GetComponent<ListItemButton>();
  templateCell.itemImage->sprite = "template_icon";
  // Turned off on the template, so that an enabled image on the two cells shows that the cell
  // switches it on itself, with or without an icon of its own.
  templateCell.itemImage->SetEnabled(false);
  stage.AddRoom("r01");
  stage.Begin("r01");

  stage.GiveItem("key");
  stage.GiveItem("gem");
  const ListItemButton* key = stage.Manager().FindListItemButton("key");
  const ListItemButton* gem = stage.Manager().FindListItemButton("gem");
  ASSERT_NE(key, nullptr);
  ASSERT_NE(gem, nullptr);

  ASSERT_NE(key->GetSprite(), nullptr);
  // The sprite is found by the item id alone: icons/key.png answers to key, without folder and
  // extension.
  EXPECT_EQ(key->GetSprite()->name, "key");
  ASSERT_NE(key->GetSprite()->texture, nullptr);
  EXPECT_EQ(key->GetSprite()->texture->width, 2);
  EXPECT_EQ(key->GetSprite()->rect, (platform::UiRect{0.0f, 0.0f, 2.0f, 3.0f}));
  EXPECT_EQ(key->GetSprite()->pivot, glm::vec2(0.0f)) << "pivot at the lower-left corner";
  EXPECT_EQ(key->GetItemImage()->sprite, "key");
  EXPECT_TRUE(key->GetItemImage()->IsEnabled());

  // The package does hold an asset whose plain name is gem, so the lookup must also look at the
  // kind of asset and not just at the name.
  EXPECT_EQ(gem->GetSprite(), nullptr) << "a text asset is no icon";
  EXPECT_EQ(gem->GetItemImage()->sprite, "template_icon");
  EXPECT_TRUE(gem->GetItemImage()->IsEnabled());
}

TEST(ItemIconTest, WithoutAPackageEveryCellKeepsTheTemplateIcon) {
  StageFixture stage;
  // Set before GiveItem, because the cell takes the icon from the template. No package is written
  // in this test, so there is no sprite to replace it.
  stage.Manager()._itemBox->GetComponent<ListItemButton>()->itemImage->sprite = "template_icon";
  stage.AddRoom("r01");
  stage.Begin("r01");
  stage.GiveItem("key");
  const ListItemButton* key = stage.Manager().FindListItemButton("key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetSprite(), nullptr);
  EXPECT_EQ(key->GetItemImage()->sprite, "template_icon");
  EXPECT_TRUE(key->GetItemImage()->IsEnabled());
}

}  // namespace
}  // namespace kestrova::test
