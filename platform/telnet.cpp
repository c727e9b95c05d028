/*
 * Separates telnet protocol bytes from user data in both directions. filterInput runs each byte
 * through a state machine whose phase, pending verb and subnegotiation buffer live in State, so a
 * sequence may be split across calls at any point. Negotiation answers collect in `replies` for
 * the caller to send. greeting must use the same State before the client's answers are filtered,
 * or they would be taken for new requests and answered.
 */
#include "platform/telnet.hpp"

namespace gabbler::platform::telnet {

namespace {

bool weSupport(uint8_t option) { return option == BINARY || option == ECHO || option == SGA; }
bool heMaySupport(uint8_t option) { return option == BINARY || option == SGA || option == NAWS; }

void send(std::string& out, uint8_t verb, uint8_t option) {
  out += char(IAC);
  out += char(verb);
  out += char(option);
}

// One negotiation from the client. Only a change of state is answered, and a refusal only
// once per option, so no request can start a loop or a flood of answers.
void negotiate(State& s, uint8_t verb, uint8_t option, std::string& replies) {
  switch (verb) {
    case WILL:
      if (heMaySupport(option)) {
        // After greeting has sent DO SGA, the client's WILL SGA is an answer and gets no reply;
        // only an unrequested WILL is acknowledged.
        if (!s.his[option] && !s.askedHim[option]) send(replies, DO, option);
        s.his[option] = true;
      } else if (!s.refused[option]) {
        s.refused[option] = true;
        send(replies, DONT, option);
      }
      s.askedHim[option] = false;
      break;
    case WONT:
      // A WONT that turns down our DO finds his[option] still false and stays unanswered.
      if (s.his[option]) send(replies, DONT, option);
      s.his[option] = false;
      s.askedHim[option] = false;
      break;
    case DO:
      if (weSupport(option)) {
        if (!s.mine[option] && !s.askedMe[option]) send(replies, WILL, option);
        s.mine[option] = true;
      } else if (!s.refused[option]) {
        s.refused[option] = true;
        send(replies, WONT, option);
      }
      s.askedMe[option] = false;
      break;
    case DONT:
      if (s.mine[option]) send(replies, WONT, option);
      s.mine[option] = false;
      s.askedMe[option] = false;
      break;
  }
}

void endSubnegotiation(State& s) {
  const std::string& b = s.sub;
  // subLength counts bytes that did not fit in the buffer too, so an overlong message cannot pass
  // for a window size. The payload 0 80 0 24 gives 0 * 256 + 80 = 80 columns and 24 rows.
  if (s.subLength == 5 && b.size() == 5 && uint8_t(b[0]) == NAWS) {
    s.columns = uint8_t(b[1]) * 256 + uint8_t(b[2]);
    s.rows = uint8_t(b[3]) * 256 + uint8_t(b[4]);
    s.windowSizeKnown = true;
  }
  s.sub.clear();
  s.subLength = 0;
}

void subByte(State& s, char c) {
  if (s.sub.size() < maxSubnegotiation) s.sub += c;
  ++s.subLength;
}

}  // namespace

std::string greeting(State& s) {
  std::string out;
  for (uint8_t option : {ECHO, SGA, BINARY}) {
    send(out, WILL, option);
    s.askedMe[option] = true;
  }
  for (uint8_t option : {SGA, BINARY, NAWS}) {
    send(out, DO, option);
    s.askedHim[option] = true;
  }
  return out;
}

std::string filterInput(State& s, std::string_view bytes, std::string& replies) {
  using Phase = State::Phase;
  std::string data;
  data.reserve(bytes.size());
  for (char ch : bytes) {
    const uint8_t c = uint8_t(ch);
    switch (s.phase) {
      case Phase::data:
        if (c == IAC) {
          s.phase = Phase::command;
          break;
        }
        // CR LF and CR NUL both become a single CR, even when the pair is split between two calls.
        // A line feed without a CR before it passes through.
        if (s.afterCr && (c == 0 || c == '\n')) {
          s.afterCr = false;
          break;
        }
        s.afterCr = c == '\r';
        data += ch;
        break;
      case Phase::command:
        s.phase = Phase::data;
        // A doubled IAC is one data byte of 0xFF.
        if (c == IAC) {
          s.afterCr = false;
          data += ch;
        } else if (c == WILL || c == WONT || c == DO || c == DONT) {
          // Kept in State because the option byte may only come with the next call.
          s.verb = c;
          s.phase = Phase::option;
        } else if (c == SB) {
          s.sub.clear();
          s.subLength = 0;
          s.phase = Phase::sub;
        }
        // Any other command (NOP, GA, AYT, BRK, IP, DM, a stray SE) carries no data.
        break;
      case Phase::option:
        negotiate(s, s.verb, c, replies);
        s.phase = Phase::data;
        break;
      case Phase::sub:
        if (c == IAC)
          s.phase = Phase::subCommand;
        else
          subByte(s, ch);
        break;
      case Phase::subCommand:
        if (c == SE) {
          endSubnegotiation(s);
          s.phase = Phase::data;
        } else {
          // IAC IAC is a 0xFF of the subnegotiation; anything else is kept as sent.
          if (c != IAC) subByte(s, char(IAC));
          subByte(s, ch);
          s.phase = Phase::sub;
        }
        break;
    }
  }
  return data;
}

// Meant for user data only: greeting and the negotiation replies already hold real IAC commands,
// which doubling would turn into data.
std::string filterOutput(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    out += ch;
    if (uint8_t(ch) == IAC) out += ch;
  }
  return out;
}

}  // namespace gabbler::platform::telnet
