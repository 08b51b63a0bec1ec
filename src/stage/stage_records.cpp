/*
 * Turns the two stage enums into the spelling of their enumerators, with one switch per type. The
 * results are string literals, so a caller may keep the pointer and must not free it. Neither
 * switch has a default label, which lets a compiler that warns about unhandled enumerators point
 * at a missing case when an enum grows. The same spellings appear in the KESTROVA_ENUM_NAMES
 * tables of the header, so a new or renamed value has to be entered in both places.
 */
#include "stage/stage_records.h"

namespace kestrova {

const char* ToString(TouchEventType type) {
  switch (type) {
    case TouchEventType::EVENT_NULL: return "EVENT_NULL";
    case TouchEventType::GET_ITEM: return "GET_ITEM";
    case TouchEventType::OBJECT_ACTION: return "OBJECT_ACTION";
    case TouchEventType::KEY_EVENT: return "KEY_EVENT";
    case TouchEventType::GIMMICK: return "GIMMICK";
    case TouchEventType::MOVE_ROOM: return "MOVE_ROOM";
    case TouchEventType::SET_OR_GET_ITEM: return "SET_OR_GET_ITEM";
    case TouchEventType::ITEM_CHANGE_STATE: return "ITEM_CHANGE_STATE";
    case TouchEventType::ITEM_DISASSEMBLE: return "ITEM_DISASSEMBLE";
    case TouchEventType::ITEM_CHANGE_SELF: return "ITEM_CHANGE_SELF";
    case TouchEventType::DISPLAY_MESSAGE: return "DISPLAY_MESSAGE";
    case TouchEventType::GET_BADGE: return "GET_BADGE";
    case TouchEventType::CLEAR_GAME: return "CLEAR_GAME";
  }
  // Reached by a value without an enumerator, such as 8 cast to TouchEventType; the fixed
  // underlying type lets the enum hold any std::int32_t.
  return "UNKNOWN";
}

const char* ToString(MoveRoomType type) {
  switch (type) {
    case MoveRoomType::MOVE_NULL: return "MOVE_NULL";
    case MoveRoomType::MOVE_WALK: return "MOVE_WALK";
    case MoveRoomType::MOVE_RUN: return "MOVE_RUN";
    case MoveRoomType::MOVE_SNEAK: return "MOVE_SNEAK";
    case MoveRoomType::MOVE_STAIR_WALK: return "MOVE_STAIR_WALK";
    case MoveRoomType::MOVE_STAIR_RUN: return "MOVE_STAIR_RUN";
    case MoveRoomType::MOVE_STAIR_SNEAK: return "MOVE_STAIR_SNEAK";
    case MoveRoomType::MOVE_LADDER_SLOW: return "MOVE_LADDER_SLOW";
    case MoveRoomType::MOVE_LADDER_FAST: return "MOVE_LADDER_FAST";
    case MoveRoomType::MOVE_FADE: return "MOVE_FADE";
    case MoveRoomType::MOVE_JET_SLOW: return "MOVE_JET_SLOW";
    case MoveRoomType::MOVE_JET_FAST: return "MOVE_JET_FAST";
    case MoveRoomType::MOVE_JET_LANDING: return "MOVE_JET_LANDING";
    case MoveRoomType::MOVE_TV: return "MOVE_TV";
    case MoveRoomType::MOVE_DIVE_INTO_WATER: return "MOVE_DIVE_INTO_WATER";
    case MoveRoomType::MOVE_NO_SOUND: return "MOVE_NO_SOUND";
  }
  return "UNKNOWN";
}

}  // namespace kestrova
