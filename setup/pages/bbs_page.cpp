/*
 * Asks for the name and type of the BBS and, for two of the types, for the semaphore settings.
 * Answers go straight into s.config, so the type given here decides which later questions appear,
 * on this page and on others that test it.
 */
#include "setup/pages/pages.hpp"
#include "setup/questions.hpp"
#include "setup/screen.hpp"

namespace gabbler {

void bbsPage(Setup& s) {
  Configuration& c = s.config;
  drawPageFrame(s);
  c.bbsName = askText(s, {"The name of your BBS, shown in the header of Gabbler."}, 8,
                      "Name of your BBS                : ", 40, c.bbsName, {2});
  // Must be asked before the tests below, which read the new type and not the one the page started
  // with.
  c.bbsType = int16_t(askNumber(
      s,
      {"Type of BBS you use (This is important!)", "",
       "1 Remote Access      3 Opus             5 QuickBBS",
       "2 Maximus            4 SuperBBS         6 Network NO BBS     9 Other"},
      15, "What BBS do you use    : ", 1, c.bbsType, {1, 9, Empty::refused}));
  drawPageFrame(s);
  // With other types the page ends here, and semaphoreDir, userDoesText and raVersion keep their
  // old values.
  if (!remoteAccessOrSuperBbs(c)) return;

  const std::string_view directoryHelp =
      isBbs(c, BbsType::remoteAccess) ? "What is your RA Semaphore directory (See RAConfig/Files)?"
                     : "What is your Common directory for all nodes?";
  c.semaphoreDir =
      askText(s, {directoryHelp}, 9, "Full path : ", 50, c.semaphoreDir, {1, Slash::appended});
  c.userDoesText = askText(
      s,
      {"What the USERDOES.N file (N = the line number) says while the user is",
       "in Gabbler."},
      15, "USERDOES.N file should say : ", 40, c.userDoesText, {1});
  if (isBbs(c, BbsType::remoteAccess)) {
    c.raVersion = int16_t(askNumber(
        s,
        {"Please enter the version of Remote Access you are using.",
         "     0 = RA V1.11 or lower, 1 = RA V2.00 or higher"},
        21, "Version of Remote Access   : ", 1, c.raVersion, {0, 1, Empty::meansZero}));
  }
}

}  // namespace gabbler
