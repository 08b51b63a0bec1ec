/*
 * Feeds small hint tables, written as text, to ParseHintTable and checks both halves of the
 * result: the items read and the errors with their line and column. Line and Hint assemble the
 * tab-separated rows, and Describe flattens an item's polymorphic cells into short strings so that
 * whole lists compare at once. Later tests pass parsed items to ChooseCurrentHint, which learns of
 * executed events through a predicate, and to HintItems for lookups by id and problem texts.
 */
#include "aids/hint_items.h"

#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One line of the table from its nine columns.
std::string Line(const std::vector<std::string>& columns) {
  // Tabs go between columns, so nine columns give eight tabs and an empty column keeps its place.
  // The closing line feed is needed, since the parser leaves out a last line that has none.
  std::string line;
  for (std::size_t i = 0; i < columns.size(); ++i) line += (i ? "\t" : "") + columns[i];
  return line + "\n";
}

// The parameters stand in another order than the columns they fill. An empty English text falls
// back to the Japanese one, so a fault put into hintJP appears in two columns; the tests that
// count errors build the faulty row with Line instead.
std::string Hint(const std::string& id, const std::string& hintJP, const std::string& answerJP = "",
                 const std::string& first = "", const std::string& second = "", const std::string& hintEN = "",
                 const std::string& answerEN = "") {
  return Line({id, "title", "Title", hintJP, hintEN.empty() ? hintJP : hintEN, answerJP,
               answerEN.empty() ? answerJP : answerEN, first, second});
}

// The cells of a list as short strings: "T:text", "R:name#mark", "I:name".
std::vector<std::string> Describe(const HintDetailList& list) {
  // kind decides which derived type each cast assumes, so the two must agree. A kind without a
  // case would add nothing and show up as a list that is too short.
  std::vector<std::string> out;
  for (const auto& item : list) {
    switch (item->kind) {
      case HintDetailItem::Kind::Text:
        out.push_back("T:" + static_cast<const HintDetailText&>(*item).hintText);
        break;
      case HintDetailItem::Kind::Image: {
        const auto& room = static_cast<const HintDetailImage&>(*item);
        out.push_back("R:" + room.hintImageName + "#" + std::to_string(room.hintMarkImageIndex));
        break;
      }
      case HintDetailItem::Kind::ItemImage:
        out.push_back("I:" + static_cast<const HintDetailItemImage&>(*item).itemImageName);
        break;
    }
  }
  return out;
}

// Separators in the texts are a backslash and a letter, since a real tab or line feed would end
// the column or the line. The expected lists use the notation of Describe.
struct CellCase {
  const char* name;
  std::string hintText;  // the Japanese hint column
  std::string answerText;
  std::vector<std::string> hintCells;
  std::vector<std::string> answerCells;
};

class HintCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(HintCells, RowsCellsPicturesAndMarks) {
  const CellCase& c = GetParam();
  const HintTable table = ParseHintTable(Hint("h1", c.hintText, c.answerText, "ke01"));
  ASSERT_TRUE(table.errors.empty()) << table.errors.front().message;
  ASSERT_EQ(table.items.size(), 1u);
  EXPECT_EQ(Describe(table.items[0].hintDetailListJP), c.hintCells);
  EXPECT_EQ(Describe(table.items[0].answerDetailListJP), c.answerCells);
}

// Marks are matched row by row. In MarksInOrderLeftoverDropped 4 and 6 go to room01 and room02,
// and 8 finds no unmarked picture and is gone before room03 appears in the next row, so room03
// stays at 0. The gimmick check looks at the start of a name and behind its first eight
// characters: k01_roomgimmick_a has gimmick right after k01_room and is dropped from a hint, while
// k01_room_lamp has _lamp there and stays.
INSTANTIATE_TEST_SUITE_P(
    Table, HintCells,
    ::testing::Values(
        CellCase{"RowsAndCells", "Look\\nat\\tthe desk", "", {"T:Look", "T:at", "T:the\u00A0desk"}, {}},
        CellCase{"MarkInItsRow", "@room02\\t+3", "", {"R:room02#3"}, {}},
        // A later row's mark goes to the earliest room picture still unmarked.
        CellCase{"MarkHandedToEarlierRow", "@room01\\t@room02\\t+3\\n+5", "", {"R:room01#3", "R:room02#5"}, {}},
        CellCase{"MarksInOrderLeftoverDropped", "@room01\\t@room02\\t+4\\t+6\\t+8\\n@room03", "",
                 {"R:room01#4", "R:room02#6", "R:room03#0"}, {}},
        CellCase{"MarkBeforePictureWaits", "+2\\t@room01", "", {"R:room01#2"}, {}},
        CellCase{"MarksNeverGoToTheOtherText", "@room01", "+7\\t@room05", {"R:room01#0"}, {"R:room05#7"}},
        CellCase{"ItemPicture", "@brass_key\\tUse it", "", {"I:brass_key", "T:Use\u00A0it"}, {}},
        CellCase{"LoneAtIgnored", "@\\tText", "", {"T:Text"}, {}},
        // A gimmick picture is dropped from a hint but is a room picture in an answer.
        CellCase{"GimmickDroppedInHint", "@gimmick01\\tText", "@gimmick01\\t+2", {"T:Text"}, {"R:gimmick01#2"}},
        CellCase{"GimmickAfterEightCharactersDropped", "@k01_roomgimmick_a\\t@k01_room_lamp\\tText",
                 "@k01_roomgimmick_a", {"I:k01_room_lamp", "T:Text"}, {"I:k01_roomgimmick_a"}},
        CellCase{"EightCharactersOnlyIsAnItem", "@12345678\\tText", "", {"I:12345678", "T:Text"}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HintTable, ColumnsIdsAndFileOrder) {
  const std::string text = Hint("h1", "one", "ans", "ke01", "ke02\r") + Hint("h2", "two", "", "gimmick01");
  const HintTable table = ParseHintTable(text);
  ASSERT_TRUE(table.errors.empty());
  ASSERT_EQ(table.items.size(), 2u);
  EXPECT_EQ(table.items[0].hintId, "h1");
  EXPECT_EQ(table.items[0].hintPinpointId, "ke01");
  EXPECT_EQ(table.items[0].hintPinpointSecondId, "ke02");  // carriage return removed
  EXPECT_FALSE(table.items[0].isOnlyHint);
  EXPECT_EQ(table.items[1].hintId, "h2");
  EXPECT_TRUE(table.items[1].isOnlyHint);
}

TEST(HintTable, EnglishAndJapaneseListsAreSeparate) {
  const HintTable table = ParseHintTable(Hint("h1", "机", "鍵", "ke01", "", "The desk", "A key"));
  ASSERT_EQ(table.items.size(), 1u);
  EXPECT_THAT(Describe(table.items[0].hintDetailListJP), ElementsAre("T:机"));
  EXPECT_THAT(Describe(table.items[0].hintDetailListEN), ElementsAre("T:The\u00A0desk"));
  EXPECT_THAT(Describe(table.items[0].answerDetailListEN), ElementsAre("T:A\u00A0key"));
}

TEST(HintTable, HintWithoutDisplayItemIsLeftOut) {
  // The lone gimmick picture of h1 is dropped, which leaves no cell to show, so the item goes even
  // though it has an answer and a pinpoint. A missing pinpoint, as in h2, does not remove an item.
  const HintTable table = ParseHintTable(Hint("h1", "@gimmick01", "answer", "ke01") + Hint("h2", "two"));
  ASSERT_EQ(table.items.size(), 1u);
  EXPECT_EQ(table.items[0].hintId, "h2");
}

TEST(HintTable, CarriageReturnRemovedFromItemPictureNames) {
  // Here the carriage return ends a column in the middle of the line, so stripping the line end
  // alone would leave it in the picture name.
  const HintTable table = ParseHintTable(Hint("h1", "@brass_key\r", "", "ke01"));
  ASSERT_EQ(table.items.size(), 1u);
  EXPECT_THAT(Describe(table.items[0].hintDetailListJP), ElementsAre("I:brass_key"));
}

struct BadCase {
  const char* name;
  std::string text;
  int line;
  int column;
  const char* message;
};

class HintTableErrors : public ::testing::TestWithParam<BadCase> {};

// Each bad line is reported where it goes wrong and left out; the good line
// after it is still read.
TEST_P(HintTableErrors, ReportedWithLineAndColumnAndLeftOut) {
  const BadCase& c = GetParam();
  HintTableChecks checks;
  const std::set<std::string, std::less<>> pictures{"room01", "brass_key"};
  const std::set<std::string, std::less<>> events{"ke01", "gimmick01"};
  // Both lambdas hold references to the local sets, so the sets have to outlive the parse.
  checks.pictureExists = [&](std::string_view name) { return pictures.contains(name); };
  checks.eventExists = [&](std::string_view id) { return events.contains(id); };
  // Empty pinpoints are not reported as unknown: ok2 has two of them and ok1 one, yet the bad
  // line's error stays the only one.
  const HintTable table = ParseHintTable(Hint("ok1", "fine", "", "ke01") + c.text + Hint("ok2", "fine"), checks);
  ASSERT_EQ(table.errors.size(), 1u);
  EXPECT_EQ(table.errors[0].line, c.line);
  EXPECT_EQ(table.errors[0].column, c.column);
  EXPECT_THAT(table.errors[0].message, HasSubstr(c.message));
  std::vector<std::string> ids;
  for (const auto& item : table.items) ids.push_back(item.hintId);
  EXPECT_THAT(ids, ElementsAre("ok1", "ok2"));
}

// The column is where the fault starts. In MarkNotANumber @room01 takes columns 7 to 13, the
// backslash and t take 14 and 15, and the plus sign stands at 16. With too few columns it points
// just past the end: hint takes 7 to 10, so 11. With too many it is the start of the tenth. In
// BadUtf8 the byte C3 calls for a continuation byte and gets a bracket.
INSTANTIATE_TEST_SUITE_P(
    Table, HintTableErrors,
    ::testing::Values(
        BadCase{"TooFewColumns", "h\tt\tT\thint\n", 2, 11, "4 columns"},
        BadCase{"TooManyColumns", Line({"h", "t", "T", "a", "b", "", "", "ke01", "", "extra"}), 2, 19, "10 columns"},
        BadCase{"EmptyLine", "\n", 2, 1, "1 columns"},
        // Columns count characters, not bytes: the Japanese title is two of them.
        BadCase{"MissingPicture", Line({"h", "題名", "T", "見て\\t@room09", "x", "", "", "ke01", ""}), 2, 12,
                "picture \"room09\""},
        BadCase{"MissingItemPictureInAnswer", Line({"h", "t", "T", "x", "x", "@lens", "", "ke01", ""}), 2, 11,
                "picture \"lens\""},
        BadCase{"MarkNotANumber", Line({"h", "t", "T", "@room01\\t+three", "x", "", "", "ke01", ""}), 2, 16,
                "mark \"+three\""},
        BadCase{"NegativeMark", Line({"h", "t", "T", "@room01\\t+-2", "x", "", "", "ke01", ""}), 2, 16, "mark \"+-2\""},
        BadCase{"UnknownPinpoint", Line({"h", "t", "T", "x", "x", "", "", "ke99", ""}), 2, 13, "\"ke99\" names no event"},
        BadCase{"UnknownSecondPinpoint", Line({"h", "t", "T", "x", "x", "", "", "ke01", "sy404"}), 2, 18,
                "\"sy404\" names no event"},
        BadCase{"BadUtf8", "h\tt\tT\tab\xC3(\tx\t\t\tke01\t\n", 2, 9, "UTF-8"},
        BadCase{"Overlong", "h\tt\tT\t\xC0\xAF\tx\t\t\tke01\t\n", 2, 7, "UTF-8"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HintTable, MissingFinalLineFeedLosesTheLastHint) {
  const std::string text = Hint("h1", "one", "", "ke01") + "h2\tt\tT\ttwo\tx\t\t\tke02\t";
  // The last line has its nine columns, the ninth empty, so the missing line feed is its only
  // fault.
  const HintTable table = ParseHintTable(text);
  ASSERT_EQ(table.items.size(), 1u);
  EXPECT_EQ(table.items[0].hintId, "h1");
  ASSERT_EQ(table.errors.size(), 1u);
  EXPECT_EQ(table.errors[0].line, 2);
  EXPECT_THAT(table.errors[0].message, HasSubstr("no line feed"));
}

TEST(HintTable, SeveralProblemsOfOneLineAreAllReported) {
  HintTableChecks checks;
  checks.pictureExists = [](std::string_view) { return false; };
  checks.eventExists = [](std::string_view) { return false; };
  const HintTable table = ParseHintTable(Line({"h", "t", "T", "@room01\\t+x", "x", "", "", "ke01", ""}), checks);
  EXPECT_EQ(table.errors.size(), 3u);
  EXPECT_TRUE(table.items.empty());
  // The pinpoint's error leads the list although it stands to the right of the others: the hint
  // takes columns 7 to 17, x is at 19, and the tabs around the empty answers run to 22.
  EXPECT_EQ(FormatHintTableError("ab_s", table.errors[0]), "ab_s:1:23: pinpoint id \"ke01\" names no event of the stage");
}

// Progress states against a table of four hints; the executed events are
// the case's set.
struct ChoiceCase {
  const char* name;
  std::set<std::string> executed;
  const char* expected;
};

class CurrentHint : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(CurrentHint, FirstOpenPinpointElseLast) {
  // Row order matters: the choice is the first hint in the table that has a pinpoint and has none
  // of its pinpoints executed. Here intro has no pinpoint and door has two.
  const std::string text = Hint("intro", "no pinpoint") + Hint("key", "find the key", "", "ke_key") +
                           Hint("door", "open the door", "", "ke_door", "gimmick_door") +
                           Hint("end", "escape", "", "ke_exit");
  const HintTable table = ParseHintTable(text);
  ASSERT_EQ(table.items.size(), 4u);
  const auto& executed = GetParam().executed;
  const HintDetailListItem* chosen =
      ChooseCurrentHint(table.items, [&](const std::string& id) { return executed.contains(id); });
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->hintId, GetParam().expected);
}

// With only ke_door executed, door is closed but key is still open, so key is chosen. In the last
// case no hint is open and the choice falls back to the last row.
INSTANTIATE_TEST_SUITE_P(
    Table, CurrentHint,
    ::testing::Values(ChoiceCase{"NewGameSkipsHintWithoutPinpoint", {}, "key"},
                      ChoiceCase{"AfterTheKey", {"ke_key"}, "door"},
                      // The second pinpoint done also closes the hint.
                      ChoiceCase{"SecondPinpointDone", {"ke_key", "gimmick_door"}, "end"},
                      ChoiceCase{"OutOfOrderProgress", {"ke_door"}, "key"},
                      ChoiceCase{"PastEverythingGivesTheLast", {"ke_key", "ke_door", "ke_exit"}, "end"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CurrentHint, EmptyListChoosesNothing) {
  EXPECT_EQ(ChooseCurrentHint({}, [](const std::string&) { return false; }), nullptr);
}

TEST(HintItems, LookupByIdTakesTheFirstAndIdsKeepOrder) {
  HintItems hints;
  // A repeated id stays an item of its own: the lookup returns the first row, while HintIds lists
  // a twice.
  hints.Assign(ParseHintTable(Hint("a", "first") + Hint("b", "second") + Hint("a", "again")), "ab_x/hints");
  const HintDetailListItem* found = hints.GetHintDetailListItemFromId("a");
  ASSERT_NE(found, nullptr);
  EXPECT_THAT(Describe(found->hintDetailListJP), ElementsAre("T:first"));
  EXPECT_EQ(hints.GetHintDetailListItemFromId("zz"), nullptr);
  EXPECT_THAT(hints.HintIds(), ElementsAre("a", "b", "a"));
}

TEST(HintItems, ProblemsNameTheSource) {
  HintItems hints;
  // The source name given to Assign is put before the position. The text is one column of three
  // characters, so the error stands at column 4, just past its end.
  hints.Assign(ParseHintTable("bad\n"), "ab_k01_atelier/hints");
  EXPECT_THAT(hints.Problems(), ElementsAre(HasSubstr("ab_k01_atelier/hints:1:4: 1 columns")));
}

}  // namespace
}  // namespace kestrova
