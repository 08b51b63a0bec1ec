// The progress records of one stage, saved in "f_" + stage id + ".es3" and
// "f_" + stage id + "_hints.es3".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct SaveItem {
  // The type name as data, spelled apart from the struct so that renaming the struct in C++ does
  // not change it.
  static constexpr std::string_view kSaveTypeName = "SaveItem";
  std::string itemId;
  std::int32_t itemCount = 0;

  template <class V>
  void Fields(V& v) {
    v("itemId", itemId);
    v("itemCount", itemCount);
  }
  // Compares the members in declaration order; the static type name takes no part.
  bool operator==(const SaveItem&) const = default;
};

struct SaveKeyEvent {
  static constexpr std::string_view kSaveTypeName = "SaveKeyEvent";
  std::string keyEventId;
  // Stored apart from the record's existence: a record may be present with false here, and
  // StageProgress treats that the same as having no record.
  bool isExecuted = false;

  template <class V>
  void Fields(V& v) {
    v("keyEventId", keyEventId);
    v("isExecuted", isExecuted);
  }
  bool operator==(const SaveKeyEvent&) const = default;
};

struct SaveSystemEvent {
  static constexpr std::string_view kSaveTypeName = "SaveSystemEvent";
  std::string systemEventId;
  bool isExecuted = false;

  template <class V>
  void Fields(V& v) {
    v("systemEventId", systemEventId);
    v("isExecuted", isExecuted);
  }
  bool operator==(const SaveSystemEvent&) const = default;
};

struct SaveGimmick {
  static constexpr std::string_view kSaveTypeName = "SaveGimmick";
  std::string gimmickId;
  std::vector<std::int32_t> inputValueList;
  bool isExecuted = false;

  template <class V>
  void Fields(V& v) {
    v("gimmickId", gimmickId);
    v("inputValueList", inputValueList);
    v("isExecuted", isExecuted);
  }
  // Includes the input values, compared by length and then position, so {1, 2} and {2, 1} make two
  // gimmicks unequal even when id and isExecuted agree.
  bool operator==(const SaveGimmick&) const = default;
};

struct SaveHint {
  static constexpr std::string_view kSaveTypeName = "SaveHint";
  std::string hintId;
  // Independent of unlockAnswer: the record accepts any combination of the two flags.
  bool unlockHint = false;
  bool unlockAnswer = false;

  template <class V>
  void Fields(V& v) {
    v("hintId", hintId);
    v("unlockHint", unlockHint);
    v("unlockAnswer", unlockAnswer);
  }
  bool operator==(const SaveHint&) const = default;
};

}  // namespace kestrova
