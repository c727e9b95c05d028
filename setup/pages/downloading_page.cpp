/*
 * Asks whether users may download during a chat and, if so, how access is limited and how files
 * are prepared for sending. A refusal ends the page at once; otherwise it goes through several
 * screens, one of them only for Remote Access and SuperBBS. Answers are stored in s.config as they
 * are given.
 */
#include "common/text.hpp"
#include "setup/pages/pages.hpp"
#include "setup/questions.hpp"
#include "setup/screen.hpp"

namespace gabbler {

void downloadingPage(Setup& s) {
  Configuration& c = s.config;
  drawPageFrame(s);
  c.downloadAllowed = int16_t(askNumber(
      s,
      {"Users can download files while they chat. They need the GBP add-on",
       "(GBPxx.ARJ) in their terminal program.", "",
       "0 = No Downloading, 1 = Downloading allowed (restricted ofcourse)"},
      11, "Allow users to download during chats : ", 1, c.downloadAllowed, {0, 1, Empty::refused}));
  // The remaining download settings are left as they were, so they show up again when downloading
  // is switched back on.
  if (c.downloadAllowed != 1) return;
  // A shortest length of 0 accepts an empty path.
  c.filesControlPath = askText(
      s,
      {"The file-area control file: a FLSEARCH-like list of the file areas with",
       "the path of every area, where its (moved) FILES.BBS is, and the flags a",
       "user needs for it."},
      19, "Specify path and name of GBFILES.CTL alike: ", 40, c.filesControlPath, {0});

  drawPageFrame(s);
  // This question and the two ratio questions take an empty field as 0, so the check is off unless
  // 1 is entered.
  c.checkFileFlags = int16_t(askNumber(s, {"Do you use FLAGS to restrict access to your fileareas?"}, 7,
                                       "0 = Ignore users flags,   1 = Yes, check flags   : ", 1,
                                       c.checkFileFlags, {0, 1, Empty::meansZero}));
  c.useKbRatio = int16_t(askNumber(s, {"Do you also use KB-RATIOS (KB DOWN/KB UP) to limit downloads?"},
                                   11, "0 = No KB-Ratios for DL,  1 = Yes, KB-Ratios used: ", 1,
                                   c.useKbRatio, {0, 1, Empty::meansZero}));
  c.useFileRatio = int16_t(askNumber(
      s, {"Do you also use the FILE-RATIO (DOWNS/UPS) to limit downloads?"}, 16,
      "0 = No FL-Ratios for DL,  1 = Yes, FL-Ratios used: ", 1, c.useFileRatio,
      {0, 1, Empty::meansZero}));

  // Relies on the type stored by bbsPage. For other types tagFileDir stays unchanged.
  if (remoteAccessOrSuperBbs(c)) {
    drawPageFrame(s);
    // An empty answer stays empty and gets no slash, which keeps its meaning of the line's own
    // directory.
    c.tagFileDir = askText(
        s,
        {"FileDoor-format tag files (BBSTAGFL.n) start a download right after the",
         "transfer program starts. The directory where they are; empty for the",
         "directory of the line."},
        15, "Directory where TAGFiles are : ", 40, c.tagFileDir, {0, Slash::appended});
  }

  drawPageFrame(s);
  // The field takes letters only and upper() turns "lm" into "LM", the capitals that the settings
  // table describes for copyDrives.
  c.copyDrives = upper(askText(
      s,
      {"Files on these drives (CD-ROM) are copied to the temporary directory",
       "before they are sent.", "", "So if your CD-Rom drives are L and M, enter LM"},
      12, "Drive's to copy files first : ", 10, c.copyDrives, {0, Slash::none, CharClass::letters}));
  // Commands keep their case: programs and paths are case-sensitive here.
  c.bannerShellCommand = askText(
      s,
      {"A command run before a file is sent; *F becomes the path and name of the",
       "file, example \"BANNER.EXE *F L:\\MYBBS.ASC\""},
      20, "BannerShell: ", 50, c.bannerShellCommand, {0});
}

}  // namespace gabbler
