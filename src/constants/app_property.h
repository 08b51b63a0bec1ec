// The game's fixed constants, grouped the way the rest of the code names them
// (AppProperty::Define::FILE_NAME_SYSTEM, AppProperty::SN::SN_SCENE_HOME, ...).
// Each group is a namespace so that new constants join their group here.
#pragma once

#include <string_view>

namespace kestrova::AppProperty {

// Save files, their keys and other general settings.
namespace Define {

// Per-stage progress file: FILE_NAME_PREFIX + stage id + FILE_NAME_EXTENSION.
inline constexpr std::string_view FILE_NAME_PREFIX = "f_";
inline constexpr std::string_view FILE_NAME_EXTENSION = ".es3";

// The global save files; each holds exactly one key.
inline constexpr std::string_view FILE_NAME_SYSTEM = "f_system.es3";
inline constexpr std::string_view FILE_NAME_CONFIG = "f_config.es3";
inline constexpr std::string_view FILE_NAME_RECORDS = "f_records.es3";
inline constexpr std::string_view FILE_NAME_MISSION = "f_mission.es3";
inline constexpr std::string_view FILE_NAME_SEND_DATAS = "f_senddatas.es3";

inline constexpr std::string_view STR_SYSTEM = "system";
inline constexpr std::string_view STR_CONFIG = "config";
inline constexpr std::string_view STR_RECORDS = "records";
inline constexpr std::string_view STR_MISSION = "mission";
inline constexpr std::string_view STR_SEND_DATAS = "senddatas";

// Keys of a stage's progress file, and its hint file's suffix and key.
inline constexpr std::string_view STR_ROOMS = "rooms";
inline constexpr std::string_view STR_ITEMS = "items";
inline constexpr std::string_view STR_KEY_EVENTS = "keyevents";
inline constexpr std::string_view STR_SYSTEM_EVENTS = "sysevents";
inline constexpr std::string_view STR_GIMMICKS = "gimmicks";
inline constexpr std::string_view FILE_NAME_HINTS = "_hints";
inline constexpr std::string_view STR_HINTS = "hints";

// The share texts of the game (the ending's share button).
inline constexpr const char* APP_SHARE_STRING_JP = "ステージ更新型！脱出ゲーム ケストローヴァ";
inline constexpr const char* APP_SHARE_STRING_EN = "Can you escape from every situation?";
inline constexpr const char* APP_SHARE_TAG_JP = "#脱出ゲーム #ケストローヴァ #TOLVANE";
inline constexpr const char* APP_SHARE_TAG_EN = "#EscapeGame #Kestrova #TOLVANE";

// The story ids: the opening and the three endings.
inline constexpr std::string_view STR_OP1 = "op001";
inline constexpr std::string_view STR_ED1 = "ed001";
inline constexpr std::string_view STR_ED2 = "ed002";
inline constexpr std::string_view STR_ED3 = "ed003";
// The home catalogue's layout: every series row is MIN_HEIGHT_FOR_THUMBNAIL
// high; a stage cell is as wide as its thumbnail size asks.
inline constexpr float MIN_HEIGHT_FOR_THUMBNAIL = 400.0f;
inline constexpr float MIN_WIDTH_FOR_THUMBNAIL_S = 208.0f;
inline constexpr float MIN_WIDTH_FOR_THUMBNAIL_M = 352.0f;
inline constexpr float MIN_WIDTH_FOR_THUMBNAIL_L = 718.0f;

}  // namespace Define

// Event id prefixes, tested in this order: a puzzle, a key event, a system
// event, an object action.
namespace PREFIX {

inline constexpr std::string_view GIMMICK = "gimmick";
inline constexpr std::string_view KEY_EVENT = "ke";
inline constexpr std::string_view SYSTEM_EVENT = "sy";
inline constexpr std::string_view OBJECT_ACTION = "ac";

}  // namespace PREFIX

// Scene names.
namespace SN {

inline constexpr std::string_view SN_SCENE_HOME = "HomeScene";
inline constexpr std::string_view SN_SCENE_LOADING = "LoadingScene";

}  // namespace SN

// Fixed texts.
namespace CT {

// A stage's number in the catalogue: the prefix directly followed by its
// position in the series, counted from 1 ("STAGE1").
inline constexpr std::string_view CT_STAGE_NUMBER_TEXT_PREFIX_EN = "STAGE";
inline constexpr std::string_view CT_STAGE_NUMBER_TEXT_PREFIX_JP = "ステージ";

}  // namespace CT

// Volume limits: the settings sliders run from 0 to these values.
namespace VL {

inline constexpr float VL_MAX_BGM_VALUE = 10.0f;
inline constexpr float VL_MAX_SE_VALUE = 10.0f;

}  // namespace VL

// Parts of earned-record ids: lower-case stage id + STR_RECORDS_STAGE_CLEAR_SUFFIX
// for a clear, lower-case stage id + "_" + badge id for a badge.
namespace DEFINE_RECORDS {

inline constexpr std::string_view STR_RECORDS_STAGE_CLEAR_SUFFIX = "_clear";
inline constexpr std::string_view STR_BRONZE_BADGE_ID = "badge001";
inline constexpr std::string_view STR_SILVER_BADGE_ID = "badge002";
inline constexpr std::string_view STR_GOLD_BADGE_ID = "badge003";

}  // namespace DEFINE_RECORDS

// Stage content packages: a stage's package is AB_NAME + lower-case stage id,
// read from the packaged data folder + "/" + STREAMING_ASSETS_SUB_DIR.
namespace AB {

inline constexpr std::string_view AB_NAME = "ab_";
inline constexpr std::string_view STREAMING_ASSETS_SUB_DIR = "Android/";

}  // namespace AB

// The missions every mission list holds, unlocked by other means than records.
namespace DEFINE_MISSION {

inline constexpr std::string_view STR_MISSION_DAILY_LOGIN_ID = "mis_daily_login";
inline constexpr std::string_view STR_MISSION_REVIEW_APP_ID = "mis_review_app";
inline constexpr std::string_view STR_MISSION_SHARE_APP_ID = "mis_share_app";

}  // namespace DEFINE_MISSION

// Coin prices, the unlock-all discount and the daily free coins. The
// spellings ASNWER are the established names of these constants.
namespace NUMBER_OF_COIN {

inline constexpr int UNLOCK_ONE_HINT = 1;
inline constexpr int UNLOCK_ONE_ASNWER = 1;
inline constexpr int UNLOCK_MEMO = 2;
inline constexpr int AUTO_ANSWER = 1;
inline constexpr float DISCOUNT_RATE_UNLOCK_ALL_HINTS_AND_ASNWERS = 0.2f;
inline constexpr int MAX_LIMIT_UNLOCK_ALL_HINTS_AND_ASNWERS = 30;
inline constexpr int MIN_LIMIT_UNLOCK_ALL_HINTS_AND_ASNWERS = 1;
inline constexpr int MAX_LIMIT_GET_FREE_COIN_1DAY = 2;
inline constexpr int GET_FREE_COIN_1DAY_NUMBER = 1;

}  // namespace NUMBER_OF_COIN

// Dialog texts of the mission rewards; the number of coins goes between the
// two parts of a message.
namespace DI {

inline constexpr std::string_view DI_HEADER_TITLE_CONFIRM_EN1 = "CONFIRM";
inline constexpr std::string_view DI_HEADER_TITLE_CONFIRM_JP1 = "確認";
inline constexpr std::string_view DI_OK_MISSION_RECEIVED_COINS_EN1 = "You have received <color=#D00F0F>";
inline constexpr std::string_view DI_OK_MISSION_RECEIVED_COINS_EN2 = " coin</color> as the mission reward.";
inline constexpr std::string_view DI_OK_MISSION_RECEIVED_COINS_JP1 = "ミッション報酬として\n<color=#D00F0F>";
inline constexpr std::string_view DI_OK_MISSION_RECEIVED_COINS_JP2 = "コイン</color>受け取りました";

}  // namespace DI
// Rewarded video ads: how many failed show attempts force a new load, and
// the texts of the notice a video that cannot start shows.
namespace Define {

inline constexpr int RETRY_COUNT_FOR_SHOW_AD = 2;

}  // namespace Define

namespace NW {

inline constexpr const char* NW_REWARD_AD_ERROR_TITLE_EN = "CONFIRM";
inline constexpr const char* NW_REWARD_AD_ERROR_TITLE_JP = "確認";
inline constexpr const char* NW_REWARD_AD_ERROR1_EN = "Ads could not be loaded.\nPlease try again.";
inline constexpr const char* NW_REWARD_AD_ERROR1_JP = "動画広告の読み込みができません\n時間を空けて再度お試しください";

}  // namespace NW

}  // namespace kestrova::AppProperty
