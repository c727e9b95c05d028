// The soak's screen check of one window: the numbered words a writer typed ("af12" = his
// word 12), as a viewer's screen shows them in the writer's window.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gabbler::soak {

struct WindowWords {
  std::vector<int> numbers;                     // his words, in screen order
  std::vector<std::pair<int, int>> outOfOrder;  // (word, the one shown before it) not in turn
  int last = -1;                                // the last of his words shown, -1 none
};

// Reads the text rows of the window (trimmed, top to bottom) of the writer whose words
// start with `id`, on a screen `columns` wide. What may still be coming does not count:
// a word touching the last column (the word wrap may be about to move it), a word under the
// cursor mark ("ab1_"), and a last word that is the start of the next one ("ab4" after
// "ab44", before "ab45" is complete; no mark there when the cursor went on elsewhere).
WindowWords readWindowWords(const std::vector<std::string>& rows, const std::string& id, int columns);

}  // namespace gabbler::soak
