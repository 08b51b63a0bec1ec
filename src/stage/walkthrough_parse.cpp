// Reading a walkthrough script: each line becomes a typed action, checked
// before anything plays, so a bad line never stops a run halfway.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "platform/ads.h"
#include "platform/bounded_json.h"
#include "stage/walkthrough.h"
#include "stage/walkthrough_checks.h"
#include "toolkit/mot_utility.h"

namespace kestrova {
namespace {

// Turns script text into a list of typed commands, or into one error that names the file and
// usually the line. ReadFile loads a capped amount of text and hands it to Parse, which takes each
// line in turn: it cuts the comment, splits the words, looks the verb up in a table and checks the
// word count, and only then asks MakeAction for the action. MakeAction indexes its words relying
// on that count check, so the order has to stay. The first bad line ends the parse and drops the
// commands gathered so far.
struct VerbSpec {
  std::string_view verb;
  std::size_t minArgs;
  std::size_t maxArgs;
};

// Stands for "no upper limit": no word count can exceed it, so the range test in Parse needs no
// special case.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

// The counts leave out the verb itself. A verb added here also needs a branch in MakeAction,
// because whatever falls through all the branches there is handled as "expect". The stroke entry
// allows a path and up to 64 points of two numbers, 129 words in all.
constexpr VerbSpec kVerbs[] = {
    {"new-game", 0, 0}, {"continue", 0, 0}, {"tap", 1, 1},    {"press", 1, 1},  {"release", 1, 1},
    {"tap-item", 1, 1}, {"wait", 1, 1},     {"step", 1, 1},   {"settle", 0, 1}, {"print", 0, 0},
    {"expect", 2, kAnyCount}, {"screenshot", 1, 1}, {"back", 0, 0},  {"drag", 3, 3}, {"tap-stage", 1, 1},
    {"read-story", 0, 0}, {"clock", 1, 2},
    // missions and the application's focus
    {"focus", 1, 1}, {"collect-mission", 1, 1}, {"collect-all-missions", 0, 0},
    {"stroke", 3, 1 + 2 * 64},
    {"show", 1, 1},
    {"ads", 1, 2},
    // the review and share buttons of the mission cells
    {"tap-mission", 2, 2},
};

// Words split at white space; a run of words in double quotes ("Master Cell
// 0") is one word, quotes kept, so a path or a text may hold spaces.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    // A lone quote mark is both first and last character of its word, so the size test makes it
    // count as an opening quote and not as a closed word.
    if (word.front() == '"' && (word.size() == 1 || word.back() != '"')) {
      // Pieces are joined with one space, so a run of spaces or tabs inside quotes shrinks to one.
      // A quote that is never closed takes in the rest of the line as one word.
      std::string more;
      while ((word.size() == 1 || word.back() != '"') && in >> more) word += " " + more;
    }
    words.push_back(word);
  }
  return words;
}

// A path as the scene names it: without the quotes that let it hold spaces.
std::string Unquoted(std::string word) {
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
  return word;
}

// The whole word has to be a number: "12px" stops before the end and is refused, and so is "+5",
// since from_chars takes no plus sign. It does read "inf" and "nan", which the finite test turns
// away; the range checks of the callers would let "nan" through, as every comparison with it is
// false.
bool ParseNumber(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// The action of a line whose word count fits its verb; an error text when
// its words do not make one.
std::variant<walk::Action, std::string> MakeAction(const std::string& verb, std::vector<std::string> args) {
  using namespace walk;
  double number = 0.0;
  if (verb == "new-game") return NewGame{};
  if (verb == "continue") return Continue{};
  if (verb == "back") return Back{};
  if (verb == "read-story") return ReadStory{};
  if (verb == "print") return Print{};
  if (verb == "tap") return Touch{TouchKind::Tap, Unquoted(args[0])};
  if (verb == "press") return Touch{TouchKind::Press, Unquoted(args[0])};
  if (verb == "release") return Touch{TouchKind::Release, Unquoted(args[0])};
  if (verb == "tap-item") return TapItem{args[0]};
  if (verb == "drag") {
    double dx = 0.0;
    double dy = 0.0;
    // The bounds are tested on the doubles, before they are narrowed to float.
    if (!ParseNumber(args[1], dx) || !ParseNumber(args[2], dy) || std::abs(dx) > 4000.0 || std::abs(dy) > 4000.0) {
      return std::string("\"drag\" needs a path and a distance in screen pixels: drag PATH DX DY");
    }
    return Drag{Unquoted(args[0]), static_cast<float>(dx), static_cast<float>(dy)};
  }
  if (verb == "stroke") {
    Stroke stroke{Unquoted(args[0]), {}};
    // A path plus whole pairs makes an odd count: "PATH 0.1 0.2 0.5 0.5" is 5 words, read as pairs
    // at 1 and 3. An even count leaves a coordinate without its partner and skips the loop.
    bool fits = args.size() % 2 == 1;
    for (std::size_t i = 1; fits && i + 1 < args.size(); i += 2) {
      double x = 0.0;
      double y = 0.0;
      fits = ParseNumber(args[i], x) && ParseNumber(args[i + 1], y) && std::abs(x) <= 10.0 && std::abs(y) <= 10.0;
      // A pair that failed is still added here, but the loop then ends and the stroke is thrown
      // away with the error.
      stroke.points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    if (!fits) {
      return std::string(
          "\"stroke\" needs a path and one or more points as fractions of its rectangle (from -10 to 10): "
          "stroke PATH X1 Y1 X2 Y2 ...");
    }
    return stroke;
  }
  if (verb == "tap-stage") return TapStage{args[0]};
  if (verb == "clock") {
    // Local time, as the device shows it: "clock 2027-01-01 23:59:50".
    std::string text = args[0];
    // The date and the time arrive as two words and are joined again before parsing.
    if (args.size() > 1) text += " " + args[1];
    std::optional<std::tm> local = MotUtility::ParseDateTime(text);
    // mktime reports failure as -1, so a text that does not parse is given the same value and one
    // test covers both.
    const std::time_t stamp = local ? std::mktime(&*local) : static_cast<std::time_t>(-1);
    if (stamp == static_cast<std::time_t>(-1)) {
      return std::string("\"clock\" needs a local date and time: clock YYYY-MM-DD HH:MM:SS");
    }
    return Clock{static_cast<std::int64_t>(stamp)};
  }
  if (verb == "focus") {
    if (args[0] != "gained" && args[0] != "lost") return std::string("\"focus\" needs gained or lost");
    return Focus{args[0] == "gained"};
  }
  if (verb == "collect-mission") return CollectMission{args[0]};
  if (verb == "collect-all-missions") return CollectAllMissions{};
  if (verb == "tap-mission") {
    if (args[1] != "review" && args[1] != "share") {
      return std::string("\"tap-mission\" needs a mission id and review or share");
    }
    return TapMission{args[0], args[1] == "share"};
  }
  if (verb == "ads") {
    constexpr const char* kUsage =
        "\"ads\" takes: ads fault none|load-fails|no-fill|show-fails|reward-twice|reward-after-close, ads watch, "
        "ads close";
    // The fault's name is only checked here; the action carries the word itself.
    if (args[0] == "fault" && args.size() == 2 && platform::ParseAdFault(args[1])) {
      return Ads{AdsKind::Fault, args[1]};
    }
    if (args.size() == 1 && args[0] == "watch") return Ads{AdsKind::Watch, {}};
    if (args.size() == 1 && args[0] == "close") return Ads{AdsKind::Close, {}};
    return std::string(kUsage);
  }
  if (verb == "screenshot") return Screenshot{args[0]};
  if (verb == "show") return Show{Unquoted(args[0])};
  if (verb == "wait" || verb == "settle") {
    // Only "settle" can get here without words, as the table asks for one after "wait".
    if (args.empty()) return Settle{};
    if (!ParseNumber(args[0], number) || number < 0.0 || number > 3600.0) {
      return "\"" + verb + "\" needs a number of seconds from 0 to 3600";
    }
    if (verb == "wait") return Wait{number};
    return Settle{number};
  }
  if (verb == "step") {
    // Whole values in any spelling pass, so "1e3" gives 1000 frames while "2.5" is refused. The
    // upper bound keeps the cast to int in range.
    if (!ParseNumber(args[0], number) || number < 0.0 || number > 1e6 || number != std::floor(number)) {
      return std::string("\"step\" needs a whole number of frames");
    }
    return Step{static_cast<int>(number)};
  }
  // expect
  if (std::string problem = CheckArgumentsError(args); !problem.empty()) return problem;
  std::string what = args.front();
  args.erase(args.begin());
  // With the check's name erased, args[0] is the word after it, which exists because "expect"
  // takes at least two. Only these three checks lose their quotes here; the others get the word as
  // written.
  if (what == "text" || what == "active" || what == "dialog") args[0] = Unquoted(args[0]);
  return Expect{std::move(what), std::move(args)};
}

}  // namespace

std::optional<Walkthrough> Walkthrough::Parse(const std::string& text, const std::string& fileName,
                                              std::string& error) {
  if (text.size() > kMaxBytes) {
    error = fmt::format("{}: the script is {} bytes, more than the {} bytes allowed", fileName, text.size(), kMaxBytes);
    return std::nullopt;
  }
  Walkthrough script;
  script._fileName = fileName;
  std::istringstream in(text);
  std::string line;
  // Blank and comment lines are counted too, so the number matches what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    // The cut comes before the words are split, so a # inside quotes starts a comment as well.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    const std::string verb = words.front();
    std::vector<std::string> args(words.begin() + 1, words.end());
    auto fail = [&](const std::string& message) {
      error = fileName + ":" + std::to_string(number) + ": " + message;
      return std::nullopt;
    };
    const auto spec = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const VerbSpec& v) { return v.verb == verb; });
    if (spec == std::end(kVerbs)) return fail("unknown action \"" + platform::Excerpt(verb) + "\"");
    if (args.size() < spec->minArgs || args.size() > spec->maxArgs) {
      // The unlimited case is tested first, or the message would print the huge limit. It reads
      // "at least 2" for expect, "1 to 2" for clock and "1" for tap.
      const std::string range =
          spec->maxArgs == kAnyCount         ? "at least " + std::to_string(spec->minArgs)
          : spec->maxArgs != spec->minArgs ? std::to_string(spec->minArgs) + " to " + std::to_string(spec->maxArgs)
                                           : std::to_string(spec->minArgs);
      return fail("\"" + verb + "\" takes " + range + " argument(s), got " + std::to_string(args.size()));
    }
    auto made = MakeAction(verb, std::move(args));
    if (const std::string* problem = std::get_if<std::string>(&made)) return fail(*problem);
    script._commands.push_back(Command{number, std::get<walk::Action>(std::move(made))});
  }
  return script;
}

std::optional<Walkthrough> Walkthrough::ReadFile(const std::filesystem::path& file, std::string& error) {
  // Binary mode leaves carriage returns in the text; they count as white space when the words are
  // split, so Windows line ends do no harm.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the script";
    return std::nullopt;
  }
  // At most one byte over the cap: a huge file or a device is refused unread.
  std::string text;
  char buffer[1 << 14];
  // The last block is usually short, which fails the stream but still sets gcount, so the loop
  // tests the count and not the stream. The next read then yields 0 and ends it.
  while (text.size() <= kMaxBytes && in.read(buffer, sizeof buffer).gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  // The one byte kept over the cap is what makes Parse refuse the text, so for a larger file its
  // message gives the cap plus one, not the real size.
  if (text.size() > kMaxBytes + 1) text.resize(kMaxBytes + 1);
  return Parse(text, file.string(), error);
}

}  // namespace kestrova
