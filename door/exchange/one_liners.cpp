#include "door/exchange/one_liners.hpp"

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/notify_records.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/window_spy.hpp"
#include "door/screen/windows.hpp"
#include "door/session/log.hpp"

namespace gabbler {

namespace {

constexpr size_t shownWidth = 79;

// The window of the member on `channel` among the others; 0 when none.
int senderWindow(const Door& door, int channel) {
  const ChatState& chat = door.chat;
  for (int w = 1; w < chat.memberCount && size_t(w) <= chat.members.size(); ++w)
    if (chat.members[size_t(w - 1)].channel == channel) return w;
  return 0;
}

std::string fullName(const MemberEntry& m) { return m.firstName + " " + m.lastName; }

// The own record in PRIVATE.CHT; an unreadable record reads as an empty line.
std::string readOwnOneLiner(Door& door) {
  const platform::Handle h = openExchangeFile(door, oneLinerFileName, ExchangeShare::shared);
  uint8_t bytes[oneLinerRecordLength];
  size_t got = 0;
  std::string text;
  if (door.os.files->read(h, oneLinerRecordOffset(door.exchange.ownChannel), bytes, sizeof bytes,
                          got) == platform::dosError::none)
    text = getText(bytes, got);
  door.os.files->close(h);
  // Another door wrote it: nothing in it may act on the caller's terminal.
  return printableText(text);
}

// The window's text rows scrolled away for the line: its last text stays on the second row.
void drawInWindow(Door& door, int window, const std::string& text) {
  MemberEntry& m = windowMember(door, window);
  const int first = firstTextRow(door, window);
  const bool atLineStart = m.windowColumn == 1;
  std::string kept;
  for (int row = lastTextRow(door, window); row >= first; --row)
    if (!rowText(door, row).empty()) {
      kept = rowText(door, row);
      break;
    }
  // A prompt or the ESC menu bar lives in the own window, which then stays on the screen;
  // its rows are no longer the window's text all the same, or a later rebuild would show
  // them again around the kept one. Another member's window is always cleared.
  if (window != ownWindow(door) || (!door.input.lineInputActive && !door.input.menuBarShown)) {
    clearWindow(door, window);
  } else {
    logWindowRows(door, first, lastUsedRow(door, window) - 1);  // the kept row stays
    for (int row = first; row <= lastTextRow(door, window); ++row) rowText(door, row).clear();
  }
  rowText(door, first + 1) = kept;
  m.windowRow = int16_t(first + 1);
  m.windowColumn = int16_t(kept.size() + 1);
  if (door.windows.windowLines > 3 && atLineStart && m.windowColumn > 1) {
    m.windowRow = int16_t(first + 2);
    m.windowColumn = 1;
  }
  printAt(door, first, 1, "");
  setColour(door, 15);
  setColour(door, colour::whiteOnBlue);
  printText(door, padRight(cut(text, shownWidth), shownWidth));
  setColour(door, colour::normalCyan);
  setColour(door, 3);
  printAt(door, first + 1, 1, kept);
  // The cursor goes where the sender's next text will appear; the typing loop brings it
  // back to the own window.
  if (window == ownWindow(door)) {
    placeOwnCursor(door);
  } else {
    printAt(door, m.windowRow, m.windowColumn, "");
    drawCursorMark(door);
    door.windows.cursorWindow = int16_t(window);
  }
}

}  // namespace

void showOneLiner(Door& door, int window, const std::string& senderName, const std::string& text) {
  const bool chatScreen = door.windows.chatScreenUp && door.chat.memberCount >= 1;
  if (chatScreen) drawInWindow(door, window >= 1 ? window : ownWindow(door), text);
  const std::string received = "Received private message from " + senderName;
  showStatus(door, received);
  showLocal(door, received);
  if (!chatScreen) showStatus(door, text);
  showLocal(door, "Message: " + text);
}

void receiveOneLiner(Door& door) {
  const std::string text = readOwnOneLiner(door);
  NotifyRecord record;
  readNotify(door, door.exchange.ownChannel, record);
  // Emptied only now: no second sender can overwrite the line before it was read.
  checkExchange(door, writeOwnNotifyCode(door, notifyEmpty), "Error writing", notifyFileName);
  const int window = record.sender == 0 ? 0 : senderWindow(door, record.sender);
  std::string name = record.sender == 0 ? "the Sysop" : "Unknown";
  if (window > 0) name = fullName(windowMember(door, window));
  showOneLiner(door, window, name, text);
}

void checkReceipt(Door& door, int member) {
  MemberEntry& m = windowMember(door, member);
  uint8_t code = 0;
  if (!readNotifyCode(door, m.channel, code)) return;
  if (code == notifyEmpty) {
    showStatus(door, fullName(m) + " received his message");
    door.oneLiner.pendingReceipt = 0;
  } else if (code == notifyNotInChat) {
    showStatus(door, m.lastName + " left before receiving your message");
    door.oneLiner.pendingReceipt = 0;
    m.notResponding = true;
  }
}

}  // namespace gabbler
