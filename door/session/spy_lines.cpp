/*
 * Puts the session's arrival and leaving into the spy log, with an open before the writing and a
 * close after it. The arrival is logged only in spy mode. On leaving, the text still standing in
 * the own window goes in ahead of the closing line, so that the log keeps the order of events.
 */
#include "door/session/spy_lines.hpp"

#include "common/text.hpp"
#include "door/exchange/spy_log.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"

namespace gabbler {

namespace {

// "07-Mar-26 21:14:09"
std::string spyStamp(Door& door) {
  const platform::DateTime now = door.os.clock->now();
  return twoDigits(now.day) + "-" + monthName(now.month) + "-" + twoDigits(now.year % 100) + " " +
         twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

// The own window's rows from its first text row to the typing row; an empty typing row
// holds nothing yet.
void writeOwnWindowRows(Door& door) {
  const ChatState& chat = door.chat;
  const WindowState& w = door.windows;
  if (chat.memberCount < 1 || size_t(chat.memberCount) > chat.members.size()) return;
  // With ownFirstRow 15 and a last windowRow of 18, rows 15 to 17 are written even when blank, and
  // row 18 only if it holds text. Rows count from 1, the vector from 0.
  const int last = chat.members[size_t(chat.memberCount - 1)].windowRow;
  for (int row = w.ownFirstRow; row >= 1 && row <= last && size_t(row) <= w.screenText.size();
       ++row) {
    const std::string& text = w.screenText[size_t(row - 1)];
    if (row == last && text.empty()) break;
    writeSpyLine(door, text);
  }
}

}  // namespace

void writeArrivalToSpyLog(Door& door) {
  const SessionState& s = door.session;
  if (!s.spyMode) return;
  openSpyLog(door);
  writeSpyLine(door, s.firstName + " " + s.lastName + " joined the chat at " + " " + spyStamp(door));
  closeSpyLog(door);
}

void closeSpyLogOnLeaving(Door& door) {
  openSpyLog(door);
  if (door.session.inChat) writeOwnWindowRows(door);
  writeSpyLine(door, bulletPrefix + "User left Gabbler " + spyStamp(door));
  closeSpyLog(door);
  door.session.spyFileName = door.config.tempDir + "CHAT_OUT.TXT";
}

}  // namespace gabbler
