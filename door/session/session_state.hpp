// The door's session settings: who the caller is, his line, time and terminal, and the
// control flags every subsystem looks at.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "door/screen/terminal_mode.hpp"

namespace gabbler {

// Why the session ends. The three reasons are also the departure events the others get.
enum class ExitReason : int {
  normal = 0,
  inactivity = 13,
  outOfTime = 14,
  carrierLost = 15,
};

struct SessionState {
  // --- start-up and command line ---
  std::string homeDir;              // ends in "/"
  int16_t lineNumber = 0;
  std::string lineText = "0";
  std::string firstName, lastName;  // at most 20 characters each after the checks
  std::string userToken;
  std::string fullName;
  std::string city;
  int32_t securityLevel = 0;
  int32_t timeLeft = -1;            // seconds; -1 = no value yet
  int userScreenLines = 24;
  // The caller's terminal as the command line and the drop files give it; the screen code
  // speaks the one announceTerminalMode took from it (TerminalState::mode).
  TerminalMode terminalMode = TerminalMode::ascii;
  int localRows = 25;
  int localColumns = 80;            // "/W"
  bool localView = false;
  // The local console belongs to the sysop: only then do the special keys (time, view,
  // hang-up, return to the BBS, the shell) work. A remote session's own terminal that is not
  // the line, or a local session the sysop opted into (GABBLER_SYSOP_CONSOLE=1). A door a BBS
  // starts on a pseudo terminal with port or speed 0 is a caller's, whatever its drop file says.
  bool sysopConsole = false;
  bool timeFrozen = false;          // "/("
  bool downloadsOff = false;        // "/)"
  bool pageShellOff = false;        // "/="
  bool asciiPromptOff = false;      // "/-"
  bool reasonAsked = false;         // "/?"
  bool sysopChatStart = false;      // "/Y" or "/Z"
  bool pageAtStart = false;         // "/Z"
  bool useHandlesSwitch = false;    // "/H"
  bool viewAtStart = false;         // "/O"
  bool inactivitySwitchOff = false; // "/."
  int16_t directChat = 0;           // "/#" or "/%"
  bool directChatSoft = false;      // "/%"
  std::string exitInfoDir;          // "/7"
  std::string bbsEnvDir;
  std::string dropFileGabbler = "GABBLER1.DEF";
  std::string dropFileDorinfo = "DORINFO1.DEF";
  std::string dropFileDoorSys = "DOOR.SYS";
  std::string dropFileDoor32 = "DOOR32.SYS";
  bool door32Chosen = false;        // "/9": DOOR32.SYS before the other drop files
  bool dorinfoTwoIsAnsi = false;    // " DORINFO2ANSI": DORINFO1.DEF line 10 = 2 is ANSI colour
  int terminalSwitch = -1;          // "/G" as given, -1 = none
  bool terminalForced = false;      // " GFORCE": "/G" wins over the caller data
  std::string spyListFile = "GBSPY.CTL";
  std::string noPageFile = "GBNOPAGE.CTL";
  std::string page24File = "GB24PAGE.CTL";
  std::string noChatFile = "GBNOCHAT.CTL";
  bool spyListGiven = false, noPageGiven = false, page24Given = false, noChatGiven = false;
  std::string logFileName = "GABBLER.ERR";
  std::string spyFileName = "GABBLER.ERR";
  int32_t sessionStartTick = 0;
  int32_t lastActivityTick = 0;
  bool fatalStop = false;
  std::string fatalText;            // why the door stopped, for the sysop's terminal
  std::string userDoesPrefix;       // "USERDOES." with its directory, or empty
  int weekday = 0;                  // 0 = Sunday

  // --- serial settings (the line) ---
  int16_t commPort = 0;
  std::string commPortText;
  int32_t commSpeed = 0;
  std::string speedText = "0";
  bool localMode = true;
  bool leaveFossilHot = false;      // " FHOT"
  bool sendXon = false;             // " SXON"
  bool receiveXon = false;          // " RXON"
  bool ctsRts = false;              // " CTS"

  // --- caller data ---
  std::string handle;
  std::array<std::string, 4> userFlags{};  // sets A..D, 8 characters "X"/"-"
  int32_t downloadsCount = 0, downloadKb = 0, uploadsCount = 0, uploadKb = 0, kbToday = 0;
  int32_t dailyKbLimit = -1;
  int32_t kbRatio = 0, fileRatio = 0;
  int32_t messagesPosted = 0;
  // Wider than the BBS's words so that no value read or counted can wrap.
  int32_t minutesUsedToday = 0;
  int32_t minutesTotalToday = 0;
  int32_t pagesMade = 0;
  bool recordRead = false;
  bool callerDataFound = false;
  std::string userRecordPath;       // the user-record file that was read
  bool userRecordTimeItems = false; // its minutes used and left were taken (and go back)

  // --- session loop ---
  int16_t menuLevel = 0;
  bool inChat = false;
  bool exitRequested = false;
  bool leaving = false;
  bool sessionEnding = false;       // the session's own way out (abort or ending check) runs
  std::string userDoesFile;

  // --- time limits, semaphores and exit ---
  int32_t lastScanTick = 0;
  bool warnedTwoMinutes = false, warnedOneMinute = false, warnedInactivity = false;
  bool messageWaiting = false;
  std::string waitingMessageFile;   // the node message the time check found
  bool showingMessage = false;
  bool ownNodeFileStuck = false;
  int nodeFileNotReady = 0;         // looks that found the node message still being written
  ExitReason exitReason = ExitReason::normal;
  bool abruptExit = false;
  int32_t sessionMessages = 0;      // messages saved from the window in this call

  // --- control files ---
  bool notAllowed = false;
  bool spyMode = false;             // spy logging on for this instance
  bool spyFromControlFile = false;  // GBSPY.CTL or event 16, ends with the chat
  std::vector<std::string> fixedSubject;  // index 0 = chat A

  // --- sysop console ---
  bool screensDiffer = false;
  uint8_t savedKeyboardFlags = 0;
};

}  // namespace gabbler
