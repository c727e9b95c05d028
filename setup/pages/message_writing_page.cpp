/*
 * Asks whether users may save their text as a message, where such messages go, and which name
 * stands for the sysop. The message base questions are nested: type only when writing is allowed,
 * area and path only for type 1. The sysop's name is asked in all cases.
 */
#include "setup/pages/pages.hpp"
#include "setup/questions.hpp"
#include "setup/screen.hpp"

namespace gabbler {

void messageWritingPage(Setup& s) {
  Configuration& c = s.config;
  drawPageFrame(s);
  c.messageWritingAllowed = int16_t(askNumber(
      s,
      {"Users can save the text of their window as a message. Only the Hudson",
       "messagebase is supported.", "",
       "0 = No Messages, 1 = Messagewriting allowed (if seclevel is oke)"},
      10, "Allow users to write msgs : ", 1, c.messageWritingAllowed, {0, 1, Empty::refused}));
  if (c.messageWritingAllowed == 1) {
    c.messageBaseType = int16_t(askNumber(
        s,
        {"Select the messagebase your BBS uses", " 0 = None of those listed",
         " 1 = Hudson messagebase   [RA, QBBS, SBBS]"},
        17, "Type of Messagebase         : ", 1, c.messageBaseType, {0, 1, Empty::refused}));
    if (c.messageBaseType == 1) {
      drawPageFrame(s);
      c.messageArea = int16_t(askNumber(
          s, {"The number of the message area (board) the messages are saved in."}, 8,
          "Number of Msgarea to use : ", 3, c.messageArea, {1, INT16_MAX, Empty::refused}));
      // Without help lines showHelp does nothing, so this prompt joins the screen of the area
      // question.
      c.messageBasePath = askText(s, {}, 11, "Path to your MessageBase : ", 45, c.messageBasePath,
                                  {1, Slash::appended});
    }
  }
  // After type 0 the previous prompt sits on row 17 as well; showHelp then starts a new screen.
  c.sysopName = askText(s, {"The name that messages addressed to 'sysop' are posted to."}, 17,
                        "Name to address 'sysop' messages to : ", 45, c.sysopName, {1});
}

}  // namespace gabbler
