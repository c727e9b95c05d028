// The information block of the ESC menu and the sysop's local status bar.
#include "common/text.hpp"
#include "common/ticks.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

constexpr size_t lineWidth = 79;
constexpr size_t barNameWidth = 68;
constexpr uint8_t barAttribute = 31;      // white on blue
constexpr uint8_t wantsChatAttribute = 159;  // blinking white on blue

int32_t minutesLeft(Door& door) {
  const SessionState& s = door.session;
  return (s.timeLeft - elapsedSeconds(s.sessionStartTick, door.os.clock->ticks())) / 60;
}

std::string transferLine(const TransferState& t) {
  // 64-bit: a selection of more than 21 MB would overflow the percentage in 32 bits.
  const int64_t done = int64_t(t.totalBytesSent) - t.reportedBytes + t.bytesSent;
  return "FILE   : " + decimal(t.currentFileNumber) + " of " + decimal(t.fileCount) +
         "  Total size = " + decimal((int64_t(t.selectedBytes) + 512) / 1024) + " KB, " +
         decimal(done * 100 / t.selectedBytes) + "% done";
}

}  // namespace

void showInfo(Door& door) {
  const ChatState& chat = door.chat;
  const TransferState& t = door.transfer;
  const bool roomy = door.windows.windowLines > 5;
  setColour(door, 15);
  printAt(door, door.windows.ownFirstRow, 1, "");
  setColour(door, colour::whiteOnBlue);
  if (roomy) blankLine(door);
  const std::string subject = chat.subject;
  printLine(door, padRight(" PRIVATE: " + std::string(chat.openFlag == 1 ? "OFF" : "ON ") +
                               "    SUBJECT: " + padRight(subject, 41),
                           lineWidth));
  std::string second = " TIME   : " + padLeft(decimal(minutesLeft(door)), 5) + "  ";
  if (t.downloading && t.selectedBytes > 0)
    second += transferLine(t);
  else
    second += "JOINED : " + chat.joinTime;
  printLine(door, padRight(second, lineWidth));
  if (roomy) blankRest(door);
  setColour(door, colour::normalCyan);
  setOwnWindowColour(door);
}

void drawLocalStatusBar(Door& door) {
  const SessionState& s = door.session;
  if (!s.screensDiffer && s.localView) return;
  const int32_t minutes = s.timeFrozen ? s.timeLeft / 60 : minutesLeft(door);
  std::string minutesText = decimal(minutes);
  if (minutesText.size() > 5) minutesText = minutesText.substr(minutesText.size() - 5);
  minutesText = padLeft(minutesText, 5);
  platform::Console& console = *door.os.console;
  if (s.localView) {
    std::string text = " " + s.firstName + " " + s.lastName;
    if (!door.paging.pageReason.empty()) {
      text += " [" + door.paging.pageReason + "]";
    } else {
      // The keys are offered only where they work.
      text += s.sysopConsole ? " [ALT-D,H,I,J,R] [CRSR UP/DW] " : " ";
      if (door.paging.userPaged) text += " [PAGE]";
    }
    if (s.spyMode) text += " [SPY] ";
    text = padRight(cut(text, barNameWidth), barNameWidth) + "TIME:" + minutesText + " ";
    console.write(s.localRows, 1, padRight(text, lineWidth), barAttribute);
  } else {
    console.write(1, 68, " TIME:" + minutesText + " ", barAttribute);
    if (door.paging.userPaged) console.write(1, 54, " WANTS CHAT ", wantsChatAttribute);
  }
}

}  // namespace gabbler
