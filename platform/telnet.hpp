// Telnet on a socket line: the pure filters over bytes. The input filter consumes the
// client's commands and negotiations and gives back the data and the answers to send; the
// output filter doubles 0xFF. Tested by tables and fuzzed; telnet_line.hpp puts them on a Line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gabbler::platform::telnet {

constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr uint8_t BINARY = 0, ECHO = 1, SGA = 3, NAWS = 31;

// Longest subnegotiation kept; the rest of a longer one is read and dropped.
constexpr size_t maxSubnegotiation = 64;

struct State {
  enum class Phase : uint8_t { data, command, option, sub, subCommand };
  Phase phase = Phase::data;
  uint8_t verb = 0;              // WILL, WONT, DO or DONT waiting for its option
  bool afterCr = false;          // a NUL or LF right after CR belongs to it
  std::string sub;               // the subnegotiation being read (bounded)
  size_t subLength = 0;          // its full length
  // Options: on for the client (he WILL), on for us (we WILL), asked by us and not yet
  // answered, and refused once (refused again would answer a flood with a flood).
  std::array<bool, 256> his{}, mine{}, askedHim{}, askedMe{}, refused{};
  int columns = 0, rows = 0;     // the client's window (NAWS) as sent, 0 = not sent
  bool windowSizeKnown = false;
};

// The options the door asks for at the start: it will echo and suppress go-ahead, both
// sides send binary, and the client is asked for his window size.
std::string greeting(State& state);

// The bytes from the client as the door reads them: IAC commands and subnegotiations
// removed, IAC IAC as one 0xFF, CR NUL and CR LF as one CR. Answers to the client's
// negotiations are appended to `replies`. Keeps its place across calls, so that any split
// of the stream gives the same result.
std::string filterInput(State& state, std::string_view bytes, std::string& replies);

// The door's bytes for the client: every 0xFF doubled.
std::string filterOutput(std::string_view bytes);

}  // namespace gabbler::platform::telnet
