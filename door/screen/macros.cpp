// Macro expansion: the keys typed last are watched, and a macro's key is taken back and
// replaced by its text, played key by key through the input poll.
#include "door/screen/macros.hpp"

#include <algorithm>

#include "common/macro_file.hpp"
#include "common/text.hpp"
#include "door/download/gbp_frame.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/screen/input.hpp"
#include "door/screen/put_char.hpp"
#include "door/screen/windows.hpp"
#include "door/session/log.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

const std::string damagedText = "Error in GABBLER.MCD macrofile, use gbsetup or delete it";

// Frame 23 for the caller's GBP program: the byte after 0 and "~" in a replacement.
void sendMacroFrame(Door& door, char payload) {
  if (door.transfer.gbpConnected) sendFrame(door, 23, std::string_view(&payload, 1));
}

// The macro whose key begins with `collected` (-1 when none). The keys are sorted, so
// their first n bytes are in order too and a plain lower-bound search finds the first key
// that begins with them; every key of a valid set is found.
int findMacro(const MacroState& m, const std::string& collected) {
  const size_t n = collected.size();
  const auto at = std::lower_bound(m.macroKeys.begin(), m.macroKeys.end(), collected,
                                   [n](const std::string& key, const std::string& wanted) {
                                     return key.compare(0, n, wanted) < 0;
                                   });
  if (at == m.macroKeys.end() || at->compare(0, n, collected) != 0) return -1;
  return int(at - m.macroKeys.begin());
}

// Characters of the key that were shown as typed: the printable ones but the last byte
// (which completed the macro and is never shown); extended keys show nothing.
int shownCharacters(const Door& door, const std::string& key) {
  int shown = 0;
  for (size_t i = 0; i + 1 < key.size(); ++i) {
    const int code = static_cast<unsigned char>(key[i]);
    if (code == 0) {
      ++i;
      continue;
    }
    if (inZone(door, zone::general, code) || inZone(door, 4, code) || inZone(door, 5, code)) ++shown;
  }
  return shown;
}

void expand(Door& door, int p, const std::string& typed) {
  MacroState& m = door.macros;
  ++m.macrosUsed;
  m.collected.clear();
  m.playing = true;
  m.playPosition = 0;
  m.playText = m.macroTexts[size_t(p)];
  m.takeBack = 0;
  const int shown = shownCharacters(door, m.macroKeys[size_t(p)]);
  m.capitalNext = shown > 0 && typed.size() == 1 && typed[0] >= 'A' && typed[0] <= 'Z';
  if (shown == 0) return;
  if (!door.windows.chatScreenUp || door.input.lineInputActive) {
    m.playText.insert(0, size_t(shown), backspaceKey);
    m.takeBack = size_t(shown);
  } else {
    writeTypedChar(door, "\x02");
    writeTypedChar(door, std::string(1, char(shown)));
    for (int i = 0; i < shown; ++i) putChar(door, door.chat.memberCount, backspaceKey);
  }
}

void stopPlaying(MacroState& m) {
  m.playing = false;
  m.playText.clear();
  m.playPosition = 0;
  m.takeBack = 0;
  m.capitalNext = false;
}

}  // namespace

void loadMacros(Door& door) {
  MacroState& m = door.macros;
  m = MacroState{};
  const std::string path = door.session.homeDir + macroFileName;
  platform::Files& files = *door.os.files;
  if (files.fileSize(path) <= int64_t(macroHeaderLength)) return;
  std::string image;
  if (platform::readWholeFile(files, path, image) != 0) fatalError(door, damagedText);
  const int count = int16_t(uint8_t(image[0]) | (uint8_t(image[1]) << 8));
  printBulletLine(door, "Loading all " + decimal(count) + " macro's in memory ");
  std::vector<Macro> macros;
  if (decodeMacroFile(image, macros) != MacroFileProblem::ok) fatalError(door, damagedText);
  for (Macro& macro : macros) {
    m.macroKeys.push_back(std::move(macro.key));
    m.macroTexts.push_back(std::move(macro.replacement));
  }
  m.macroCount = int(m.macroKeys.size());
}

bool matchMacro(Door& door, const std::string& key) {
  MacroState& m = door.macros;
  if (m.macroCount == 0 || key.empty()) return false;
  m.collected += key.size() == 1 ? upper(key) : key;
  while (!m.collected.empty()) {
    const int p = findMacro(m, m.collected);
    if (p >= 0) {
      if (m.macroKeys[size_t(p)].size() != m.collected.size()) return false;  // wait for more
      expand(door, p, key);
      return true;
    }
    // The oldest key can begin no macro with the keys after it: drop it (a whole extended
    // key at once) and try the rest.
    m.collected.erase(0, m.collected[0] == '\0' && m.collected.size() > 1 ? 2 : 1);
  }
  return false;
}

std::string nextMacroKey(Door& door) {
  MacroState& m = door.macros;
  const std::string& text = m.playText;
  if (m.playPosition >= text.size()) {
    stopPlaying(m);
    return {};
  }
  std::string key;
  if (text[m.playPosition] == '\0') {
    if (m.playPosition + 1 >= text.size()) {  // a lone 0 at the end is no key
      stopPlaying(m);
      return {};
    }
    const char next = text[m.playPosition + 1];
    if (next != '~') {
      key = text.substr(m.playPosition, 2);
      m.playPosition += 2;
    } else {
      // 0, "~", x: x goes to the caller's GBP program; the byte after x is played.
      if (m.playPosition + 2 < text.size()) sendMacroFrame(door, text[m.playPosition + 2]);
      m.playPosition = std::min(text.size(), m.playPosition + 3);
      key = std::string(1, '\0');
    }
  } else {
    key = std::string(1, text[m.playPosition]);
    ++m.playPosition;
    // The capital goes to the replacement's first character, never to a take-back key.
    if (m.capitalNext && m.playPosition > m.takeBack) {
      key = upper(key);
      m.capitalNext = false;
    }
  }
  if (m.playPosition >= text.size()) stopPlaying(m);
  return key;
}

}  // namespace gabbler
