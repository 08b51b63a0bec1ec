// A stage's hint table: the text asset "hints" of its content package, read
// into one display list per hint and language.
//
// The asset is one hint a line, nine tab-separated columns: id, title JP and
// EN, hint text JP and EN, answer text JP and EN, first and second pinpoint
// event id. In the four text columns the two characters "\n" separate rows
// and "\t" cells; a cell is a picture ("@name"), a mark number for the room
// pictures ("+3") or a paragraph. See docs/stage-format.md.
//
// The table is outside data: a bad line (wrong column count, bad UTF-8, a
// picture the package lacks, a mark that is not a number, a pinpoint id that
// names no event of the stage) is reported with its line and column and left
// out, and the rest of the table is used.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// One cell of a hint page. Text cells store their measured height here, so
// the item is shared between the hint list and the page that shows it.
struct HintDetailItem {
  enum class Kind { Text, Image, ItemImage };
  explicit HintDetailItem(Kind k) : kind(k) {}
  virtual ~HintDetailItem() = default;
  const Kind kind;
  float cellSize = 0.0f;  // measured height of a text cell; 0 until measured
};

struct HintDetailText : HintDetailItem {
  explicit HintDetailText(std::string text) : HintDetailItem(Kind::Text), hintText(std::move(text)) {}
  std::string hintText;
};

// A room picture, with the 1-based position of its mark (0 = no mark).
struct HintDetailImage : HintDetailItem {
  explicit HintDetailImage(std::string name) : HintDetailItem(Kind::Image), hintImageName(std::move(name)) {}
  std::string hintImageName;
  std::int32_t hintMarkImageIndex = 0;
  bool isHintMarkImageIndexSettingFinished = false;
};

struct HintDetailItemImage : HintDetailItem {
  explicit HintDetailItemImage(std::string name) : HintDetailItem(Kind::ItemImage), itemImageName(std::move(name)) {}
  std::string itemImageName;
};

using HintDetailList = std::vector<std::shared_ptr<HintDetailItem>>;

struct HintDetailListItem {
  std::string hintId;
  HintDetailList hintDetailListJP;
  HintDetailList hintDetailListEN;
  HintDetailList answerDetailListJP;
  HintDetailList answerDetailListEN;
  std::string hintPinpointId;
  std::string hintPinpointSecondId;
  bool isOnlyHint = false;  // the Japanese answer column is empty
};

// The nine columns of one line, as read.
struct HintItem {
  std::string hintId;
  std::string hintTitleJP;
  std::string hintTitleEN;
  std::string hintDescriptionJP;
  std::string hintDescriptionEN;
  std::string hintAnswerJP;
  std::string hintAnswerEN;
  std::string hintPinpointId;
  std::string hintPinpointSecondId;
};

// A problem of the table: 1-based line and column (in characters).
struct HintTableError {
  int line = 0;
  int column = 0;
  std::string message;
};

// What the parser may check against; an unset check accepts every name.
struct HintTableChecks {
  std::function<bool(std::string_view)> pictureExists;
  std::function<bool(std::string_view)> eventExists;
};

struct HintTable {
  std::vector<HintDetailListItem> items;  // file order
  std::vector<HintTableError> errors;     // file order
};

// Reads the table text. Never throws; bad lines are in `errors` and left out.
HintTable ParseHintTable(std::string_view text, const HintTableChecks& checks = {});

// "source:line:column: message", the form of every reported problem.
std::string FormatHintTableError(std::string_view source, const HintTableError& error);

// The stage's hint list, owned by its stage manager and rebuilt on each load.
class HintItems {
 public:
  // Reads the text asset "hints" of the loaded package `bundleName` and
  // replaces the list. A missing package or asset leaves the list empty.
  // Problems are logged, each with the package, line and column.
  // StageHintChecks (stage_hint_checks.h) gives the checks of a running stage.
  void InitProcess(std::string_view bundleName, const HintTableChecks& checks = {});
  // Replaces the list with a parsed table (the problems as InitProcess logs them).
  void Assign(HintTable table, std::string source);

  // The first entry with this id, or null.
  const HintDetailListItem* GetHintDetailListItemFromId(std::string_view hintId) const;
  const std::vector<HintDetailListItem>& hintDetailListItems() const { return _hintDetailListItems; }
  // The ids of the table, in order (for unlocking everything).
  std::vector<std::string> HintIds() const;
  // The problems of the last load, formatted with the package name.
  const std::vector<std::string>& Problems() const { return _problems; }

 private:
  std::vector<HintDetailListItem> _hintDetailListItems;
  std::vector<std::string> _problems;
};

// The current hint for a player's progress: the first entry whose first
// pinpoint event is set and not executed and whose second one is empty or
// not executed; when none is, the last entry; null for an empty list.
const HintDetailListItem* ChooseCurrentHint(const std::vector<HintDetailListItem>& items,
                                            const std::function<bool(const std::string&)>& isExecutedEvent);

}  // namespace kestrova
