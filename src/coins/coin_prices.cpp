/*
 * Turns a count of locked items into a whole-coin price: discount, round, clamp, all in float
 * until the final cast.
 */
#include "coins/coin_prices.h"

#include <algorithm>
#include <cmath>

#include "constants/app_property.h"

namespace kestrova {

int UnlockAllHintsAndAnswersPrice(int lockedCount) {
  namespace coin = AppProperty::NUMBER_OF_COIN;
  const float factor = 1.0f - coin::DISCOUNT_RATE_UNLOCK_ALL_HINTS_AND_ASNWERS;
  // nearbyint rounds halves to even in the default rounding mode.
  const float price = std::nearbyint(static_cast<float>(lockedCount) * factor);
  // A count of 0 or below is lifted to 1; 40 gives 32 and is cut to 30.
  const float capped = std::clamp(price, static_cast<float>(coin::MIN_LIMIT_UNLOCK_ALL_HINTS_AND_ASNWERS),
                                  static_cast<float>(coin::MAX_LIMIT_UNLOCK_ALL_HINTS_AND_ASNWERS));
  return static_cast<int>(capped);
}

}  // namespace kestrova
