/*
 * Prints a summary of the caller and the session on the local console, taken from door.session,
 * door.config and door.settings. showInfoBlock gets one separator from separatorText and reuses it
 * around the title and below the details, sending its lines through printBulletLine except for the
 * holiday notice. The transfer, message and sysop lines appear only when their setting or flag
 * allows them.
 */
#include "door/session/info_block.hpp"

#include "common/text.hpp"
#include "door/session/log.hpp"

namespace gabbler {

std::string separatorText(const Door& door) {
  // The inner cast keeps the low eight bits, so a code above 127, such as 196, gives the same byte
  // whether char is signed or not.
  return std::string(77, char(uint8_t(door.config.separatorChar)));
}

void showInfoBlock(Door& door) {
  const SessionState& s = door.session;
  const Configuration& c = door.config;
  const std::string separator = separatorText(door);
  const bool handles = c.useHandles == 1 || s.useHandlesSwitch;
  printBulletLine(door, separator);
  printBulletLine(door, std::string("Gabbler ") + versionText + (is386Edition ? " [386 Version]" : ""));
  printBulletLine(door, separator);
  printBulletLine(door, "Caller     : " + s.firstName + " " + s.lastName + " from " + s.city +
                            (handles ? " (handles used!)" : ""));
  printBulletLine(door, "SecLevel   : " + decimal(s.securityLevel) + ", connected via COM" +
                            s.commPortText + " on line " + s.lineText + " at " + s.speedText + " BPS");
  if (door.settings.downloadAllowed) {
    printBulletLine(door, "Downloads  : " + decimal(s.downloadKb) + "Kb in " + decimal(s.downloadsCount) +
                              "files (" + decimal(s.kbToday) + "Kb today)");
    printBulletLine(door, "Uploads    : " + decimal(s.uploadKb) + "Kb in " + decimal(s.uploadsCount) + "files");
    // Only -1 means unlimited; a limit of 0 is printed as "0 Kb".
    printBulletLine(door, "Daily limit: " +
                              (s.dailyKbLimit != -1 ? decimal(s.dailyKbLimit) + " Kb" : std::string("No KBlimit ")));
    // Stays empty when both ratio settings are off, which prints "No ratios"; a kbRatio of 10 adds
    // "10:1 Kb-ratio".
    std::string ratios;
    if (door.settings.useKbRatio) ratios += decimal(s.kbRatio) + ":1 Kb-ratio  ";
    if (door.settings.useFileRatio) ratios += decimal(s.fileRatio) + ":1 File-ratio  ";
    printBulletLine(door, "Ratios     : " + (ratios.empty() ? std::string("No ratios") : ratios));
  }
  if (c.messageWritingAllowed == 1) printBulletLine(door, "Msgs posted: " + decimal(s.messagesPosted));
  printBulletLine(door, separator);
  if (s.sysopConsole) printBulletLine(door, "Press ALT-I for Info on keys available for the Sysop");
  if (c.holidayMode == 1) {
    printPlainLine(door, "> Sysop on Holiday is ON, use GBSETUP to turn it OFF.");
  }
}

}  // namespace gabbler
