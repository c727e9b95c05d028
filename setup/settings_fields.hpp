// The settings of GABBLER.DAT as the settings text names them: each with its comment,
// its place in the configuration record and the rule its option page applies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/bytes.hpp"
#include "common/configuration.hpp"

namespace gabbler {

enum class SettingKind { number, text, time };

// What a text answer must look like on its option page.
struct SettingTextRule {
  size_t longest = 0;
  size_t shortest = 0;       // 0: may be empty
  bool directory = false;    // ends in "/" when not empty
  bool tunePath = false;     // a name without "." is a directory and ends in "/"
  bool driveLetters = false; // the letters class, in capitals
};

// One setting: its name in the text, its comment, where it lives in the record and the
// rule its option page applies.
struct Setting {
  std::string name;
  std::string comment;
  SettingKind kind = SettingKind::number;
  int16_t Configuration::*i16 = nullptr;
  int32_t Configuration::*i32 = nullptr;
  std::string Configuration::*text = nullptr;
  int day = -1;  // paging hours: the weekday, Sunday 0
  bool until = false;
  int64_t lowest = 0;
  int64_t highest = 0;
  SettingTextRule check;

  int64_t number(const Configuration& c) const { return i16 ? c.*i16 : c.*i32; }
  void setNumber(Configuration& c, int64_t v) const {
    if (i16) c.*i16 = int16_t(v);
    else c.*i32 = int32_t(v);
  }
  std::string string(const Configuration& c) const {
    if (text) return c.*text;
    const PageHours& h = c.pageHours[size_t(day)];
    return padText(until ? h.until : h.from, 5);
  }
  void setString(Configuration& c, const std::string& v) const {
    if (text) {
      c.*text = v;
      return;
    }
    PageHours& h = c.pageHours[size_t(day)];
    (until ? h.until : h.from) = v;
  }
};

// Every setting, in the order of GABBLER.DAT.
const std::vector<Setting>& settingFields();

}  // namespace gabbler
