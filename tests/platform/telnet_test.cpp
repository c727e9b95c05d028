// The telnet filters: every command the client may send, in every split of the stream.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/telnet.hpp"

namespace gabbler::platform {
namespace {

using namespace telnet;

// Bytes are given as numbers because a string literal passed as a C string would end at the first
// 0, which telnet data often contains.
std::string b(std::initializer_list<int> bytes) {
  std::string out;
  for (int c : bytes) out += char(c);
  return out;
}

struct TelnetCase {
  const char* label;
  std::string in;
  std::string data;     // what the door reads
  std::string replies;  // what goes back to the client (after the greeting)
};
void PrintTo(const TelnetCase& c, std::ostream* os) { *os << c.label; }

class TelnetInput : public ::testing::TestWithParam<TelnetCase> {};

// The same result whether the bytes come at once or one at a time.
TEST_P(TelnetInput, FiltersAtOnceAndBytewise) {
  // Bytewise, each command is cut at every possible place, so what is half read must survive in
  // the State between calls and not in filterInput itself.
  for (bool bytewise : {false, true}) {
    State state;
    // The greeting has to come first: it notes in the State what was asked for, so that the
    // client's consent, such as WILL NAWS, is not answered again.
    greeting(state);
    std::string replies, data;
    if (bytewise)
      for (char c : GetParam().in) data += filterInput(state, std::string(1, c), replies);
    else
      data = filterInput(state, GetParam().in, replies);
    EXPECT_EQ(data, GetParam().data) << (bytewise ? "bytewise" : "at once");
    EXPECT_EQ(replies, GetParam().replies) << (bytewise ? "bytewise" : "at once");
  }
}

// The replies column follows one rule: consent to something the greeting asked for gets no answer,
// an unknown option is refused once, and withdrawing an agreed option is confirmed. Without this
// restraint two ends could go on answering each other for ever.
INSTANTIATE_TEST_SUITE_P(
    Telnet, TelnetInput,
    ::testing::Values(
        TelnetCase{"plain_text", "hello", "hello", ""},
        TelnetCase{"iac_iac_is_ff", b({'a', IAC, IAC, 'b'}), b({'a', 255, 'b'}), ""},
        TelnetCase{"cr_nul_is_one_enter", b({'a', '\r', 0, 'b'}), "a\rb", ""},
        TelnetCase{"cr_lf_is_one_enter", "a\r\nb", "a\rb", ""},
        TelnetCase{"lone_lf_stays", "a\nb", "a\nb", ""},
        TelnetCase{"cr_cr_lf", "\r\r\n", "\r\r", ""},
        TelnetCase{"nop_ga_ayt_brk_dm", b({'x', IAC, 241, IAC, 249, IAC, 246, IAC, 243, IAC, 242, 'y'}), "xy", ""},
        TelnetCase{"stray_se", b({IAC, SE, 'z'}), "z", ""},
        TelnetCase{"will_naws_asked_for", b({IAC, WILL, NAWS}), "", ""},
        TelnetCase{"naws_subnegotiation", b({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE, 'k'}), "k", ""},
        TelnetCase{"naws_with_ff_doubled", b({IAC, SB, NAWS, 0, IAC, IAC, 0, 24, IAC, SE}), "", ""},
        TelnetCase{"do_echo_asked_for", b({IAC, DO, ECHO, IAC, DO, SGA}), "", ""},
        TelnetCase{"will_unknown_refused", b({IAC, WILL, 24}), "", b({IAC, DONT, 24})},
        TelnetCase{"do_unknown_refused", b({IAC, DO, 5}), "", b({IAC, WONT, 5})},
        TelnetCase{"refused_only_once", b({IAC, WILL, 24, IAC, WILL, 24, IAC, WILL, 24}), "", b({IAC, DONT, 24})},
        TelnetCase{"wont_binary_answered", b({IAC, WILL, BINARY, IAC, WONT, BINARY}), "", b({IAC, DONT, BINARY})},
        TelnetCase{"dont_echo_answered", b({IAC, DO, ECHO, IAC, DONT, ECHO}), "", b({IAC, WONT, ECHO})},
        TelnetCase{"terminal_type_subnegotiation", b({IAC, SB, 24, 0, 'X', 'T', 'E', 'R', 'M', IAC, SE, 'q'}), "q", ""},
        TelnetCase{"unterminated_subnegotiation", b({'a', IAC, SB, 31, 'h', 'e', 'l', 'l', 'o'}), "a", ""},
        TelnetCase{"iac_at_the_end", b({'a', IAC}), "a", ""},
        TelnetCase{"verb_at_the_end", b({'a', IAC, DO}), "a", ""},
        TelnetCase{"high_bytes_pass", b({0xC3, 0xA9, 0x80}), b({0xC3, 0xA9, 0x80}), ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Telnet, WindowSizeIsReadAsSent) {
  const struct {
    std::string sub;
    // Each size is two bytes, high byte first, so 0, 80 gives 80. A 255 within the data is sent
    // doubled: the eight IAC bytes stand for four bytes of 255, and each pair gives 255 * 256 +
    // 255 = 65535.
    int columns, rows;
  } cases[] = {{b({0, 80, 0, 24}), 80, 24}, {b({0, 0, 0, 0}), 0, 0}, {b({IAC, IAC, IAC, IAC, IAC, IAC, IAC, IAC}), 65535, 65535}};
  for (const auto& c : cases) {
    State state;
    std::string replies;
    // No greeting was made here, so a size is taken even when it was not negotiated first.
    filterInput(state, b({IAC, SB, NAWS}) + c.sub + b({IAC, SE}), replies);
    EXPECT_TRUE(state.windowSizeKnown);
    EXPECT_EQ(state.columns, c.columns);
    EXPECT_EQ(state.rows, c.rows);
  }
}

TEST(Telnet, AFloodOfCommandsGivesNoDataAndBoundedReplies) {
  State state;
  greeting(state);
  std::string flood, replies;
  for (int i = 0; i < 100000; ++i) flood += b({IAC, i % 2 ? WILL : DO, i % 256});
  // The oversized subnegotiation must be swallowed to its end without spilling into the data, and
  // the text right after it must still get through.
  flood += b({IAC, SB}) + std::string(100000, 'x') + b({IAC, SE}) + "ok";
  EXPECT_EQ(filterInput(state, flood, replies), "ok");
  // A reply is 3 bytes, and two kinds of refusal for 256 options make at most 1536 bytes.
  // Answering each of the 100000 commands would take some 300000.
  EXPECT_LE(replies.size(), 2u * 256u * 3u);
}

TEST(Telnet, GreetingAsksForEchoSgaBinaryAndWindowSize) {
  State state;
  // WILL announces what the door's side does and DO asks the client for the same; the window size
  // is asked of the client alone.
  EXPECT_EQ(greeting(state), b({IAC, WILL, ECHO, IAC, WILL, SGA, IAC, WILL, BINARY, IAC, DO, SGA,
                                IAC, DO, BINARY, IAC, DO, NAWS}));
}

TEST(Telnet, OutputDoublesFF) {
  // A single 255 would be read by the client as the start of a command, so each one is doubled:
  // the three here become six.
  EXPECT_EQ(filterOutput(b({'a', 255, 'b', 255, 255})), b({'a', 255, 255, 'b', 255, 255, 255, 255}));
  EXPECT_EQ(filterOutput("\r\n\x1b[0m"), "\r\n\x1b[0m");
  EXPECT_EQ(filterOutput(""), "");
}

}  // namespace
}  // namespace gabbler::platform
