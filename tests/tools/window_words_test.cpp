// The soak's reading of a writer's window on hand-made screen rows: his words in order
// pass, a gap or an older word after a newer one is named, and what may still be coming
// does not count.
#include "tools/soak/window_words.hpp"

#include <gtest/gtest.h>

namespace gabbler::soak {
namespace {

struct WindowCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<int> numbers;
  // Each pair is a number that did not follow on, then the number read just before it: 17 followed
  // by 21 gives {21, 17}.
  std::vector<std::pair<int, int>> outOfOrder;
  // The number read last, not the highest; -1 when there was none.
  int last;
};

class WindowWordsCase : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowWordsCase, AreReadAsTheCallerSeesThem) {
  const WindowCase& c = GetParam();
  const WindowWords found = readWindowWords(c.rows, "ab", 80);
  EXPECT_EQ(found.numbers, c.numbers);
  EXPECT_EQ(found.outOfOrder, c.outOfOrder);
  EXPECT_EQ(found.last, c.last);
}

// With 11 spaces and "ab16" the row is exactly 80 columns long. A word touching the last column
// may go on in the next row, so 16 is not counted.
const std::string full = "ab1 ab2 ab3 ab4 ab5 ab6 ab7 ab8 ab9 ab10 ab11 ab12 ab13 ab14 ab15";  // 65 columns

// A final word is left out while it may still be growing. After 44 comes 45, so "ab4" can be its
// start; after 9 comes 10, so "ab1" can be too. After 41 comes 42, which does not begin with 3, so
// "ab3" counts as an older word. Words run together, as in "ab23ab25", are both read, but
// "ab4xab5" has foreign text in it and neither counts.
INSTANTIATE_TEST_SUITE_P(
    Soak, WindowWordsCase,
    testing::Values(
        WindowCase{"InOrderOverTwoRows", {"ab7 ab8 ab9", "ab10 ab11", ""}, {7, 8, 9, 10, 11}, {}, 11},
        WindowCase{"Empty", {"", ""}, {}, {}, -1},
        WindowCase{"OthersTextIsPassedOver", {"Hello from 5", "ab3 ab4"}, {3, 4}, {}, 4},
        WindowCase{"UnderTheCursorMark", {"ab3 ab4 a_"}, {3, 4}, {}, 4},
        WindowCase{"MarkRightAfterAWord", {"ab3 ab4_"}, {3}, {}, 3},
        WindowCase{"StartOfTheNextWordWithoutTheMark", {"ab43 ab44 ab4"}, {43, 44}, {}, 44},
        WindowCase{"StartOfTheNextWordAcrossATens", {"ab8 ab9 ab1"}, {8, 9}, {}, 9},
        WindowCase{"AGap", {"ab17 ab21 ab22"}, {17, 21, 22}, {{21, 17}}, 22},
        WindowCase{"ShownTwice", {"ab14 ab15 ab", "ab14 ab15 ab16"}, {14, 15, 14, 15, 16}, {{14, 15}}, 16},
        WindowCase{"AKilledDoorsLastWordAndTheNextDoorsFirst", {"ab22 ab23ab25 ab26"}, {22, 23, 25, 26}, {{25, 23}}, 26},
        WindowCase{"OthersTextGluedIsPassedOver", {"ab3 ab4xab5 ab6"}, {3, 6}, {{6, 3}}, 6},
        WindowCase{"AnOlderLastWordIsNoStart", {"ab40 ab41 ab3"}, {40, 41, 3}, {{3, 41}}, 3},
        WindowCase{"TouchingTheLastColumn",
                   {full + std::string(11, ' ') + "ab16"},
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}, 15}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gabbler::soak
