/*
 * Finishes a setup run: saves the configuration and prints the settings in a box with warnings
 * below it. runExit leads: outside summary mode it first regenerates the exchange files if asked
 * and writes the configuration, then it gathers the macro count, the rows and the warnings from
 * the shared Setup. The helpers return plain strings, and runExit does the printing, the colours
 * and the final cut to the box width.
 */
#include "setup/exit_summary.hpp"

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"
#include "setup/exchange_files.hpp"
#include "setup/screen.hpp"

namespace gabbler {

namespace {

// Only exactly 1 counts as on; any other stored value reads as disabled.
const char* enabled(int16_t flag) { return flag == 1 ? "enabled" : "disabled"; }

std::string bbsTypeName(int16_t type) {
  switch (BbsType(type)) {
    case BbsType::remoteAccess: return "Remote Access";
    case BbsType::maximus: return "MAXIMUS";
    case BbsType::opus: return "OPUS";
    case BbsType::superBbs: return "SuperBBS";
    case BbsType::quickBbs: return "QuickBBS";
    default: return "Unlisted BBSType";
  }
}

// Columns between the two borders; with a border character on each side a row takes 79.
constexpr size_t boxWidth = 77;

// A row naming a path: the path loses its middle to "..." when the row would break the box.
std::string pathRow(const std::string& before, const std::string& path, const std::string& after = "") {
  const size_t fixed = before.size() + after.size();
  if (fixed + path.size() <= boxWidth) return before + path + after;
  // With 20 characters of fixed text and a path of 70, room is 77 - 20 - 3 = 54: 27 from each end
  // of the path around the dots, 77 in all. An odd room gives the extra character to the tail. If
  // the fixed text leaves no room, the path shrinks to the dots alone and runExit cuts the row.
  const size_t room = fixed + 3 < boxWidth ? boxWidth - fixed - 3 : 0;
  const size_t head = room / 2, tail = room - head;
  return before + path.substr(0, head) + "..." + path.substr(path.size() - tail) + after;
}

void warnMissing(Setup& s, std::vector<std::string>& out, const std::string& dir,
                 const std::string& what) {
  // An empty path counts as not set and gives no warning.
  if (dir.empty() || s.os.files->directoryExists(dir)) return;
  out.push_back("");
  out.push_back(" ! " + what + " " + dir + " not found");
}

}  // namespace

int macroCount(Setup& s) {
  using namespace platform;
  // The count is the first two bytes of GABBLER.MCD. A file that cannot be opened gives 0, so the
  // summary still appears without one.
  Handle h = noHandle;
  if (s.os.files->open(s.homeDir + "GABBLER.MCD", Access::read, Share::denyNone, openExisting, h) != 0)
    return 0;
  uint8_t count[2] = {0, 0};
  size_t got = 0;
  const int err = s.os.files->read(h, 0, count, 2, got);
  s.os.files->close(h);
  // A failed or short read also gives 0, so a half-filled count is never decoded.
  return err == 0 && got == 2 ? getI16(count) : 0;
}

std::vector<std::string> summaryRows(const Setup& s, int macros) {
  const Configuration& c = s.config;
  const bool remoteAccess = isBbs(c, BbsType::remoteAccess);
  std::string downloading = std::string(" Downloading is ") + enabled(c.downloadAllowed);
  // Ratios and flags are named only while downloading is on.
  if (c.downloadAllowed == 1) {
    if (c.useKbRatio == 1) downloading += " [KB-Ratios] ";
    if (c.useFileRatio == 1) downloading += " [FL-Ratios] ";
    if (c.checkFileFlags == 1) downloading += " [Flags] ";
  }
  std::string messages = " Messagewriting is ";
  if (c.messageWritingAllowed == 1) {
    messages += "enabled";
    if (c.messageBaseType == 1) messages += ", Hudson";
    messages += ", saving messages in board #" + decimal(c.messageArea);
  } else {
    messages += "disabled";
  }
  std::string levels2 = " PrivateChat=" + decimal(c.levelPrivateChat);
  if (remoteAccess)
    levels2 += "  PageUsers=" + decimal(c.levelAskUsers) + "  ForceUsers=" + decimal(c.levelForceUsers);
  // Worked out from the configuration, not measured on disk, so the row shows what a regeneration
  // would need.
  const ExchangeFileSize size = exchangeFileSize(c);
  std::string bbs = " BBS is " + c.bbsName;
  // Types from 6 up get no name in brackets.
  if (c.bbsType < 6) bbs += "  [" + bbsTypeName(c.bbsType) + "]";
  return {
      downloading,
      std::string(" Macros are ") + enabled(c.macrosEnabled) + ", " + decimal(macros) + " defined" +
          ", Handles are " +
          ((c.useHandles == 1 && (isBbs(c, BbsType::remoteAccess) || isBbs(c, BbsType::opus)))
               ? "used"
               : "not used"),
      messages,
      " Default screenlines is " + decimal(c.screenLines) + ", Horizontal line : " +
          std::string(7, char(c.separatorChar)),
      " Scroll-percentage is " + decimal(c.scrollPercent) + ", " +
          ((c.charZone1Below > 0 || c.charZone2Below > 0) ? "Special chars defined"
                                                          : "No special chars defined"),
      " SysopLevel=" + decimal(c.sysopLevel) + "  PrivateMsgs=" + decimal(c.levelPrivateOneLiner) +
          "  SaveMsgs=" + decimal(c.levelSaveMessage),
      levels2,
      remoteAccess ? pathRow(" ForceShell = ", c.forceShellCommand) : pathRow(" GABBLER var set to ", s.homeDir),
      " Paging " + c.sysopName + " is " + enabled(c.pagingAllowed) + ", Multiple textcolors is " +
          (c.multiColor == 1 ? "on" : "off"),
      pathRow(" .CHT Files are in ", c.exchangeDir,
              " containing " + decimal(size.files) + " files using " + decimal(size.bytes) + " bytes"),
      pathRow(" Logfile is ", c.logFile, std::string(", style is ") + (c.logMode == 2 ? "RA-Expanded" : "Frontdoor")),
      pathRow(" Tempfiles stored in ", c.tempDir),
      " " + decimal(c.chatsToSelect) + " chats and " + decimal(c.maxChatters) +
          " users are current limits",
      bbs,
      std::string(" Spymode is ") + (c.spyMode == 1 ? "Enabled" : "Disabled"),
  };
}

std::vector<std::string> summaryWarnings(Setup& s) {
  const Configuration& c = s.config;
  std::vector<std::string> out;
  if (isBbs(c, BbsType::remoteAccess)) warnMissing(s, out, c.semaphoreDir, "Semaphore directory");
  warnMissing(s, out, c.tagFileDir, "Directory for TAGFiles");
  warnMissing(s, out, c.spyDir, "Directory for SPYFiles");
  warnMissing(s, out, c.statsDir, "Directory for GBSTAT.DAT");
  // The directory is checked only when messages can be written and the base is of type 1, the one
  // shown as Hudson above.
  if (c.messageWritingAllowed == 1 && c.messageBaseType == 1)
    warnMissing(s, out, c.messageBasePath, "Messagebase directory");
  if (c.pagingAllowed == 1 && !pageTuneExists(*s.os.files, c.pageTunePath)) {
    // Every door would end at start-up with "... NOT FOUND, use GBSETUP".
    out.push_back("");
    out.push_back(" ! Page tune " + c.pageTunePath + " not found, doors will not start");
  }
  if (c.sysopName.empty()) out.push_back(" ! SysopName not defined");
  // Without shareCheck the lock test itself is skipped, not just its warning.
  if (s.commandLine.shareCheck && !s.os.files->locksWork(c.exchangeDir)) {
    out.push_back("");
    out.push_back(" ! SHARE support not detected, make sure no conflicts can arise. This might");
    out.push_back(" ! be normal under DRDOS and Novell Netware, to get rid of this msg use /N");
  }
  // Not done through warnMissing, which would let an empty path pass without a check.
  if (!s.os.files->directoryExists(c.tempDir)) {
    out.push_back("");
    out.push_back(" ! Tempfile directory " + c.tempDir + " not found");
  }
  return out;
}

void runExit(Setup& s) {
  Configuration& c = s.config;
  // Changed before the write and the summary, so both show message writing as off for this
  // pairing. In summary mode the change stays in memory.
  if (c.messageBaseType == 1 && (isBbs(c, BbsType::maximus) || isBbs(c, BbsType::opus))) c.messageWritingAllowed = 0;
  platform::Console& console = *s.os.console;
  console.clear();
  // Summary mode only shows the settings: neither the exchange files nor the configuration is
  // written.
  if (s.mode != SetupMode::summary) {
    // Must come before the write: if generation ends the setup, GABBLER.DAT has not been touched
    // yet.
    if (s.regenerateExchangeFiles) generateExchangeFiles(s);
    if (writeConfiguration(*s.os.files, s.homeDir, c) != 0) {
      printMessage(s, std::string(1, bullet) + " Unable to write " + s.homeDir + "GABBLER.DAT");
      endSetup(1);
    }
    // Brings the copy in memory to the form every write applies, so that the summary shows the
    // values as stored.
    normaliseConfiguration(c);
  }
  const int macros = macroCount(s);

  console.clear();
  const uint8_t box = s.colourScreen ? attribute(colour::white, colour::cyan) : 7;
  printMessage(s, std::string(" Settings for Gabbler ") + versionText,
               attribute(colour::white, colour::black));
  printMessage(s, boxTop(77), box);
  // Cut first, then padded: a long row loses its end and a short one is filled, which keeps the
  // right border in line.
  for (const std::string& row : summaryRows(s, macros))
    printMessage(s, char(179) + padRight(cut(row, boxWidth), boxWidth) + char(179), box);
  printMessage(s, boxBottom(77), box);
  printMessage(s, " Use GBSETUP /R to Regenerate CHT Files, /? For this screen, /N No Sharecheck  ");
  printMessage(s, "             /Sfilename to generate statsfile");
  // Warnings stand below the box and are printed uncut, so a long path in one shows in full.
  for (const std::string& line : summaryWarnings(s)) printMessage(s, line);
  console.showCursor(true);
}

}  // namespace gabbler
