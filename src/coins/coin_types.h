// The result values of the coin dialogs and the kinds of rewarded video
// requests. They travel between the stage (a puzzle's automatic answer, the
// hints, the memo), the coin dialogs and the ads service, so they live apart
// from all of them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/fields_fwd.h"

namespace kestrova {

// What the player chose in the hint (or answer) unlock dialog.
enum class DialogUnlockHintCallbackItem : std::int32_t {
  // Zero means cancel in each of the dialog result enums here, so a value-initialized result reads
  // as "nothing chosen" rather than as a purchase.
  CANCEL = 0,
  UNLOCK_MOVIE_ADS = 1,
  UNLOCK_WITH_COINS = 2,
  // Only the hint and answer dialog has this choice; the memo and automatic-answer results stop at
  // 2.
  UNLOCK_ALL_WITH_COINS = 3,
};

// What the player chose in the memo unlock dialog.
enum class DialogUnlockMemoCallbackItem : std::int32_t {
  // The numbers 0 to 2 match those of DialogUnlockHintCallbackItem, but the scoped enums do not
  // convert into each other, so a result cannot be passed to the wrong dialog's handler by
  // accident.
  CANCEL = 0,
  UNLOCK_MOVIE_ADS = 1,
  UNLOCK_WITH_COINS = 2,
};

// What the player chose in the automatic-answer dialog.
enum class DialogAutoAnswerCallbackItem : std::int32_t {
  // Same numbering as the memo results, with ANSWER in place of UNLOCK in the names because this
  // dialog enters an answer instead of opening something.
  CANCEL = 0,
  ANSWER_MOVIE_ADS = 1,
  ANSWER_WITH_COINS = 2,
};

// Why the coin-shortage dialog is shown.
enum class DialogCoinShortageType : std::int32_t {
  // This enum is a reason, not a result, so 0 is a real case here and there is no cancel value.
  // CoinShortage in coin_rules.cpp picks its second sentence from it.
  SHORTAGE_HINT = 0,
  SHORTAGE_ANSWER = 1,
  SHORTAGE_MEMO = 2,
  SHORTAGE_AUTO_ANSWER = 3,
};

// What the player chose in the coin-shortage dialog. The spelling
// UNLOCK_ASNWER_MOVIE_ADS is the established name of that result.
enum class DialogCoinShortageCallbackItem : std::int32_t {
  // Cancel takes 0, which shifts the other results one up from DialogCoinShortageType:
  // SHORTAGE_MEMO is 2 while UNLOCK_MEMO_MOVIE_ADS is 3. Map between the two by name, or keep that
  // offset in mind.
  CANCEL = 0,
  UNLOCK_HINT_MOVIE_ADS = 1,
  UNLOCK_ASNWER_MOVIE_ADS = 2,
  UNLOCK_MEMO_MOVIE_ADS = 3,
  AUTO_ANSWER_MOVIE_ADS = 4,
};

// What a rewarded video pays out once watched.
enum class MovieAdsRequestType : std::int32_t {
  // This is also the request type a new RewardedAdSlot holds before its first show, so reading it
  // there does not prove that a hint was asked for.
  MOVIE_ADS_UNLOCK_HINT = 0,
  MOVIE_ADS_UNLOCK_ANSWER = 1,
  // The automatic answer comes before the memo here, the reverse of the shortage enums. A cast
  // from DialogCoinShortageType would therefore swap the two: SHORTAGE_MEMO is 2, and 2 here is
  // the automatic answer.
  MOVIE_ADS_AUTO_ANSWER = 2,
  MOVIE_ADS_UNLOCK_MEMO = 3,
  // The free coin has no counterpart among the shortage reasons, since it is not an alternative to
  // paying for an unlock.
  MOVIE_ADS_GET_FREE_COIN = 4,
};

// The value's name, for logs; "" for a number with no name.
constexpr std::string_view ToString(DialogUnlockHintCallbackItem value) {
  // The switch has no default label, so a compiler with switch warnings on can point out an
  // enumerator added without a case.
  switch (value) {
    case DialogUnlockHintCallbackItem::CANCEL: return "CANCEL";
    case DialogUnlockHintCallbackItem::UNLOCK_MOVIE_ADS: return "UNLOCK_MOVIE_ADS";
    case DialogUnlockHintCallbackItem::UNLOCK_WITH_COINS: return "UNLOCK_WITH_COINS";
    case DialogUnlockHintCallbackItem::UNLOCK_ALL_WITH_COINS: return "UNLOCK_ALL_WITH_COINS";
  }
  // Reached when the enum holds a number outside its named values, for example one cast from an
  // integer; without this return the function would run off its end.
  return "";
}

constexpr std::string_view ToString(DialogUnlockMemoCallbackItem value) {
  // The names here are shared with the hint dialog's results, so a log line with "CANCEL" alone
  // does not tell which dialog it came from.
  switch (value) {
    case DialogUnlockMemoCallbackItem::CANCEL: return "CANCEL";
    case DialogUnlockMemoCallbackItem::UNLOCK_MOVIE_ADS: return "UNLOCK_MOVIE_ADS";
    case DialogUnlockMemoCallbackItem::UNLOCK_WITH_COINS: return "UNLOCK_WITH_COINS";
  }
  return "";
}

constexpr std::string_view ToString(DialogAutoAnswerCallbackItem value) {
  // The returned views point at string literals, which live as long as the program, so callers may
  // keep them.
  switch (value) {
    case DialogAutoAnswerCallbackItem::CANCEL: return "CANCEL";
    case DialogAutoAnswerCallbackItem::ANSWER_MOVIE_ADS: return "ANSWER_MOVIE_ADS";
    case DialogAutoAnswerCallbackItem::ANSWER_WITH_COINS: return "ANSWER_WITH_COINS";
  }
  return "";
}

constexpr std::string_view ToString(DialogCoinShortageType value) {
  // These names carry the SHORTAGE prefix, which keeps a logged reason distinct from a logged
  // result.
  switch (value) {
    case DialogCoinShortageType::SHORTAGE_HINT: return "SHORTAGE_HINT";
    case DialogCoinShortageType::SHORTAGE_ANSWER: return "SHORTAGE_ANSWER";
    case DialogCoinShortageType::SHORTAGE_MEMO: return "SHORTAGE_MEMO";
    case DialogCoinShortageType::SHORTAGE_AUTO_ANSWER: return "SHORTAGE_AUTO_ANSWER";
  }
  return "";
}

constexpr std::string_view ToString(DialogCoinShortageCallbackItem value) {
  switch (value) {
    case DialogCoinShortageCallbackItem::CANCEL: return "CANCEL";
    case DialogCoinShortageCallbackItem::UNLOCK_HINT_MOVIE_ADS: return "UNLOCK_HINT_MOVIE_ADS";
    // The text repeats the enumerator's spelling exactly; keep it equal to the entry in the name
    // table at the end.
    case DialogCoinShortageCallbackItem::UNLOCK_ASNWER_MOVIE_ADS: return "UNLOCK_ASNWER_MOVIE_ADS";
    case DialogCoinShortageCallbackItem::UNLOCK_MEMO_MOVIE_ADS: return "UNLOCK_MEMO_MOVIE_ADS";
    case DialogCoinShortageCallbackItem::AUTO_ANSWER_MOVIE_ADS: return "AUTO_ANSWER_MOVIE_ADS";
  }
  return "";
}

constexpr std::string_view ToString(MovieAdsRequestType value) {
  // As this is constexpr, the name can also be used in compile-time checks.
  switch (value) {
    case MovieAdsRequestType::MOVIE_ADS_UNLOCK_HINT: return "MOVIE_ADS_UNLOCK_HINT";
    case MovieAdsRequestType::MOVIE_ADS_UNLOCK_ANSWER: return "MOVIE_ADS_UNLOCK_ANSWER";
    case MovieAdsRequestType::MOVIE_ADS_AUTO_ANSWER: return "MOVIE_ADS_AUTO_ANSWER";
    case MovieAdsRequestType::MOVIE_ADS_UNLOCK_MEMO: return "MOVIE_ADS_UNLOCK_MEMO";
    case MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN: return "MOVIE_ADS_GET_FREE_COIN";
  }
  return "";
}

}  // namespace kestrova

// These tables pair each enumerator with its name a second time, next to the ToString overloads. A
// new or renamed enumerator has to be entered in both, with the same spelling. They stand after
// the namespace has closed, so each type and value is written with its full kestrova:: name.
KESTROVA_ENUM_NAMES(kestrova::DialogUnlockHintCallbackItem,
                    {"CANCEL", kestrova::DialogUnlockHintCallbackItem::CANCEL},
                    {"UNLOCK_MOVIE_ADS", kestrova::DialogUnlockHintCallbackItem::UNLOCK_MOVIE_ADS},
                    {"UNLOCK_WITH_COINS", kestrova::DialogUnlockHintCallbackItem::UNLOCK_WITH_COINS},
                    {"UNLOCK_ALL_WITH_COINS", kestrova::DialogUnlockHintCallbackItem::UNLOCK_ALL_WITH_COINS})
KESTROVA_ENUM_NAMES(kestrova::DialogUnlockMemoCallbackItem,
                    {"CANCEL", kestrova::DialogUnlockMemoCallbackItem::CANCEL},
                    {"UNLOCK_MOVIE_ADS", kestrova::DialogUnlockMemoCallbackItem::UNLOCK_MOVIE_ADS},
                    {"UNLOCK_WITH_COINS", kestrova::DialogUnlockMemoCallbackItem::UNLOCK_WITH_COINS})
KESTROVA_ENUM_NAMES(kestrova::DialogAutoAnswerCallbackItem,
                    {"CANCEL", kestrova::DialogAutoAnswerCallbackItem::CANCEL},
                    {"ANSWER_MOVIE_ADS", kestrova::DialogAutoAnswerCallbackItem::ANSWER_MOVIE_ADS},
                    {"ANSWER_WITH_COINS", kestrova::DialogAutoAnswerCallbackItem::ANSWER_WITH_COINS})
KESTROVA_ENUM_NAMES(kestrova::DialogCoinShortageType,
                    {"SHORTAGE_HINT", kestrova::DialogCoinShortageType::SHORTAGE_HINT},
                    {"SHORTAGE_ANSWER", kestrova::DialogCoinShortageType::SHORTAGE_ANSWER},
                    {"SHORTAGE_MEMO", kestrova::DialogCoinShortageType::SHORTAGE_MEMO},
                    {"SHORTAGE_AUTO_ANSWER", kestrova::DialogCoinShortageType::SHORTAGE_AUTO_ANSWER})
KESTROVA_ENUM_NAMES(kestrova::DialogCoinShortageCallbackItem,
                    {"CANCEL", kestrova::DialogCoinShortageCallbackItem::CANCEL},
                    {"UNLOCK_HINT_MOVIE_ADS", kestrova::DialogCoinShortageCallbackItem::UNLOCK_HINT_MOVIE_ADS},
                    {"UNLOCK_ASNWER_MOVIE_ADS", kestrova::DialogCoinShortageCallbackItem::UNLOCK_ASNWER_MOVIE_ADS},
                    {"UNLOCK_MEMO_MOVIE_ADS", kestrova::DialogCoinShortageCallbackItem::UNLOCK_MEMO_MOVIE_ADS},
                    {"AUTO_ANSWER_MOVIE_ADS", kestrova::DialogCoinShortageCallbackItem::AUTO_ANSWER_MOVIE_ADS})
KESTROVA_ENUM_NAMES(kestrova::MovieAdsRequestType,
                    {"MOVIE_ADS_UNLOCK_HINT", kestrova::MovieAdsRequestType::MOVIE_ADS_UNLOCK_HINT},
                    {"MOVIE_ADS_UNLOCK_ANSWER", kestrova::MovieAdsRequestType::MOVIE_ADS_UNLOCK_ANSWER},
                    {"MOVIE_ADS_AUTO_ANSWER", kestrova::MovieAdsRequestType::MOVIE_ADS_AUTO_ANSWER},
                    {"MOVIE_ADS_UNLOCK_MEMO", kestrova::MovieAdsRequestType::MOVIE_ADS_UNLOCK_MEMO},
                    {"MOVIE_ADS_GET_FREE_COIN", kestrova::MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN})
