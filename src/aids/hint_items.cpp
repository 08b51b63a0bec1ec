/*
 * Turns a stage's tab-separated hint text into display lists and picks the entry that fits the
 * player's progress. HintItems::InitProcess fetches the text and hands it to ParseHintTable, which
 * checks a line, splits it into columns and runs ParseText on the four text columns; Assign then
 * stores the items and logs the problems. The helpers work on string views and byte offsets into
 * the current line, which ColumnAt turns into reported columns. Parsed items own copies of their
 * strings, so the source text may go away after parsing. Lookups return pointers into the stored
 * list, which the next load invalidates.
 */
#include "aids/hint_items.h"

#include <charconv>
#include <utility>

#include <fmt/format.h>

#include "home/asset_bundle_manager.h"
#include "platform/log.h"

namespace kestrova {
namespace {

constexpr std::size_t kColumnCount = 9;
// Two characters, a backslash and a letter, not control characters: real line feeds and tabs have
// already cut the file into lines and columns.
constexpr std::string_view kRowSeparator = "\\n";
constexpr std::string_view kCellSeparator = "\\t";
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// The byte offset of the first byte that is not well-formed UTF-8, or npos.
std::size_t FirstBadUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    unsigned lowest = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 only codes past
    // U+10FFFF, so neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      lowest = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      lowest = 0x10000;
    } else {
      return i;
    }
    // A sequence cut off by the end of the line is reported at its lead byte; the loop below would
    // otherwise read past the view.
    if (i + length > s.size()) return i;
    // Keeps the payload bits of the lead byte: for length 3 the mask is 0xFF >> 4 = 0x0F, so 0xE3
    // gives 3.
    unsigned code = c & (0xFFu >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return i;
      code = (code << 6) | (next & 0x3F);
    }
    // The bytes 0xE0 0x80 0x80 pass the tests above but decode to 0, below the 0x800 that three
    // bytes must reach, so they are rejected here as overlong.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
    i += length;
  }
  return std::string_view::npos;
}

// 1-based column of the byte at `offset` of a well-formed line (up to the offset).
int ColumnAt(std::string_view line, std::size_t offset) {
  int column = 1;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
    // Continuation bytes are not counted: in "あb" the "b" is at byte offset 3 but in column 2.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// The parts are views into `s` and must not outlive it. An empty input gives one empty part, and a
// trailing separator gives an empty last part.
std::vector<std::string_view> Split(std::string_view s, std::string_view separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + separator.size();
  }
}

// Lines are cut at the line feed alone, so CR LF endings leave a carriage return in the last
// column, where it would keep a pinpoint id from matching its event.
std::string WithoutCarriageReturns(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

// U+00A0 is a space at which Unicode line breaking does not break. It takes two bytes, so the
// result grows by one byte per space.
std::string WithNoBreakSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    if (c == ' ') {
      out += kNoBreakSpace;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Room pictures can take a mark, Item pictures cannot, and Dropped ones are skipped without an
// error.
enum class PictureUse { Room, Item, Dropped };

// What a picture cell is, by its name, in a hint text or an answer text.
PictureUse ClassifyPicture(std::string_view name, bool isAnswer) {
  if (name.starts_with("room")) return PictureUse::Room;
  if (name.starts_with("gimmick")) return isAnswer ? PictureUse::Room : PictureUse::Dropped;
  // Looks for "gimmick" right after an eight-character prefix: "item_01_gimmick" is dropped from a
  // hint but is an item picture in an answer. The size test keeps substr from throwing on a short
  // name.
  if (!isAnswer && name.size() > 8 && name.substr(8, 7) == "gimmick") return PictureUse::Dropped;
  return PictureUse::Item;
}

// Reads one text column into its display list; problems go to `errors` with
// the line number and the column of the cell (offset of the column in the line).
HintDetailList ParseText(std::string_view text, bool isAnswer, int lineNumber, std::string_view line,
                         std::size_t columnOffset, const HintTableChecks& checks, std::vector<HintTableError>& errors) {
  HintDetailList list;
  std::vector<HintDetailImage*> rooms;  // every room picture so far, for the marks
  std::size_t rowOffset = columnOffset;
  for (std::string_view row : Split(text, kRowSeparator)) {
    std::vector<std::int32_t> marks;
    std::size_t cellOffset = rowOffset;
    for (std::string_view cell : Split(row, kCellSeparator)) {
      const int column = ColumnAt(line, cellOffset);
      // Advanced before any `continue`, so skipped cells still count toward the columns reported
      // for later ones.
      cellOffset += cell.size() + kCellSeparator.size();
      if (cell.empty()) continue;
      if (cell.front() == '@') {
        const std::string_view name = cell.substr(1);
        if (name.empty()) continue;
        const PictureUse use = ClassifyPicture(name, isAnswer);
        // Comes before the existence check, so a dropped picture that the package lacks does not
        // spoil the line.
        if (use == PictureUse::Dropped) continue;
        std::string asset = use == PictureUse::Item ? WithoutCarriageReturns(name) : std::string(name);
        if (checks.pictureExists && !checks.pictureExists(asset)) {
          errors.push_back({lineNumber, column, fmt::format("picture \"{}\" is not in the package", asset)});
          continue;
        }
        if (use == PictureUse::Room) {
          auto picture = std::make_shared<HintDetailImage>(std::move(asset));
          // The raw pointer stays valid because `list` keeps the object alive, and moving the
          // shared_ptr does not move the object.
          rooms.push_back(picture.get());
          list.push_back(std::move(picture));
        } else {
          list.push_back(std::make_shared<HintDetailItemImage>(std::move(asset)));
        }
      } else if (cell.front() == '+') {
        const std::string_view digits = cell.substr(1);
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars accepts a leading minus and stops at the first non-digit, so both are tested
        // here: "+3" gives 3, while "+-3", "+3a", a lone "+" and a value too large for 32 bits are
        // errors.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || digits.front() == '-') {
          errors.push_back({lineNumber, column, fmt::format("mark \"{}\" is not a number", cell)});
          continue;
        }
        marks.push_back(value);
      } else {
        list.push_back(std::make_shared<HintDetailText>(WithNoBreakSpaces(cell)));
      }
    }
    // The row's marks go to the earliest room pictures still without one.
    std::size_t next = 0;
    // With "@room1", "@room2" and "+3" in one row and "+5" in the next, room1 gets 3 and room2
    // gets 5. Marks left over when no room picture is waiting are discarded.
    for (HintDetailImage* room : rooms) {
      if (next == marks.size()) break;
      if (room->isHintMarkImageIndexSettingFinished) continue;
      room->hintMarkImageIndex = marks[next++];
      room->isHintMarkImageIndexSettingFinished = true;
    }
    rowOffset += row.size() + kRowSeparator.size();
  }
  return list;
}

}  // namespace

HintTable ParseHintTable(std::string_view text, const HintTableChecks& checks) {
  HintTable table;
  std::size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    ++lineNumber;
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      table.errors.push_back({lineNumber, ColumnAt(text.substr(start), text.size() - start),
                              "no line feed at the end of the file: this last line is left out"});
      break;
    }
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;

    // Comes before the column work because ColumnAt counts characters correctly only in
    // well-formed text.
    if (const std::size_t bad = FirstBadUtf8(line); bad != std::string_view::npos) {
      table.errors.push_back({lineNumber, ColumnAt(line, bad), "not valid UTF-8"});
      continue;
    }
    // An empty line still splits into one column, so it is reported like any other short line.
    const std::vector<std::string_view> columns = Split(line, "\t");
    if (columns.size() != kColumnCount) {
      // Point at the first surplus column, or at the end of a short line.
      std::size_t offset = line.size();
      if (columns.size() > kColumnCount) {
        offset = 0;
        for (std::size_t i = 0; i < kColumnCount; ++i) offset += columns[i].size() + 1;
      }
      table.errors.push_back({lineNumber, ColumnAt(line, offset),
                              fmt::format("{} columns, a hint has {} separated by tabs", columns.size(), kColumnCount)});
      continue;
    }
    std::vector<std::size_t> offsets(kColumnCount, 0);
    // Each start is the previous start plus that column's bytes and its tab: after "ab" at 0 the
    // next column starts at 3.
    for (std::size_t i = 1; i < kColumnCount; ++i) offsets[i] = offsets[i - 1] + columns[i - 1].size() + 1;

    // The text columns are copied byte for byte, carriage returns included, so that offsets inside
    // them match offsets in `line`.
    HintItem row{std::string(columns[0]), std::string(columns[1]), std::string(columns[2]),
                 std::string(columns[3]), std::string(columns[4]), std::string(columns[5]),
                 std::string(columns[6]), WithoutCarriageReturns(columns[7]), WithoutCarriageReturns(columns[8])};

    const std::size_t errorsBefore = table.errors.size();
    for (std::size_t i : {std::size_t{7}, std::size_t{8}}) {
      const std::string& id = i == 7 ? row.hintPinpointId : row.hintPinpointSecondId;
      if (!id.empty() && checks.eventExists && !checks.eventExists(id)) {
        table.errors.push_back({lineNumber, ColumnAt(line, offsets[i]),
                                fmt::format("pinpoint id \"{}\" names no event of the stage", id)});
      }
    }
    HintDetailListItem item;
    item.hintId = row.hintId;
    item.hintDetailListJP = ParseText(row.hintDescriptionJP, false, lineNumber, line, offsets[3], checks, table.errors);
    item.hintDetailListEN = ParseText(row.hintDescriptionEN, false, lineNumber, line, offsets[4], checks, table.errors);
    item.answerDetailListJP = ParseText(row.hintAnswerJP, true, lineNumber, line, offsets[5], checks, table.errors);
    item.answerDetailListEN = ParseText(row.hintAnswerEN, true, lineNumber, line, offsets[6], checks, table.errors);
    item.hintPinpointId = row.hintPinpointId;
    item.hintPinpointSecondId = row.hintPinpointSecondId;
    // Judged by the raw column, not the parsed list: an answer whose cells were all skipped still
    // counts as one.
    item.isOnlyHint = row.hintAnswerJP.empty();
    if (table.errors.size() != errorsBefore) continue;  // a bad line is left out whole
    // A hint with nothing to show in Japanese, such as one with only dropped pictures, is left out
    // without an error.
    if (item.hintDetailListJP.empty()) continue;
    table.items.push_back(std::move(item));
  }
  return table;
}

std::string FormatHintTableError(std::string_view source, const HintTableError& error) {
  return fmt::format("{}:{}:{}: {}", source, error.line, error.column, error.message);
}

void HintItems::InitProcess(std::string_view bundleName, const HintTableChecks& checks) {
  const std::string source = std::string(bundleName) + "/hints";
  std::shared_ptr<const std::string> text = AssetBundleManager::GetAsset<std::string>(bundleName, "hints");
  if (!text) {
    // The old list is cleared too, so hints of a previously loaded stage do not linger.
    _hintDetailListItems.clear();
    _problems.clear();
    KLOG_INFO("hints", "{}: no hint table", source);
    return;
  }
  Assign(ParseHintTable(*text, checks), source);
}

void HintItems::Assign(HintTable table, std::string source) {
  _hintDetailListItems = std::move(table.items);
  _problems.clear();
  for (const HintTableError& error : table.errors) {
    _problems.push_back(FormatHintTableError(source, error));
    KLOG_ERROR("hints", "{}", _problems.back());
  }
}

const HintDetailListItem* HintItems::GetHintDetailListItemFromId(std::string_view hintId) const {
  for (const HintDetailListItem& item : _hintDetailListItems) {
    if (item.hintId == hintId) return &item;
  }
  return nullptr;
}

std::vector<std::string> HintItems::HintIds() const {
  std::vector<std::string> ids;
  ids.reserve(_hintDetailListItems.size());
  for (const HintDetailListItem& item : _hintDetailListItems) ids.push_back(item.hintId);
  return ids;
}

const HintDetailListItem* ChooseCurrentHint(const std::vector<HintDetailListItem>& items,
                                            const std::function<bool(const std::string&)>& isExecutedEvent) {
  for (const HintDetailListItem& item : items) {
    // An entry without a first pinpoint id is not chosen by progress; it can only be returned as
    // the last entry below.
    if (item.hintPinpointId.empty() || isExecutedEvent(item.hintPinpointId)) continue;
    // Either event being executed finishes the hint: with the first still open and the second
    // executed, the search moves on.
    if (!item.hintPinpointSecondId.empty() && isExecutedEvent(item.hintPinpointSecondId)) continue;
    return &item;
  }
  return items.empty() ? nullptr : &items.back();
}

}  // namespace kestrova
