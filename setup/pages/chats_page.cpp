/*
 * Sets how many chats and chatters there are, shows what the exchange files will cost on disk, and
 * then asks where to put them. The numbers are stored before the directory is asked, so leaving
 * with ESC keeps them. The page creates no files itself; it sets regenerateExchangeFiles to
 * request that.
 */
#include "common/text.hpp"
#include "setup/exchange_files.hpp"
#include "setup/pages/pages.hpp"
#include "setup/questions.hpp"
#include "setup/screen.hpp"

namespace gabbler {

void chatsPage(Setup& s) {
  Configuration& c = s.config;
  // This copy must be taken before the first question. It is normalised like c is later, so that
  // the comparison after ESC sees only real changes in size.
  Configuration before = c;
  normaliseConfiguration(before);
  drawPageFrame(s);
  c.chatsToSelect = int16_t(askNumber(
      s, {"The number of chats users can select from.", "20 is the present maximum."}, 9,
      "Number of chats to select from : ", 3, c.chatsToSelect, {1, 20, Empty::refused}));
  c.maxChatters = int16_t(askNumber(
      s,
      {"The number of people chatting at the same time over all chats; normally",
       "the number of lines plus one (for yourself)."},
      17, "Maximum number of simultaneous chatters : ", 3, c.maxChatters, {2, 250, Empty::refused}));

  drawPageFrame(s);
  // Has to follow both answers and precede exchangeFileSize, so that the totals shown belong to
  // the new numbers.
  normaliseConfiguration(c);
  const ExchangeFileSize size = exchangeFileSize(c);
  showHelp(s,
           {"The .CHT files are shared by all lines and used all the time: put them on",
            "a small RAM drive (tmpfs) or a well buffered disk. They are created now.",
            "Press ESC to leave when you have to create the RAM drive first."},
           15);
  gotoPosition(s, 10, 1);
  setColour(s, colour::white, colour::blue);
  writeText(s, "Number of files to be created on drive : " + padRight(decimal(size.files), 12));
  gotoPosition(s, 11, 1);
  writeText(s, "Number of bytes they'll use            : " + padRight(decimal(size.bytes), 12));
  setColour(s, colour::white, colour::black);

  gotoPosition(s, 15, 1);
  // A local copy is edited, so ESC leaves the stored directory untouched.
  std::string dir = c.exchangeDir;
  editField(s, "Path to .CHT files              : ", dir, 40, CharClass::text, true);
  while (!s.escapePressed && dir.empty()) {
    gotoPosition(s, 15, 1);
    editField(s, "Path to .CHT files              : ", dir, 40, CharClass::text, true);
  }
  if (s.escapePressed) {
    // The directory stays; files of another size than the stored configuration's must
    // still be made, or doors would use records beyond the ends of the old files.
    if (c.chatCount != before.chatCount || c.maxChatters != before.maxChatters ||
        c.maxUsersPerChat != before.maxUsersPerChat)
      s.regenerateExchangeFiles = true;
    return;
  }
  // Reached only with a directory that is not empty. The files are requested again even when
  // nothing changed.
  c.exchangeDir = withSlash(dir);
  s.regenerateExchangeFiles = true;
}

}  // namespace gabbler
