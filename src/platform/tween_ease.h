// Named easings for tweens: the usual Penner set, each mapping linear
// progress 0..1 to eased progress that is 0 at 0 and 1 at 1 (Back and
// Elastic overshoot on the way, Bounce bounces towards the end).
#pragma once

namespace kestrova::platform {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Eased progress for linear progress `t`; `t` outside 0..1 is clamped.
float EaseValue(Ease ease, float t);

}  // namespace kestrova::platform
