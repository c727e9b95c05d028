/*
 * Turns a configuration record into commented `name = value` lines and reads such lines back over
 * a current record, both driven by the table from settingFields(). Reading passes line by line
 * through a Reader: readLine splits off the name, find looks it up, readValue checks the value and
 * stores it in the merged record. Mistakes are gathered with the line they stand on, so one import
 * can report several. Rules between settings come last, when the lines are in. The merged record
 * counts only if the list of problems is empty, because good values are stored even when others
 * were refused.
 */
#include "setup/settings_text.hpp"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "setup/settings_fields.hpp"

namespace gabbler {

namespace {

// An exported text is read back through readLine, so each line here must begin with # and keep to
// printable ASCII.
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

// The result is a view into the same characters and lives no longer than they do.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// After a value only blanks and a comment may follow.
bool onlyCommentLeft(std::string_view rest) {
  // The comment may touch the value: `12#old` leaves `#old` and passes, while `12 3` leaves `3`
  // and fails.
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
  // Marks where the digits begin, so that the sign does not count as one and a lone `-` is found
  // to hold no number.
  const size_t first = i;
  int64_t n = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
    // The thirteenth digit is refused before it is added, so n stays at or below 999999999999 and
    // cannot overflow. Leading zeros count as digits too.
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
  const SettingTextRule& check = s.check;
  // Only the escapes \x0D and \x0A can bring these bytes here, since readLine refuses them raw.
  // The first rule broken ends the check, so a value gives one message at most.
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

// At a fixed width of five, comparing as text puts times in clock order: `09:30` lies below
// `24:00`, while `24:01` lies above it and is refused.
std::string timeProblem(const Setting& s, const std::string& v) {
  if (v.size() > 5) return s.name + ": a time has five characters, \"HH:MM\"";
  const std::string t = padText(v, 5);
  if (t < "00:00" || t > "24:00")
    return s.name + ": " + quoteSettingText(v) + " is not a time from \"00:00\" to \"24:00\"";
  return "";
}

// The state of one import. `result.config` starts as a copy of the current record; `seen` serves
// the duplicate check, the line given with a problem and the rules between settings.
struct Reader {
  const Configuration& defaults;
  SettingsImport result;
  std::map<std::string, int> seen;  // name -> line
  bool binary = false;              // not a text file: nothing more is read

  void problem(int line, std::string text) {
    if (result.problems.size() < maxSettingsProblems)
      result.problems.push_back({line, std::move(text)});
  }
  // The twentieth problem makes this true even if it came from the last line; the rules between
  // settings are then not checked.
  bool full() const { return binary || result.problems.size() >= maxSettingsProblems; }
  int lineOf(const std::string& name) const {
    auto it = seen.find(name);
    return it == seen.end() ? 0 : it->second;
  }

  // Reports the problem itself before giving null. A name that differs only in case is still
  // refused; the second pass just adds the right spelling to the message.
  const Setting* find(std::string_view name, int line) {
    for (const Setting& s : settingFields())
      if (s.name == name) return &s;
    std::string text = "unknown name \"" + cut(name, 40) + (name.size() > 40 ? "...\"" : "\"");
    for (const Setting& s : settingFields())
      if (upper(s.name) == upper(name)) text += " (names are case-sensitive: \"" + s.name + "\")";
    problem(line, text);
    return nullptr;
  }

  void readValue(const Setting& s, std::string_view value, int line) {
    if (s.kind == SettingKind::number) {
      size_t used = 0;
      const std::optional<int64_t> n = parseNumber(value, used);
      if (!n || !onlyCommentLeft(value.substr(used))) {
        problem(line, s.name + ": a number is expected");
        return;
      }
      // Must come before setNumber, which narrows the value to the 16 or 32 bits of the field.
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
    // Setting::string pads a time to five characters, so a shorter answer needs the same width
    // before it is compared with the default. Longer ones are left to timeProblem.
    if (s.kind == SettingKind::time && bytes.size() < 5) bytes = padText(bytes, 5);
    if (bytes != s.string(defaults)) {
      const std::string wrongValue = s.kind == SettingKind::time ? timeProblem(s, bytes) : textProblem(s, bytes);
      if (!wrongValue.empty()) {
        problem(line, wrongValue);
        return;
      }
    }
    s.setString(result.config, bytes);
  }

  void readLine(std::string_view raw, int line) {
    // Lines are split at LF, so a text with CR LF line ends still has its CR here.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.size() > maxSettingsLine) {
      problem(line, "line too long (more than " + decimal(int64_t(maxSettingsLine)) + " characters)");
      return;
    }
    // Has to stand before the byte check below, which would report a NUL as one bad byte and let
    // the reading go on. `binary` makes full() true and so stops it.
    if (raw.find('\0') != std::string_view::npos) {
      problem(line, "binary data (a NUL byte), not a settings text");
      binary = true;
      return;
    }
    // Comment lines are checked as well, because they are skipped only after this loop.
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
    // The first `=` divides the line, so a quoted value may hold more of them.
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      problem(line, "\"name = value\" expected");
      return;
    }
    const std::string_view name = trimBlanks(content.substr(0, equals));
    const Setting* s = find(name, line);
    if (!s) return;
    // Entered before the value is read: a name whose value is refused still counts as given, and a
    // second line with it is a duplicate.
    const auto [it, first] = seen.emplace(s->name, line);
    if (!first) {
      problem(line, s->name + " given twice (first on line " + decimal(it->second) + ")");
      return;
    }
    readValue(*s, trimBlanks(content.substr(equals + 1)), line);
  }

  // Rules between settings, as the pages and the setup's exit apply them.
  void checkTogether() {
    // The merged record is checked, so a given value can also clash with one kept from the current
    // record.
    Configuration& c = result.config;
    if (seen.count("chatCount") && c.chatCount != c.chatsToSelect)
      problem(lineOf("chatCount"), "chatCount must equal chatsToSelect (" +
                                       decimal(c.chatsToSelect) + "); the setup keeps them equal");
    if (c.messageWritingAllowed == 1 && c.messageBaseType == 1) {
      // Stays 0, the file as a whole, when neither name was given: for example when the text only
      // sets bbsType to 2 and the current record already has both at 1.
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
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes of 128 and more too.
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

// On an error `bytes` may hold the part read so far and `used` is not set, so the message must be
// looked at first.
std::string unquoteSettingText(std::string_view text, std::string& bytes, size_t& used) {
  bytes.clear();
  if (text.empty() || text.front() != '"') return "a text in double quotes is expected";
  for (size_t i = 1; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '"') {
      // The quote's index plus one is the length taken: `"ab"` closes at index 3 and gives 4.
      used = i + 1;
      return "";
    }
    if (ch != '\\') {
      bytes += ch;
      continue;
    }
    // A backslash at the very end escapes nothing, so the text is reported as not closed.
    if (i + 1 >= text.size()) break;
    const char next = text[++i];
    if (next == '"' || next == '\\') {
      bytes += next;
    } else if (next == 'x' || next == 'X') {
      // A digit beyond the end counts as -1, like a wrong one. For `\x9B` the halves are 9 and 11,
      // which makes 9 * 16 + 11 = 155.
      const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
      if (high < 0 || low < 0) return "\\x must be followed by two hex digits";
      bytes += char(high * 16 + low);
      // Leaves i on the second digit; the loop's own step moves past it.
      i += 2;
    } else {
      return std::string("unknown escape \\") + next + " (only \\\", \\\\ and \\xNN)";
    }
  }
  return "the text has no closing quote";
}

std::string writeSettingsText(const Configuration& c) {
  std::string out = header;
  for (const Setting& s : settingFields()) {
    out += "\n# " + s.comment + "\n";
    out += s.name + " = ";
    // readValue expects the same form for each kind, a bare decimal or a quoted text, so the two
    // must change together.
    out += s.kind == SettingKind::number ? decimal(s.number(c)) : quoteSettingText(s.string(c));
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
    // After a last line without LF this lies one past the size and ends the loop; a final LF adds
    // no empty line.
    start = end + 1;
  }
  if (reader.full()) {
    // Added directly, because problem() would drop it at the limit. The list can thus hold one
    // entry more than maxSettingsProblems.
    if (start < text.size() && !reader.binary)
      reader.result.problems.push_back({0, "too many problems, the rest was not read"});
    return reader.result;
  }
  // The setup sets chatCount from chatsToSelect on every write.
  if (!reader.seen.count("chatCount")) reader.result.config.chatCount = reader.result.config.chatsToSelect;
  // Waits until the lines are read, so the order of the settings in the text does not matter.
  reader.checkTogether();
  // In the order of the file; problems of the file as a whole last.
  std::stable_sort(reader.result.problems.begin(), reader.result.problems.end(),
                   [](const SettingsProblem& a, const SettingsProblem& b) {
                     return (a.line == 0 ? INT_MAX : a.line) < (b.line == 0 ? INT_MAX : b.line);
                   });
  return reader.result;
}

}  // namespace gabbler
