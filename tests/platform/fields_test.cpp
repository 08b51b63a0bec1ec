/*
 * Checks the conversion between JSON and C++ fields in both directions, for integers of several
 * widths and for a named enumeration. A struct lists its fields once in a Fields template, and
 * FromJson and ToJson both work through that list. FromJson returns whether reading succeeded and,
 * if given a vector, adds a path and a message for each problem, with "$" as the root of the
 * document.
 */
#include "platform/fields.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova::platform::test_enums {
// Locked is 7 rather than 2, so its number differs from its position in the list and a mix-up of
// the two would show.
enum class Door : std::int32_t { Closed = 0, Open = 1, Locked = 7 };
}  // namespace kestrova::platform::test_enums

// Placed at global scope, hence the full names. The order given here is the order in which the
// unknown-name error lists the choices.
KESTROVA_ENUM_NAMES(kestrova::platform::test_enums::Door, {"Closed", kestrova::platform::test_enums::Door::Closed},
                    {"Open", kestrova::platform::test_enums::Door::Open},
                    {"Locked", kestrova::platform::test_enums::Door::Locked})

namespace kestrova::platform {
namespace {

struct Numbers {
  std::uint8_t small = 0;
  std::int8_t tiny = 0;
  std::int64_t wide = 0;
  std::uint64_t big = 0;
  std::size_t count = 0;

  // The visitor type is a template parameter, so one list serves reading and writing. The string
  // is the JSON key, and the field is passed by reference so that a reader can fill it.
  template <class V>
  void Fields(V& v) {
    v("small", small);
    v("tiny", tiny);
    v("wide", wide);
    v("big", big);
    v("count", count);
  }
};

// Integers must fit the field they go into, whatever its width and sign.
TEST(Fields, IntegersAreCheckedAgainstTheirFieldsRange) {
  struct Case {
    const char* json;
    std::string error;  // "" = accepted
  };
  // Limits are tested from both sides: 255 fits the uint8_t and 256 does not. 9223372036854775808
  // is 2^63, one more than an int64_t holds, yet it would fit the unsigned field. A fraction is
  // refused rather than cut to 1, and the text "7" is not converted.
  const Case cases[] = {
      {R"({"small": 255, "tiny": -128})", ""},
      {R"({"small": 256})", "$.small: integer out of range"},
      {R"({"small": -1})", "$.small: integer out of range"},
      {R"({"tiny": 127})", ""},
      {R"({"tiny": 128})", "$.tiny: integer out of range"},
      {R"({"tiny": -129})", "$.tiny: integer out of range"},
      {R"({"wide": -9223372036854775808})", ""},
      {R"({"wide": 9223372036854775808})", "$.wide: integer out of range"},
      {R"({"big": 18446744073709551615, "count": 7})", ""},
      {R"({"big": -1})", "$.big: integer out of range"},
      {R"({"count": 1.5})", "$.count: expected an integer, got number"},
      {R"({"count": "7"})", "$.count: expected an integer, got string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Numbers n;
    std::vector<FieldError> errors;
    const bool ok = FromJson(Json::parse(c.json), n, &errors);
    if (c.error.empty()) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(errors.empty());
    } else {
      EXPECT_FALSE(ok);
      // One bad value gives exactly one error, and the check must stop here before errors[0] is
      // read.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].path + ": " + errors[0].message, c.error);
    }
  }
}

TEST(Fields, ExtremeValuesComeThrough) {
  Numbers n;
  ASSERT_TRUE(FromJson(Json::parse(R"({"small": 255, "tiny": -128, "wide": -9223372036854775808,
                                       "big": 18446744073709551615, "count": 42})"),
                       n));
  EXPECT_EQ(n.small, 255);
  EXPECT_EQ(n.tiny, -128);
  EXPECT_EQ(n.wide, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(n.big, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(n.count, 42u);
  // And go back out unchanged.
  Numbers again;
  // 2^64 - 1 fits neither a signed 64-bit integer nor a double exactly, so a detour through either
  // would change it.
  ASSERT_TRUE(FromJson(ToJson(n), again));
  EXPECT_EQ(again.big, n.big);
  EXPECT_EQ(again.wide, n.wide);
}

TEST(Fields, LenientReadingKeepsDefaultsAndIgnoresUnknownKeys) {
  Numbers n;
  // A value other than the initial 0 shows that a key absent from the JSON leaves the field as it
  // was, rather than resetting it.
  n.count = 9;
  EXPECT_TRUE(FromJson(Json::parse(R"({"small": 3, "renamed": true})"), n));
  EXPECT_EQ(n.small, 3);
  EXPECT_EQ(n.count, 9u);
}


// Enumerations with names read from a name or a number and write numbers,
// so save files keep their numeric form.
TEST(Fields, NamedEnumerationsReadNamesOrNumbersAndWriteNumbers) {
  using test_enums::Door;
  struct Case {
    Json json;
    Door expected;
    std::string error;  // "" = accepted
  };
  // A boolean is not taken as a number: true is refused instead of becoming 1, which would be
  // Open.
  const Case cases[] = {
      {"Locked", Door::Locked, ""},
      {7, Door::Locked, ""},
      {"Opne", Door::Closed, "$: unknown name \"Opne\" (one of Closed, Open, Locked)"},
      {true, Door::Closed, "$: expected a name or an integer, got boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.dump());
    Door door = Door::Closed;
    std::vector<FieldError> errors;
    const bool ok = FromJson(c.json, door, &errors);
    EXPECT_EQ(ok, c.error.empty());
    // Failed rows expect Closed, the value set before reading, so an error must leave the target
    // untouched.
    EXPECT_EQ(door, c.expected);
    if (!c.error.empty()) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].path + ": " + errors[0].message, c.error);
    }
  }
  EXPECT_EQ(ToJson(Door::Locked), Json(7));
}

}  // namespace
}  // namespace kestrova::platform
