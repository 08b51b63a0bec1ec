// Prices computed from the stage's state (the fixed prices are in
// AppProperty::NUMBER_OF_COIN).
#pragma once

namespace kestrova {

// The price of unlocking every hint and answer of a stage when `lockedCount`
// hints and answers are still locked: the count at the discount (a 32-bit
// float factor of 0.8), rounded to the nearest whole number with halves to
// even, then kept between 1 and 30.
int UnlockAllHintsAndAnswersPrice(int lockedCount);

}  // namespace kestrova
