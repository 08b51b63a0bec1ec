/*
 * Checks how a curve turns its keys into values: Hermite interpolation between two keys, the end
 * values held outside them, and a step where a tangent is infinite. Most tests build a curve from
 * {time, value, inTangent, outTangent} keys and pass a table of samples to ExpectSamples, which
 * compares Evaluate with values worked out by hand. The last ones cover the straight line made by
 * Linear and the JSON form of the keys.
 */
#include "platform/animation_curve.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fields.h"

namespace kestrova::platform {
namespace {

struct Sample {
  float t;
  float expected;
};

void ExpectSamples(const AnimationCurve& curve, const std::vector<Sample>& samples) {
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.t);
    EXPECT_NEAR(curve.Evaluate(s.t), s.expected, 1e-5f);
  }
}

TEST(AnimationCurveTest, EmptyAndSingleKey) {
  const AnimationCurve empty;
  EXPECT_EQ(empty.Evaluate(-1.0f), 0.0f);
  EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);

  // With one key there is no segment, so its tangents of 3 and -3 have no effect.
  const AnimationCurve single({{2.0f, 7.0f, 3.0f, -3.0f}});
  ExpectSamples(single, {{-10.0f, 7.0f}, {2.0f, 7.0f}, {100.0f, 7.0f}});
}

// Segment (0, 0) with outTangent 2 to (2, 4) with inTangent -1: the values
// below are the Hermite basis worked out by hand at s = 1/4, 1/2 and 3/4.
TEST(AnimationCurveTest, HermiteSegmentUsesBothTangentsScaledByTheSpan) {
  // The 9s are the outer tangents, which must not count. At t = 1, s is 1/2: half of 4 is 2, plus
  // 1/8 * 2 * 2 and 1/8 * 2 * 1 from the tangents, which gives 2.75.
  const AnimationCurve curve({{0.0f, 0.0f, 9.0f, 2.0f}, {2.0f, 4.0f, -1.0f, 9.0f}});
  ExpectSamples(curve, {{0.0f, 0.0f}, {0.5f, 1.28125f}, {1.0f, 2.75f}, {1.5f, 3.84375f}, {2.0f, 4.0f}});
}

TEST(AnimationCurveTest, HoldsTheEndValuesOutsideTheKeys) {
  // The slopes of 4 at both ends would show at once if the curve were extended past its keys.
  const AnimationCurve curve({{1.0f, 5.0f, 4.0f, 4.0f}, {3.0f, -1.0f, 4.0f, 4.0f}});
  ExpectSamples(curve, {{-100.0f, 5.0f}, {0.999f, 5.0f}, {3.001f, -1.0f}, {50.0f, -1.0f}});
}

TEST(AnimationCurveTest, PicksTheSegmentAroundTheTimeWhateverTheKeyOrder) {
  // Flat tangents: each segment is 3s^2 - 2s^3 between its two values.
  const std::vector<Keyframe> keys = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 10.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f, 0.0f}};
  // At 1.5 the segment runs from 1 to 3, so s is 1/4 and the blend 0.15625: 10 * (1 - 0.15625) =
  // 8.4375.
  const std::vector<Sample> samples = {{0.5f, 5.0f}, {1.0f, 10.0f}, {1.5f, 8.4375f}, {2.0f, 5.0f}, {3.0f, 0.0f}};
  ExpectSamples(AnimationCurve(keys), samples);
  ExpectSamples(AnimationCurve({keys[2], keys[0], keys[1]}), samples);
}

TEST(AnimationCurveTest, InfiniteTangentMakesAStep) {
  const float inf = std::numeric_limits<float>::infinity();
  // One infinite tangent is enough: the left value holds until the next key's own time.
  const AnimationCurve curve({{0.0f, 1.0f, 0.0f, inf}, {1.0f, 3.0f, 0.0f, 0.0f}});
  ExpectSamples(curve, {{0.0f, 1.0f}, {0.99f, 1.0f}, {1.0f, 3.0f}});
}

TEST(AnimationCurveTest, LinearIsAStraightLine) {
  // The slope is (30 - 10) / (6 - 2) = 5, so 4.5 gives 10 + 2.5 * 5 = 22.5.
  const AnimationCurve line = AnimationCurve::Linear(2.0f, 10.0f, 6.0f, 30.0f);
  ASSERT_EQ(line.keys.size(), 2u);
  EXPECT_FLOAT_EQ(line.keys[0].outTangent, 5.0f);
  EXPECT_FLOAT_EQ(line.keys[1].inTangent, 5.0f);
  ExpectSamples(line, {{2.0f, 10.0f}, {3.0f, 15.0f}, {4.5f, 22.5f}, {6.0f, 30.0f}, {0.0f, 10.0f}, {9.0f, 30.0f}});

  const AnimationCurve falling = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
  ExpectSamples(falling, {{0.25f, 0.75f}, {0.8f, 0.2f}});

  // No span: a single key, constant.
  const AnimationCurve point = AnimationCurve::Linear(1.0f, 4.0f, 1.0f, 8.0f);
  // The first value, 4, is the one kept; the second is dropped.
  ASSERT_EQ(point.keys.size(), 1u);
  ExpectSamples(point, {{0.0f, 4.0f}, {5.0f, 4.0f}});
}

TEST(AnimationCurveTest, ReadsAndWritesItsKeys) {
  const Json json = Json::parse(R"({"keys": [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0},
                                             {"time": 2, "value": 3, "inTangent": 0.5, "outTangent": 0}]})");
  AnimationCurve curve;
  ASSERT_TRUE(FromJson(json, curve));
  ASSERT_EQ(curve.keys.size(), 2u);
  EXPECT_FLOAT_EQ(curve.keys[1].inTangent, 0.5f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 1.875f);  // 1/2 * 1 + 1/2 * 3 - 1/8 * 2 * 0.5
  EXPECT_EQ(ToJson(curve), json);

  std::vector<FieldError> errors;
  AnimationCurve bad;
  // The key also lacks its value and tangents, yet only the unreadable time is reported.
  EXPECT_FALSE(FromJson(Json::parse(R"({"keys": [{"time": "soon"}]})"), bad, &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].path, "$.keys[0].time");
}

}  // namespace
}  // namespace kestrova::platform
