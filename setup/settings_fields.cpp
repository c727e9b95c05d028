/*
 * Builds the table that describes the settings of the configuration file: name, comment, limits,
 * and where in Configuration the value lives. Small helpers fill in one Setting per kind of value,
 * and makeSettings lists them in file order. settingFields builds the table on first use and hands
 * out the same one afterwards. Limits here apply to the file, apart from the rules on the option
 * pages, so a changed limit usually has to be changed in both places.
 */
#include "setup/settings_fields.hpp"

#include <array>

namespace gabbler {

namespace {

// Lower case for the setting names; dayNames below gives the same days for the comments. Both
// arrays must keep the same order, because one index serves both and is stored as the setting's
// day.
constexpr std::array<const char*, 7> dayKeys = {"sunday",   "monday", "tuesday", "wednesday",
                                                "thursday", "friday", "saturday"};
constexpr std::array<const char*, 7> dayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

// Describes a 16-bit setting. The member pointer names a field without needing a Configuration, so
// one table works for any object of that type. Both limits are themselves allowed values. The kind
// is not set here and keeps the default of Setting.
Setting number(const char* name, int16_t Configuration::*field, int64_t lowest, int64_t highest,
               const char* comment) {
  Setting s;
  s.name = name;
  s.comment = comment;
  s.i16 = field;
  s.lowest = lowest;
  s.highest = highest;
  return s;
}

// Security levels are 32-bit because 99999 does not fit int16_t. That limit is also the largest
// number the five-character fields of securityLevelsPage can hold.
Setting level(const char* name, int32_t Configuration::*field, const char* comment) {
  Setting s;
  s.name = name;
  s.comment = comment;
  s.i32 = field;
  s.lowest = 0;
  s.highest = 99999;
  return s;
}

// A switch is an ordinary number limited to 0 and 1, so it needs no kind of its own.
Setting switchSetting(const char* name, int16_t Configuration::*field, const char* comment) {
  return number(name, field, 0, 1, comment);
}

// The rule lists the longest and the shortest length, then flags. From the entries below, the
// first flag goes with directories ending in a slash, the second with a name whose missing dot
// makes it a directory, and the third with capital letters. Parts left out keep their defaults.
Setting textSetting(const char* name, std::string Configuration::*field, SettingTextRule check,
                    const char* comment) {
  Setting s;
  s.name = name;
  s.comment = comment;
  s.kind = SettingKind::text;
  s.text = field;
  s.check = check;
  return s;
}

// The settings in the order of the file; one list serves the writer and the reader.
std::vector<Setting> makeSettings() {
  using C = Configuration;
  std::vector<Setting> all;
  // Gives two settings per day, fourteen in all, beginning with pageFromTime.sunday and
  // pageUntilTime.sunday.
  for (int day = 0; day < 7; ++day) {
    for (bool until : {false, true}) {
      // A new object each time, so nothing carries over from the previous entry.
      Setting s;
      s.name = std::string(until ? "pageUntilTime." : "pageFromTime.") + dayKeys[size_t(day)];
      s.comment = std::string(dayNames[size_t(day)]) + ": paging allowed " +
                  (until ? "until" : "from") + " this time, \"00:00\" to \"24:00\"" +
                  (until ? " (equal times: no paging that day)." : ".");
      s.kind = SettingKind::time;
      // Times have no member pointer; day and until together say which of the fourteen values is
      // meant.
      s.day = day;
      s.until = until;
      all.push_back(s);
    }
  }
  // The same limits as in chatsPage. Another number changes the size of the exchange files, so
  // these have to be made again.
  all.push_back(number("maxChatters", &C::maxChatters, 2, 250,
                       "People chatting at once over all chats; sizes the .CHT files. 2 to 250."));
  all.push_back(number("inactivityTimeout", &C::inactivityTimeout, 0, 999,
                       "Seconds without typing before a user is warned, then disconnected. 0 to 999."));
  all.push_back(number("scrollPercent", &C::scrollPercent, 1, 100,
                       "Percentage of a chat window scrolled away when its last line is passed. 1 to 100."));
  // Not asked on any option page; chatsPage asks for chatsToSelect, and its limits are the same, 1
  // to 20.
  all.push_back(number("chatCount", &C::chatCount, 1, 20,
                       "Chats the door offers; always equal to chatsToSelect (the setup keeps it so)."));
  // 999 is the largest number that fits the three-character field of displayOptionsPage.
  all.push_back(number("screenLines", &C::screenLines, 12, 999,
                       "Screen lines of a user when neither the BBS nor the command line tells. 12 to 999."));
  // No option page asks for this one, yet chatsPage compares it when deciding whether the exchange
  // files must be made again.
  all.push_back(number("maxUsersPerChat", &C::maxUsersPerChat, 1, 16,
                       "Member slots per chat; sizes the .CHT files. 1 to 16, normally 16."));
  all.push_back(number("bbsType", &C::bbsType, 1, 9,
                       "1 Remote Access, 2 Maximus, 3 Opus, 4 SuperBBS, 5 QuickBBS, 6 network without BBS, 9 other (0: not configured yet)."));
  all.push_back(number("separatorChar", &C::separatorChar, 32, 255,
                       "Character code of the line between chat windows (196, or 45 for plain terminals). 32 to 255."));
  all.push_back(number("chatsToSelect", &C::chatsToSelect, 1, 20,
                       "Number of chats users can select from. 1 to 20."));
  all.push_back(number("logMode", &C::logMode, 1, 2, "Style of the log lines: 1 FrontDoor, 2 RA-Expanded."));
  all.push_back(level("levelPrivateOneLiner", &C::levelPrivateOneLiner,
                      "Lowest security level that may send private one-liners. 0 to 99999."));
  all.push_back(level("sysopLevel", &C::sysopLevel,
                      "Security level of the sysop: private chats can be listed and joined. 0 to 99999."));
  all.push_back(switchSetting("pagingAllowed", &C::pagingAllowed, "Users may page the sysop: 0 no, 1 yes."));
  all.push_back(switchSetting("downloadAllowed", &C::downloadAllowed,
                              "Users may download files during a chat: 0 no, 1 yes."));
  all.push_back(level("levelSaveMessage", &C::levelSaveMessage,
                      "Lowest level that may save window text as a message to another user. 0 to 99999."));
  all.push_back(switchSetting("messageWritingAllowed", &C::messageWritingAllowed,
                              "Users may save window text as a message: 0 no, 1 yes."));
  all.push_back(switchSetting("checkFileFlags", &C::checkFileFlags,
                              "Downloads check the user's flags against the file area's: 0 no, 1 yes."));
  all.push_back(switchSetting("useKbRatio", &C::useKbRatio,
                              "Downloads respect the KB download/upload ratio: 0 no, 1 yes."));
  // No option page asks for this switch.
  all.push_back(switchSetting("macrosEnabled", &C::macrosEnabled, "The door expands macros: 0 no, 1 yes."));
  all.push_back(switchSetting("useFileRatio", &C::useFileRatio,
                              "Downloads respect the file download/upload ratio: 0 no, 1 yes."));
  // A type number, written as a switch because there are just two types. A third type would need
  // number() with a higher limit, and a wider rule in messageWritingPage.
  all.push_back(switchSetting("messageBaseType", &C::messageBaseType,
                              "Message base for saved messages: 0 none, 1 Hudson."));
  all.push_back(number("messageArea", &C::messageArea, 1, 999,
                       "Hudson board number saved messages go to. 1 to 999 (0: not set)."));
  all.push_back(switchSetting("flashLockLeds", &C::flashLockLeds,
                              "Flash the Num and Scroll Lock lights while the sysop is paged: 0 no, 1 yes."));
  all.push_back(level("levelAskUsers", &C::levelAskUsers,
                      "Lowest level that may ask users on other lines to join or message them. 0 to 99999."));
  all.push_back(switchSetting("useHandles", &C::useHandles,
                              "Use the caller's handle (alias) instead of his name: 0 no, 1 yes."));
  // The zone limits match what askZone stores: the lower neighbour runs from 0 to 255 and the
  // upper one up to 256, which is needed to accept code 255. For example, 127 and 166 accept codes
  // 128 to 165.
  all.push_back(number("charZone1Below", &C::charZone1Below, 0, 255,
                       "First extra character zone: the code just below its first code. 0 to 255."));
  all.push_back(number("charZone1Above", &C::charZone1Above, 0, 256,
                       "First extra character zone: the code just above its last code (0 or 1 with Below 0: no zone). 0 to 256."));
  all.push_back(number("charZone2Below", &C::charZone2Below, 0, 255,
                       "Second extra character zone: the code just below its first code. 0 to 255."));
  all.push_back(number("charZone2Above", &C::charZone2Above, 0, 256,
                       "Second extra character zone: the code just above its last code. 0 to 256."));
  all.push_back(switchSetting("holidayMode", &C::holidayMode,
                              "The sysop is away: paging is off and holidayMessage is shown. 0 no, 1 yes."));
  // A choice between two version groups and not a version number, which is why a switch is enough.
  all.push_back(switchSetting("raVersion", &C::raVersion,
                              "Remote Access version: 0 = 1.11 or lower, 1 = 2.00 or higher."));
  all.push_back(number("quickTypeBuffer", &C::quickTypeBuffer, 1, 15,
                       "Characters typed before they are written to the .CHT files. 1 to 15."));
  all.push_back(switchSetting("pageShellEnabled", &C::pageShellEnabled,
                              "Run pageShellCommand when the sysop is paged: 0 no, 1 yes."));
  all.push_back(level("levelPrivateChat", &C::levelPrivateChat,
                      "Lowest level that may turn a chat private. 0 to 99999."));
  all.push_back(level("levelForceUsers", &C::levelForceUsers,
                      "Lowest level that may force users on other lines into a chat. 0 to 99999."));
  all.push_back(switchSetting("multiColor", &C::multiColor,
                              "Each chat window in its own colour: 0 all cyan, 1 colours."));

  // Only the longest length is given. The command may be empty, just as pagingPage accepts an
  // empty one.
  all.push_back(textSetting("pageShellCommand", &C::pageShellCommand, {60},
                            "Command run when a user pages: *S tune file, *N name, *R reason, *L line. Up to 60."));
  // The 1 makes an empty text invalid, in line with the rule in bbsPage.
  all.push_back(textSetting("userDoesText", &C::userDoesText, {40, 1},
                            "What the USERDOES.n semaphore file says the user is doing. 1 to 40 characters."));
  all.push_back(textSetting("holidayMessage", &C::holidayMessage, {60, 1},
                            "Shown to a user who pages while holidayMode is 1. 1 to 60 characters."));
  all.push_back(textSetting("sysopName", &C::sysopName, {41, 1},
                            "Name that messages addressed to the sysop are posted to. 1 to 41 characters."));
  all.push_back(textSetting("forceShellCommand", &C::forceShellCommand, {60, 1},
                            "Command the BBS runs for a user forced into a chat (Remote Access). 1 to 60."));
  // A shortest length of 0 together with the slash flag: an empty value is allowed and has a
  // meaning of its own, here the directory of the line.
  all.push_back(textSetting("tagFileDir", &C::tagFileDir, {40, 0, true},
                            "Directory of the BBSTAGFL.n tag files, ending in /; empty: the line's directory. Up to 40."));
  all.push_back(textSetting("filesControlPath", &C::filesControlPath, {35},
                            "Path and name of the file-area control file. Up to 35."));
  all.push_back(textSetting("semaphoreDir", &C::semaphoreDir, {50, 1, true},
                            "Remote Access semaphore or SuperBBS common directory, ending in /. 1 to 50."));
  // Must not be empty, which is also why chatsPage repeats its question until a directory is given
  // or ESC is pressed.
  all.push_back(textSetting("exchangeDir", &C::exchangeDir, {40, 1, true},
                            "Directory of the .CHT exchange files, ending in /. 1 to 40."));
  all.push_back(textSetting("logFile", &C::logFile, {45, 1},
                            "Log file, a name (line directory) or a path; *N becomes the line number. 1 to 45."));
  // The shortest name has two characters, as in bbsPage.
  all.push_back(textSetting("bbsName", &C::bbsName, {40, 2},
                            "Name of the BBS, shown in the door's header. 2 to 40 characters."));
  // The only entry with the second flag. pagingPage applies the same rule when it stores the
  // answer: a name without a dot gets a slash at the end.
  all.push_back(textSetting("pageTunePath", &C::pageTunePath, {40, 1, false, true},
                            "A tune file, or a directory of tunes ending in / (a name without a dot is a directory). 1 to 40."));
  // May be empty here, because messageWritingPage asks for the path only after message base type 1
  // was chosen.
  all.push_back(textSetting("messageBasePath", &C::messageBasePath, {45, 0, true},
                            "Directory of the Hudson message base, ending in /; needed for Hudson messages. Up to 45."));
  all.push_back(textSetting("tempDir", &C::tempDir, {40, 1, true},
                            "Directory for temporary files, ending in /. 1 to 40."));
  all.push_back(textSetting("defaultSubject", &C::defaultSubject, {40, 1},
                            "Subject of a new chat whose starter gives none. 1 to 40 characters."));

  all.push_back(number("tuneMaxSeconds", &C::tuneMaxSeconds, 0, 999,
                       "Longest time a page tune plays, 0 the whole tune. 0 to 999."));
  // 99 is the largest number that fits the two-character field in pagingPage.
  all.push_back(number("maxPagesPerUser", &C::maxPagesPerUser, 0, 99,
                       "How often one user may page the sysop. 0 to 99."));
  all.push_back(switchSetting("spyMode", &C::spyMode, "Every chat is logged to CHAT_x.TXT: 0 no, 1 yes."));

  // The flags go by position, so the two false values must stay in place to reach the last one,
  // which asks for capitals. downloadingPage stores its answer in capitals to match.
  all.push_back(textSetting("copyDrives", &C::copyDrives, {10, 0, false, false, true},
                            "Drive letters whose files are copied to tempDir before sending, in capitals. Up to 10."));
  all.push_back(textSetting("bannerShellCommand", &C::bannerShellCommand, {50},
                            "Command run before a file is sent; *F becomes its path and name. Up to 50."));
  // Empty is allowed for this directory and for statsDir, and both then mean the program
  // directory.
  all.push_back(textSetting("spyDir", &C::spyDir, {45, 0, true},
                            "Directory for spy files, ending in /; empty: the program directory. Up to 45."));
  all.push_back(textSetting("statsDir", &C::statsDir, {45, 0, true},
                            "Directory of GBSTAT.DAT, ending in /; empty: the program directory. Up to 45."));
  return all;
}

}  // namespace

const std::vector<Setting>& settingFields() {
  // Built at the first call and kept until the program ends, so callers may hold on to the
  // reference. C++ makes sure that this happens only once, even with several threads.
  static const std::vector<Setting> all = makeSettings();
  return all;
}

}  // namespace gabbler
