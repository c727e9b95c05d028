/*
 * Turns a door's mixed stream of Avatar codes, ANSI sequences and code page 437 text into ANSI and
 * UTF-8. avatarToAnsi goes byte by byte: ESC, ^V and ^Y open a sequence in the decoder's pending
 * buffer, and later bytes join it until sequence() reports it whole. Since pending outlives the
 * call, one decoder must serve one stream, fed in order.
 */
#include "tools/gbterm/avatar.hpp"

#include "platform/console.hpp"

namespace gabbler::gbterm {

namespace {

constexpr unsigned char avatarCommand = 22;
constexpr unsigned char avatarRepeat = 25;
constexpr unsigned char avatarClear = 12;
constexpr unsigned char escape = 27;

// PC colour order (blue = 1) to ANSI's (red = 1).
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The leading 0 drops bold and blink left by an earlier colour. Attribute 0x1E gives
// ESC[0;1;33;44m: bit 3 is bold, foreground 6 maps to 3 and background 1 maps to 4.
std::string colour(int attr) {
  std::string s = "\x1b[0";
  if (attr & 8) s += ";1";
  if (attr & 128) s += ";5";
  s += ";" + std::to_string(30 + ansiColour[attr & 7]);
  s += ";" + std::to_string(40 + ansiColour[(attr >> 4) & 7]);
  return s + "m";
}

// Printable bytes in code page 437; control bytes (CR, LF, BS, BEL) act as they are.
std::string text(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127)
      out += c;
    else
      out += platform::cp437ToUtf8(std::string_view(&c, 1));
  }
  return out;
}

// Translates one whole sequence; "" when it is not whole yet.
bool sequence(const std::string& seq, std::string& out) {
  const unsigned char first = static_cast<unsigned char>(seq[0]);
  if (first == escape) {
    if (seq.size() < 2) return false;
    if (seq[1] != '[') {
      out += seq;
      return true;
    }
    // '[' itself lies in the range of final bytes, so a third byte must be there before the last
    // one can end the sequence.
    const unsigned char last = static_cast<unsigned char>(seq.back());
    if (seq.size() < 3 || last < 0x40 || last > 0x7e) return false;
    out += seq;
    return true;
  }
  if (first == avatarRepeat) {
    if (seq.size() < 3) return false;
    out += text(std::string(static_cast<unsigned char>(seq[2]), seq[1]));
    return true;
  }
  // ^V sequences
  if (seq.size() < 2) return false;
  const int cmd = static_cast<unsigned char>(seq[1]);
  switch (cmd) {
    case 1:
      if (seq.size() < 3) return false;
      out += colour(static_cast<unsigned char>(seq[2]));
      return true;
    case 2: out += "\x1b[5m"; return true;
    case 3: out += "\x1b[A"; return true;
    case 4: out += "\x1b[B"; return true;
    case 5: out += "\x1b[D"; return true;
    case 6: out += "\x1b[C"; return true;
    case 7: out += "\x1b[K"; return true;
    case 8:
      if (seq.size() < 4) return false;
      out += "\x1b[" + std::to_string(static_cast<unsigned char>(seq[2])) + ";" +
             std::to_string(static_cast<unsigned char>(seq[3])) + "H";
      return true;
    default: return true;  // codes beyond the basic set are dropped
  }
}

}  // namespace

std::string avatarToAnsi(AvatarDecoder& d, std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes within a sequence are data: a row of 12 or 22 must not start a clear or a new command.
    // A sequence still unfinished at 33 bytes is dropped, so a stray ESC [ cannot hold back the
    // output for ever.
    if (!d.pending.empty()) {
      d.pending += c;
      if (sequence(d.pending, out) || d.pending.size() > 32) d.pending.clear();
      continue;
    }
    if (u == escape || u == avatarCommand || u == avatarRepeat) {
      d.pending.assign(1, c);
    } else if (u == avatarClear) {
      // The colour is set before the erase because many terminals fill erased cells with the
      // current background. The home is sent separately, as ESC[2J leaves the cursor in place on
      // some terminals.
      out += "\x1b[0;36;40m\x1b[2J\x1b[H";
    } else {
      out += text(std::string_view(&c, 1));
    }
  }
  return out;
}

}  // namespace gabbler::gbterm
