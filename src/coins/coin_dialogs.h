// The four coin dialogs: unlock a hint (or an answer, or everything of the
// stage), unlock the memo, have a puzzle answered automatically, and the
// notice that the coins do not suffice. They follow the convention of every
// dialog (ui/dialog_ok_controller.h): ShowDialog stores the caller's handler,
// fills the texts with the balance of that moment and shows the panel.
//
// Their buttons: the video button plays the click and reports without
// hiding (the caller hides the dialog once the video has started); the coin
// buttons hide first and report with no sound of their own (the caller
// plays the payment's or the shortage's); cancel plays the click, hides and
// reports CANCEL.
#pragma once

#include "coins/coin_types.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "stage/stage_hooks.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

class DialogUnlockHintController : public DialogBase<DialogUnlockHintCallbackItem>, public UnlockHintDialogHook {
  KESTROVA_COMPONENT("DialogUnlockHintController")
 public:
  platform::ComponentRef<platform::Text> _myCoinText;
  platform::ComponentRef<platform::Text> _unlockCoinText;
  platform::ComponentRef<platform::Text> _unlockAllHintsCoinText;
  platform::ComponentRef<platform::Text> _unlockAllHintsCoinRemarksText;
  platform::ObjectRef _unlockAllHintsCoinButton;  // not driven by code
  // The scene's buttons; any may be missing.
  platform::ComponentRef<platform::Button> movieAdsButton;
  platform::ComponentRef<platform::Button> unlockWithCoinsButton;
  platform::ComponentRef<platform::Button> unlockAllWithCoinsButton;
  platform::ComponentRef<platform::Button> cancelButton;

  template <class V>
  void Fields(V& v) {
    DialogFields(v);
    v("_myCoinText", _myCoinText);
    v("_unlockCoinText", _unlockCoinText);
    v("_unlockAllHintsCoinText", _unlockAllHintsCoinText);
    v("_unlockAllHintsCoinRemarksText", _unlockAllHintsCoinRemarksText);
    v("_unlockAllHintsCoinButton", _unlockAllHintsCoinButton);
    v("movieAdsButton", movieAdsButton);
    v("unlockWithCoinsButton", unlockWithCoinsButton);
    v("unlockAllWithCoinsButton", unlockAllWithCoinsButton);
    v("cancelButton", cancelButton);
  }

  // One hint (`isAnswer` false) or one answer, or all for `unlockAllTotalCoins`.
  void ShowDialog(bool isAnswer, int unlockAllTotalCoins, OnCompleteDelegate completeHandler);
  void RefreshProcess();
  void ButtonClickForDialogMovieAds();
  void ButtonClickForDialogUnlockWithCoins();
  void ButtonClickForDialogUnlockAllWithCoins();
  void ButtonClickForDialogCancel();

  bool IsAnswer() const { return _isAnswer; }

  // UnlockHintDialogHook
  void Show(bool isAnswer, int unlockAllTotalCoins, Handler handler) override {
    ShowDialog(isAnswer, unlockAllTotalCoins, std::move(handler));
  }
  void Hide() override { HideDialog(); }

 protected:
  void OnEnable() override;

 private:
  bool _isAnswer = false;
  int _unlockAllTotalCoins = 0;
};

class DialogUnlockMemoController : public DialogBase<DialogUnlockMemoCallbackItem>, public UnlockMemoDialogHook {
  KESTROVA_COMPONENT("DialogUnlockMemoController")
 public:
  platform::ComponentRef<platform::Text> _myCoinText;
  platform::ComponentRef<platform::Text> _unlockCoinText;
  platform::ComponentRef<platform::Button> movieAdsButton;
  platform::ComponentRef<platform::Button> unlockWithCoinsButton;
  platform::ComponentRef<platform::Button> cancelButton;

  template <class V>
  void Fields(V& v) {
    DialogFields(v);
    v("_myCoinText", _myCoinText);
    v("_unlockCoinText", _unlockCoinText);
    v("movieAdsButton", movieAdsButton);
    v("unlockWithCoinsButton", unlockWithCoinsButton);
    v("cancelButton", cancelButton);
  }

  void ShowDialog(OnCompleteDelegate completeHandler);
  void RefreshProcess();
  void ButtonClickForDialogMovieAds();
  void ButtonClickForDialogUnlockWithCoins();
  void ButtonClickForDialogCancel();

  void Show(Handler handler) override { ShowDialog(std::move(handler)); }
  void Hide() override { HideDialog(); }

 protected:
  void OnEnable() override;
};

class DialogAutoAnswerController : public DialogBase<DialogAutoAnswerCallbackItem>, public AutoAnswerDialogHook {
  KESTROVA_COMPONENT("DialogAutoAnswerController")
 public:
  platform::ComponentRef<platform::Text> _myCoinText;
  platform::ComponentRef<platform::Text> _unlockCoinText;
  platform::ComponentRef<platform::Button> movieAdsButton;
  platform::ComponentRef<platform::Button> unlockWithCoinsButton;
  platform::ComponentRef<platform::Button> cancelButton;

  template <class V>
  void Fields(V& v) {
    DialogFields(v);
    v("_myCoinText", _myCoinText);
    v("_unlockCoinText", _unlockCoinText);
    v("movieAdsButton", movieAdsButton);
    v("unlockWithCoinsButton", unlockWithCoinsButton);
    v("cancelButton", cancelButton);
  }

  void ShowDialog(OnCompleteDelegate completeHandler);
  void RefreshProcess();
  void ButtonClickForDialogMovieAds();
  // Reports ANSWER_WITH_COINS.
  void ButtonClickForDialogUnlockWithCoins();
  void ButtonClickForDialogCancel();

  void Show(Handler handler) override { ShowDialog(std::move(handler)); }
  void Hide() override { HideDialog(); }

 protected:
  void OnEnable() override;
};

class DialogCoinShortageController : public DialogBase<DialogCoinShortageCallbackItem>, public CoinShortageDialogHook {
  KESTROVA_COMPONENT("DialogCoinShortageController")
 public:
  platform::ComponentRef<platform::Text> _myCoinText;
  platform::ComponentRef<platform::Button> movieAdsButton;
  platform::ComponentRef<platform::Button> cancelButton;

  template <class V>
  void Fields(V& v) {
    DialogFields(v);
    v("_myCoinText", _myCoinText);
    v("movieAdsButton", movieAdsButton);
    v("cancelButton", cancelButton);
  }

  void ShowDialog(DialogCoinShortageType coinShortageType, OnCompleteDelegate completeHandler);
  void RefreshProcess();
  // Reports the video of the shortage's kind: hint 1, answer 2, memo 3, automatic answer 4.
  void ButtonClickForDialogMovieAds();
  void ButtonClickForDialogCancel();

  DialogCoinShortageType CoinShortageType() const { return _coinShortageType; }

  void Show(DialogCoinShortageType type, Handler handler) override { ShowDialog(type, std::move(handler)); }
  void Hide() override { HideDialog(); }

 protected:
  void OnEnable() override;

 private:
  DialogCoinShortageType _coinShortageType = DialogCoinShortageType::SHORTAGE_HINT;
};

}  // namespace kestrova
