// Collaborators of the stage manager that later screens provide (title,
// tutorial, menu, gimmicks, messages, badges). The stage manager finds them on
// the objects its scene wires in; when an object or interface is missing the
// step that would use it does nothing.
#pragma once

#include <functional>
#include <string>

#include "coins/coin_types.h"

namespace kestrova {

class StageTitleHook {
 public:
  virtual ~StageTitleHook() = default;
  virtual void ShowStageTitle() = 0;
  virtual void HideStageTitle() = 0;
  virtual bool IsStageTitleActive() const = 0;
};

class TutorialHook {
 public:
  virtual ~TutorialHook() = default;
  virtual void ShowTutorial(bool bootFromMenu) = 0;
  // What runs when the tutorial closes (its CompleteHandler); the story hands
  // its own ending on this way.
  virtual void SetCompleteHandler(std::function<void()> handler) = 0;
};

// Told each time a game starts or resumes on the stage (StartGame), after the
// start room is shown: `newGame` when no progress was saved for the stage.
// The stage manager tells every active component of the scene that has it.
class GameStartListener {
 public:
  virtual ~GameStartListener() = default;
  virtual void OnGameStarted(bool newGame) = 0;
};

// What the menu asks of the home scene: whether it takes touches, and to
// rebuild itself after the language changed.
class HomeMenuHook {
 public:
  virtual ~HomeMenuHook() = default;
  virtual bool IsAvailableTouch() const = 0;
  virtual void RefreshForChangeLanguage() = 0;
};

class MenuHook {
 public:
  virtual ~MenuHook() = default;
  virtual void OpenMenu() = 0;
  virtual bool IsMenuActive() const = 0;
  virtual void RefreshMenuState() {}
  virtual void RefreshUnreadIconState() {}
};

// ---- missions, play statistics and credits (used by the clear and badges) ----

// The mission screen's rules other screens call: the re-check after a
// record was earned, and the daily login bonus's reset and unlock.
class MissionHook {
 public:
  virtual ~MissionHook() = default;
  virtual void CheckAllMissionsAndUnlock() = 0;
  // Returns a saved mission to locked (both flags off); nothing when unsaved.
  virtual void ResetMission(const std::string& missionId) = 0;
  // Unlocks the daily, review and share missions the system record owes.
  virtual void UnlockMissionStatusForDailyLoginAndReviewAndShare(bool needRefreshAllStatus) = 0;
};

// The play-statistics uploads. The checks answer whether the stats service
// has already accepted that count for the stage `dataId`; the sends start
// one upload for the running stage.
class StatsUploadHook {
 public:
  virtual ~StatsUploadHook() = default;
  virtual bool IsSendStartCompletedForDataServer(const std::string& dataId) const = 0;
  virtual bool IsSendClearCompletedForDataServer(const std::string& dataId) const = 0;
  virtual bool IsSendGetGoldBadgeCompletedForDataServer(const std::string& dataId) const = 0;
  virtual bool IsSendGetSilverBadgeCompletedForDataServer(const std::string& dataId) const = 0;
  virtual bool IsSendGetBronzeBadgeCompletedForDataServer(const std::string& dataId) const = 0;
  virtual void SendPlayCount() = 0;
  virtual void SendClearCount() = 0;
  virtual void SendGoldBadgeCount() = 0;
  virtual void SendSilverBadgeCount() = 0;
  virtual void SendBronzeBadgeCount() = 0;
};

// The credits panel the result screen opens.
class CreditHook {
 public:
  virtual ~CreditHook() = default;
  virtual void ShowCredit() = 0;
};

// ---- the automatic answer of a puzzle: its dialogs ----

// The dialog that offers to solve the open puzzle for a coin or a video.
class AutoAnswerDialogHook {
 public:
  using Handler = std::function<void(DialogAutoAnswerCallbackItem result)>;
  virtual ~AutoAnswerDialogHook() = default;
  virtual void Show(Handler handler) = 0;
  virtual void Hide() = 0;
};

// The dialog shown when the player has too few coins for `type`.
class CoinShortageDialogHook {
 public:
  using Handler = std::function<void(DialogCoinShortageCallbackItem result)>;
  virtual ~CoinShortageDialogHook() = default;
  virtual void Show(DialogCoinShortageType type, Handler handler) = 0;
  virtual void Hide() = 0;
};

// ---- hints and memo: their unlock dialogs and what a watched video pays ----

// The dialog that offers one hint (or, with `isAnswer`, one answer) for a
// coin or a video, and everything of the stage for `unlockAllTotalCoins`.
class UnlockHintDialogHook {
 public:
  using Handler = std::function<void(DialogUnlockHintCallbackItem result)>;
  virtual ~UnlockHintDialogHook() = default;
  virtual void Show(bool isAnswer, int unlockAllTotalCoins, Handler handler) = 0;
  virtual void Hide() = 0;
};

// The dialog that offers the memo pad for coins or a video.
class UnlockMemoDialogHook {
 public:
  using Handler = std::function<void(DialogUnlockMemoCallbackItem result)>;
  virtual ~UnlockMemoDialogHook() = default;
  virtual void Show(Handler handler) = 0;
  virtual void Hide() = 0;
};

// What a video watched for a hint or an answer pays: the hint page unlocks
// its current hint (or its answer) and shows it.
class HintRewardHook {
 public:
  virtual ~HintRewardHook() = default;
  virtual void UnlockOneHintProcess() = 0;
  virtual void UnlockOneAnswerProcess() = 0;
};

// What a video watched for the memo pays.
class MemoRewardHook {
 public:
  virtual ~MemoRewardHook() = default;
  virtual void UnlockMemoProcess() = 0;
};

// The free coin a video pays, granted by the menu.
class FreeCoinRewardHook {
 public:
  virtual ~FreeCoinRewardHook() = default;
  virtual void GetFreeCoin(int coinValue) = 0;
};

}  // namespace kestrova
