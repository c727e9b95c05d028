#include "setup/settings_text.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>

#include "common/bytes.hpp"
#include "common/text.hpp"

namespace gabbler {

namespace {

constexpr std::array<const char*, 7> dayKeys = {"sunday",   "monday", "tuesday", "wednesday",
                                                "thursday", "friday", "saturday"};
constexpr std::array<const char*, 7> dayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

enum class Kind { number, text, time };

// What a text answer must look like on its option page.
struct TextCheck {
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
  Kind kind = Kind::number;
  int16_t Configuration::*i16 = nullptr;
  int32_t Configuration::*i32 = nullptr;
  std::string Configuration::*text = nullptr;
  int day = -1;  // paging hours: the weekday, Sunday 0
  bool until = false;
  int64_t lowest = 0;
  int64_t highest = 0;
  TextCheck check;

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

Setting number(const char* name, int16_t Configuration::*field, int64_t lowest, int64_t highest,
               const char* comment) {
  Setting s;
  s.name = name;
  s.comment = comment;
  s.i16 = field;
  s.lowest = lowest;
  s.highest = highest;
  return s;
}

Setting level(const char* name, int32_t Configuration::*field, const char* comment) {
  Setting s;
  s.name = name;
  s.comment = comment;
  s.i32 = field;
  s.lowest = 0;
  s.highest = 99999;
  return s;
}

Setting switchSetting(const char* name, int16_t Configuration::*field, const char* comment) {
  return number(name, field, 0, 1, comment);
}

Setting textSetting(const char* name, std::string Configuration::*field, TextCheck check,
                    const char* comment) {
  Setting s;
  s.name = name;
  s.comment = comment;
  s.kind = Kind::text;
  s.text = field;
  s.check = check;
  return s;
}

// The settings in the order of the file; one list serves the writer and the reader.
std::vector<Setting> makeSettings() {
  using C = Configuration;
  std::vector<Setting> all;
  for (int day = 0; day < 7; ++day) {
    for (bool until : {false, true}) {
      Setting s;
      s.name = std::string(until ? "pageUntilTime." : "pageFromTime.") + dayKeys[size_t(day)];
      s.comment = std::string(dayNames[size_t(day)]) + ": paging allowed " +
                  (until ? "until" : "from") + " this time, \"00:00\" to \"24:00\"" +
                  (until ? " (equal times: no paging that day)." : ".");
      s.kind = Kind::time;
      s.day = day;
      s.until = until;
      all.push_back(s);
    }
  }
  all.push_back(number("maxChatters", &C::maxChatters, 2, 250,
                       "People chatting at once over all chats; sizes the .CHT files. 2 to 250."));
  all.push_back(number("inactivityTimeout", &C::inactivityTimeout, 0, 999,
                       "Seconds without typing before a user is warned, then disconnected. 0 to 999."));
  all.push_back(number("scrollPercent", &C::scrollPercent, 1, 100,
                       "Percentage of a chat window scrolled away when its last line is passed. 1 to 100."));
  all.push_back(number("chatCount", &C::chatCount, 1, 20,
                       "Chats the door offers; always equal to chatsToSelect (the setup keeps it so)."));
  all.push_back(number("screenLines", &C::screenLines, 12, 999,
                       "Screen lines of a user when neither the BBS nor the command line tells. 12 to 999."));
  all.push_back(number("maxUsersPerChat", &C::maxUsersPerChat, 1, 16,
                       "Member slots per chat; sizes the .CHT files. 1 to 16, normally 16."));
  all.push_back(number("bbsType", &C::bbsType, 1, 9,
                       "1 Remote Access, 2 Maximus, 3 Opus, 4 SuperBBS, 5 QuickBBS, 6 network without BBS, 9 other (0: not configured yet)."));
  all.push_back(number("separatorChar", &C::separatorChar, 32, 255,
                       "Character code of the line between chat windows (196, or 45 for plain terminals). 32 to 255."));
  all.push_back(number("chatsToSelect", &C::chatsToSelect, 1, 20,
                       "Number of chats users can select from. 1 to 20."));
  all.push_back(number("logMode", &C::logMode, 1, 2, "Style of the log lines: 1 FrontDoor, 2 RA-Expanded."));
  all.push_back(level("levelPrivateOneLiner", &C::levelPrivateOneLiner,
                      "Lowest security level that may send private one-liners. 0 to 99999."));
  all.push_back(level("sysopLevel", &C::sysopLevel,
                      "Security level of the sysop: private chats can be listed and joined. 0 to 99999."));
  all.push_back(switchSetting("pagingAllowed", &C::pagingAllowed, "Users may page the sysop: 0 no, 1 yes."));
  all.push_back(switchSetting("downloadAllowed", &C::downloadAllowed,
                              "Users may download files during a chat: 0 no, 1 yes."));
  all.push_back(level("levelSaveMessage", &C::levelSaveMessage,
                      "Lowest level that may save window text as a message to another user. 0 to 99999."));
  all.push_back(switchSetting("messageWritingAllowed", &C::messageWritingAllowed,
                              "Users may save window text as a message: 0 no, 1 yes."));
  all.push_back(switchSetting("checkFileFlags", &C::checkFileFlags,
                              "Downloads check the user's flags against the file area's: 0 no, 1 yes."));
  all.push_back(switchSetting("useKbRatio", &C::useKbRatio,
                              "Downloads respect the KB download/upload ratio: 0 no, 1 yes."));
  all.push_back(switchSetting("macrosEnabled", &C::macrosEnabled, "The door expands macros: 0 no, 1 yes."));
  all.push_back(switchSetting("useFileRatio", &C::useFileRatio,
                              "Downloads respect the file download/upload ratio: 0 no, 1 yes."));
  all.push_back(switchSetting("messageBaseType", &C::messageBaseType,
                              "Message base for saved messages: 0 none, 1 Hudson."));
  all.push_back(number("messageArea", &C::messageArea, 1, 999,
                       "Hudson board number saved messages go to. 1 to 999 (0: not set)."));
  all.push_back(switchSetting("flashLockLeds", &C::flashLockLeds,
                              "Flash the Num and Scroll Lock lights while the sysop is paged: 0 no, 1 yes."));
  all.push_back(level("levelAskUsers", &C::levelAskUsers,
                      "Lowest level that may ask users on other lines to join or message them. 0 to 99999."));
  all.push_back(switchSetting("useHandles", &C::useHandles,
                              "Use the caller's handle (alias) instead of his name: 0 no, 1 yes."));
  all.push_back(number("charZone1Below", &C::charZone1Below, 0, 255,
                       "First extra character zone: the code just below its first code. 0 to 255."));
  all.push_back(number("charZone1Above", &C::charZone1Above, 0, 256,
                       "First extra character zone: the code just above its last code (0 or 1 with Below 0: no zone). 0 to 256."));
  all.push_back(number("charZone2Below", &C::charZone2Below, 0, 255,
                       "Second extra character zone: the code just below its first code. 0 to 255."));
  all.push_back(number("charZone2Above", &C::charZone2Above, 0, 256,
                       "Second extra character zone: the code just above its last code. 0 to 256."));
  all.push_back(switchSetting("holidayMode", &C::holidayMode,
                              "The sysop is away: paging is off and holidayMessage is shown. 0 no, 1 yes."));
  all.push_back(switchSetting("raVersion", &C::raVersion,
                              "Remote Access version: 0 = 1.11 or lower, 1 = 2.00 or higher."));
  all.push_back(number("quickTypeBuffer", &C::quickTypeBuffer, 1, 15,
                       "Characters typed before they are written to the .CHT files. 1 to 15."));
  all.push_back(switchSetting("pageShellEnabled", &C::pageShellEnabled,
                              "Run pageShellCommand when the sysop is paged: 0 no, 1 yes."));
  all.push_back(level("levelPrivateChat", &C::levelPrivateChat,
                      "Lowest level that may turn a chat private. 0 to 99999."));
  all.push_back(level("levelForceUsers", &C::levelForceUsers,
                      "Lowest level that may force users on other lines into a chat. 0 to 99999."));
  all.push_back(switchSetting("multiColor", &C::multiColor,
                              "Each chat window in its own colour: 0 all cyan, 1 colours."));

  all.push_back(textSetting("pageShellCommand", &C::pageShellCommand, {60},
                            "Command run when a user pages: *S tune file, *N name, *R reason, *L line. Up to 60."));
  all.push_back(textSetting("userDoesText", &C::userDoesText, {40, 1},
                            "What the USERDOES.n semaphore file says the user is doing. 1 to 40 characters."));
  all.push_back(textSetting("holidayMessage", &C::holidayMessage, {60, 1},
                            "Shown to a user who pages while holidayMode is 1. 1 to 60 characters."));
  all.push_back(textSetting("sysopName", &C::sysopName, {41, 1},
                            "Name that messages addressed to the sysop are posted to. 1 to 41 characters."));
  all.push_back(textSetting("forceShellCommand", &C::forceShellCommand, {60, 1},
                            "Command the BBS runs for a user forced into a chat (Remote Access). 1 to 60."));
  all.push_back(textSetting("tagFileDir", &C::tagFileDir, {40, 0, true},
                            "Directory of the BBSTAGFL.n tag files, ending in /; empty: the line's directory. Up to 40."));
  all.push_back(textSetting("filesControlPath", &C::filesControlPath, {35},
                            "Path and name of the file-area control file. Up to 35."));
  all.push_back(textSetting("semaphoreDir", &C::semaphoreDir, {50, 1, true},
                            "Remote Access semaphore or SuperBBS common directory, ending in /. 1 to 50."));
  all.push_back(textSetting("exchangeDir", &C::exchangeDir, {40, 1, true},
                            "Directory of the .CHT exchange files, ending in /. 1 to 40."));
  all.push_back(textSetting("logFile", &C::logFile, {45, 1},
                            "Log file, a name (line directory) or a path; *N becomes the line number. 1 to 45."));
  all.push_back(textSetting("bbsName", &C::bbsName, {40, 2},
                            "Name of the BBS, shown in the door's header. 2 to 40 characters."));
  all.push_back(textSetting("pageTunePath", &C::pageTunePath, {40, 1, false, true},
                            "A tune file, or a directory of tunes ending in / (a name without a dot is a directory). 1 to 40."));
  all.push_back(textSetting("messageBasePath", &C::messageBasePath, {45, 0, true},
                            "Directory of the Hudson message base, ending in /; needed for Hudson messages. Up to 45."));
  all.push_back(textSetting("tempDir", &C::tempDir, {40, 1, true},
                            "Directory for temporary files, ending in /. 1 to 40."));
  all.push_back(textSetting("defaultSubject", &C::defaultSubject, {40, 1},
                            "Subject of a new chat whose starter gives none. 1 to 40 characters."));

  all.push_back(number("tuneMaxSeconds", &C::tuneMaxSeconds, 0, 999,
                       "Longest time a page tune plays, 0 the whole tune. 0 to 999."));
  all.push_back(number("maxPagesPerUser", &C::maxPagesPerUser, 0, 99,
                       "How often one user may page the sysop. 0 to 99."));
  all.push_back(switchSetting("spyMode", &C::spyMode, "Every chat is logged to CHAT_x.TXT: 0 no, 1 yes."));

  all.push_back(textSetting("copyDrives", &C::copyDrives, {10, 0, false, false, true},
                            "Drive letters whose files are copied to tempDir before sending, in capitals. Up to 10."));
  all.push_back(textSetting("bannerShellCommand", &C::bannerShellCommand, {50},
                            "Command run before a file is sent; *F becomes its path and name. Up to 50."));
  all.push_back(textSetting("spyDir", &C::spyDir, {45, 0, true},
                            "Directory for spy files, ending in /; empty: the program directory. Up to 45."));
  all.push_back(textSetting("statsDir", &C::statsDir, {45, 0, true},
                            "Directory of GBSTAT.DAT, ending in /; empty: the program directory. Up to 45."));
  return all;
}

const std::vector<Setting>& settings() {
  static const std::vector<Setting> all = makeSettings();
  return all;
}

const char* const header =
    "# Gabbler settings: every setting of GABBLER.DAT, one \"name = value\" line each.\n"
    "# Written by \"gbsetup --export FILE\"; \"gbsetup --import FILE\" checks every value as\n"
    "# the setup's option pages do and writes GABBLER.DAT only when all of them are right.\n"
    "#\n"
    "# Numbers are decimal. Texts are in double quotes, one byte of code page 437 each:\n"
    "# printable ASCII stands for itself, \\\" is a quote, \\\\ a backslash, and \\xNN (two hex\n"
    "# digits) is any other byte. CR and LF cannot be stored.\n"
    "# Lines starting with # are comments, as is a # after a value; blank lines are ignored.\n"
    "# Every name may appear once. A name left out keeps the value GABBLER.DAT holds (the\n"
    "# default when there is none). The default value of a setting is always accepted.\n";

bool blank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// After a value only blanks and a comment may follow.
bool onlyCommentLeft(std::string_view rest) {
  rest = trimBlanks(rest);
  return rest.empty() || rest.front() == '#';
}

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Reads a decimal number (optional "-"); gives nullopt when there is none or it is far
// out of any range.
std::optional<int64_t> parseNumber(std::string_view value, size_t& used) {
  size_t i = 0;
  const bool negative = i < value.size() && value[i] == '-';
  if (negative) ++i;
  const size_t first = i;
  int64_t n = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
    if (i - first >= 12) return std::nullopt;
    n = n * 10 + (value[i] - '0');
    ++i;
  }
  if (i == first) return std::nullopt;
  used = i;
  return negative ? -n : n;
}

// The option page's rule for a text; "" when the value passes.
std::string textProblem(const Setting& s, const std::string& v) {
  const TextCheck& check = s.check;
  if (v.find_first_of("\r\n") != std::string::npos)
    return s.name + ": CR and LF cannot be stored in GABBLER.DAT";
  if (v.size() > check.longest)
    return s.name + ": at most " + decimal(int64_t(check.longest)) + " characters (this one has " +
           decimal(int64_t(v.size())) + ")";
  if (v.size() < check.shortest)
    return check.shortest == 1 ? s.name + " must not be empty"
                               : s.name + ": at least " + decimal(int64_t(check.shortest)) +
                                     " characters";
  if (!v.empty() && (v.front() == ' ' || v.back() == ' '))
    return s.name + ": no blanks at the start or the end (the setup removes them)";
  if (check.directory && !v.empty() && v.back() != '/')
    return s.name + ": a directory ends in \"/\"";
  if (check.tunePath && v.find('.') == std::string::npos && v.back() != '/')
    return s.name + ": a name without a dot is a directory and ends in \"/\"";
  if (check.driveLetters)
    for (char ch : v)
      if (!(ch >= 'A' && ch <= 'Z') && std::string_view(" -._").find(ch) == std::string_view::npos)
        return s.name + ": only the letters A to Z (in capitals), \"-\", \".\" and \"_\"";
  return "";
}

std::string timeProblem(const Setting& s, const std::string& v) {
  if (v.size() > 5) return s.name + ": a time has five characters, \"HH:MM\"";
  const std::string t = padText(v, 5);
  if (t < "00:00" || t > "24:00")
    return s.name + ": " + quoteSettingText(v) + " is not a time from \"00:00\" to \"24:00\"";
  return "";
}

struct Reader {
  const Configuration& defaults;
  SettingsImport result;
  std::map<std::string, int> seen;  // name -> line
  bool binary = false;              // not a text file: nothing more is read

  void problem(int line, std::string text) {
    if (result.problems.size() < maxSettingsProblems)
      result.problems.push_back({line, std::move(text)});
  }
  bool full() const { return binary || result.problems.size() >= maxSettingsProblems; }
  int lineOf(const std::string& name) const {
    auto it = seen.find(name);
    return it == seen.end() ? 0 : it->second;
  }

  const Setting* find(std::string_view name, int line) {
    for (const Setting& s : settings())
      if (s.name == name) return &s;
    std::string text = "unknown name \"" + std::string(name) + "\"";
    for (const Setting& s : settings())
      if (upper(s.name) == upper(name)) text += " (names are case-sensitive: \"" + s.name + "\")";
    problem(line, text);
    return nullptr;
  }

  void readValue(const Setting& s, std::string_view value, int line) {
    if (s.kind == Kind::number) {
      size_t used = 0;
      const std::optional<int64_t> n = parseNumber(value, used);
      if (!n || !onlyCommentLeft(value.substr(used))) {
        problem(line, s.name + ": a number is expected");
        return;
      }
      if (*n != s.number(defaults) && (*n < s.lowest || *n > s.highest)) {
        problem(line, s.name + ": " + decimal(*n) + " is out of range (" + decimal(s.lowest) +
                          " to " + decimal(s.highest) + ")");
        return;
      }
      s.setNumber(result.config, *n);
      return;
    }
    if (value.empty() || value.front() != '"') {
      problem(line, s.name + ": a text in double quotes is expected");
      return;
    }
    std::string bytes;
    size_t used = 0;
    const std::string wrong = unquoteSettingText(value, bytes, used);
    if (!wrong.empty()) {
      problem(line, s.name + ": " + wrong);
      return;
    }
    if (!onlyCommentLeft(value.substr(used))) {
      problem(line, s.name + ": only a comment may follow the closing quote");
      return;
    }
    if (s.kind == Kind::time && bytes.size() < 5) bytes = padText(bytes, 5);
    if (bytes != s.string(defaults)) {
      const std::string wrongValue = s.kind == Kind::time ? timeProblem(s, bytes) : textProblem(s, bytes);
      if (!wrongValue.empty()) {
        problem(line, wrongValue);
        return;
      }
    }
    s.setString(result.config, bytes);
  }

  void readLine(std::string_view raw, int line) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.size() > maxSettingsLine) {
      problem(line, "line too long (more than " + decimal(int64_t(maxSettingsLine)) + " characters)");
      return;
    }
    if (raw.find('\0') != std::string_view::npos) {
      problem(line, "binary data (a NUL byte), not a settings text");
      binary = true;
      return;
    }
    for (size_t i = 0; i < raw.size(); ++i) {
      const uint8_t ch = uint8_t(raw[i]);
      if ((ch < 32 && ch != '\t') || ch > 126) {
        problem(line, "not a text line: byte \\x" + std::string(1, "0123456789ABCDEF"[ch >> 4]) +
                          "0123456789ABCDEF"[ch & 15] + " in column " + decimal(int64_t(i + 1)) +
                          " (other bytes are written as \\xNN inside quotes)");
        return;
      }
    }
    const std::string_view content = trimBlanks(raw);
    if (content.empty() || content.front() == '#') return;
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      problem(line, "\"name = value\" expected");
      return;
    }
    const std::string_view name = trimBlanks(content.substr(0, equals));
    const Setting* s = find(name, line);
    if (!s) return;
    const auto [it, first] = seen.emplace(s->name, line);
    if (!first) {
      problem(line, s->name + " given twice (first on line " + decimal(it->second) + ")");
      return;
    }
    readValue(*s, trimBlanks(content.substr(equals + 1)), line);
  }

  // Rules between settings, as the pages and the setup's exit apply them.
  void checkTogether() {
    Configuration& c = result.config;
    if (seen.count("chatCount") && c.chatCount != c.chatsToSelect)
      problem(lineOf("chatCount"), "chatCount must equal chatsToSelect (" +
                                       decimal(c.chatsToSelect) + "); the setup keeps them equal");
    if (c.messageWritingAllowed == 1 && c.messageBaseType == 1) {
      const int where = lineOf("messageBaseType") ? lineOf("messageBaseType")
                                                  : lineOf("messageWritingAllowed");
      if (c.bbsType == 2 || c.bbsType == 3)
        problem(where, "Hudson messages cannot be written with Maximus or Opus (bbsType " +
                           decimal(c.bbsType) + "); set messageWritingAllowed or messageBaseType to 0");
      if (c.messageArea < 1)
        problem(lineOf("messageArea") ? lineOf("messageArea") : where,
                "messageArea: a board number of 1 or more is needed for Hudson messages");
      if (c.messageBasePath.empty())
        problem(lineOf("messageBasePath") ? lineOf("messageBasePath") : where,
                "messageBasePath must not be empty for Hudson messages");
    }
  }
};

}  // namespace

std::string quoteSettingText(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : bytes) {
    const uint8_t b = uint8_t(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b >= 32 && b <= 126) {
      out += ch;
    } else {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out + "\"";
}

std::string unquoteSettingText(std::string_view text, std::string& bytes, size_t& used) {
  bytes.clear();
  if (text.empty() || text.front() != '"') return "a text in double quotes is expected";
  for (size_t i = 1; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '"') {
      used = i + 1;
      return "";
    }
    if (ch != '\\') {
      bytes += ch;
      continue;
    }
    if (i + 1 >= text.size()) break;
    const char next = text[++i];
    if (next == '"' || next == '\\') {
      bytes += next;
    } else if (next == 'x' || next == 'X') {
      const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
      if (high < 0 || low < 0) return "\\x must be followed by two hex digits";
      bytes += char(high * 16 + low);
      i += 2;
    } else {
      return std::string("unknown escape \\") + next + " (only \\\", \\\\ and \\xNN)";
    }
  }
  return "the text has no closing quote";
}

std::string writeSettingsText(const Configuration& c) {
  std::string out = header;
  for (const Setting& s : settings()) {
    out += "\n# " + s.comment + "\n";
    out += s.name + " = ";
    out += s.kind == Kind::number ? decimal(s.number(c)) : quoteSettingText(s.string(c));
    out += "\n";
  }
  return out;
}

SettingsImport readSettingsText(std::string_view text, const Configuration& current,
                                const Configuration& defaults) {
  Reader reader{defaults, {current, {}}, {}};
  int line = 0;
  size_t start = 0;
  while (start < text.size() && !reader.full()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    reader.readLine(text.substr(start, end - start), ++line);
    start = end + 1;
  }
  if (reader.full()) {
    if (start < text.size() && !reader.binary)
      reader.result.problems.push_back({0, "too many problems, the rest was not read"});
    return reader.result;
  }
  // The setup sets chatCount from chatsToSelect on every write.
  if (!reader.seen.count("chatCount")) reader.result.config.chatCount = reader.result.config.chatsToSelect;
  reader.checkTogether();
  // In the order of the file; problems of the file as a whole last.
  std::stable_sort(reader.result.problems.begin(), reader.result.problems.end(),
                   [](const SettingsProblem& a, const SettingsProblem& b) {
                     return (a.line == 0 ? INT_MAX : a.line) < (b.line == 0 ? INT_MAX : b.line);
                   });
  return reader.result;
}

}  // namespace gabbler
