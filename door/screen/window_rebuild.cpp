// The rebuild after members came or went: the chat record read again, new geometry, and
// the last two rows of every member who stays carried into his new window.
#include "door/screen/window_rebuild.hpp"

#include <vector>

#include "door/exchange/chat_rules.hpp"
#include "door/paging/tune.hpp"
#include "door/screen/status.hpp"
#include "door/screen/window_spy.hpp"
#include "door/screen/windows.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"

namespace gabbler {

namespace {

// What a window keeps over a rebuild.
struct KeptWindow {
  int16_t lineNumber = 0;
  int16_t channel = 0;
  int16_t readPosition = 0;
  int16_t readGeneration = 0;
  std::vector<std::string> rows;  // the older one first
  bool taken = false;
  bool departed = false;  // he said he left: nobody takes this window over
};

KeptWindow keepWindow(Door& door, int window) {
  const MemberEntry& m = windowMember(door, window);
  KeptWindow kept{m.lineNumber, m.channel, m.readPosition, m.readGeneration, {}, false, m.departed};
  const int first = firstTextRow(door, window);
  for (int row = lastTextRow(door, window); row >= first; --row) {
    if (rowText(door, row).empty()) continue;
    if (row > first) kept.rows.push_back(rowText(door, row - 1));
    kept.rows.push_back(rowText(door, row));
    break;
  }
  return kept;
}

// The table read again must still end with the own entry; a record rewritten meanwhile
// (files regenerated) does not, and then the old table stays.
bool ownEntryLast(const Door& door) {
  const ChatState& chat = door.chat;
  if (chat.memberCount < 1) return false;
  const MemberEntry& own = chat.members[size_t(chat.memberCount - 1)];
  return own.lineNumber == door.session.lineNumber && own.channel == door.exchange.ownChannel;
}

void placeKeptRows(Door& door, int window, const KeptWindow& kept) {
  MemberEntry& m = windowMember(door, window);
  int row = firstTextRow(door, window);
  for (const std::string& text : kept.rows) rowText(door, row++) = text;
  if (kept.rows.empty()) return;
  m.windowRow = int16_t(row - 1);
  m.windowColumn = int16_t(kept.rows.back().size() + 1);
}

}  // namespace

void rebuildWindows(Door& door) {
  WindowState& w = door.windows;
  ChatState& chat = door.chat;
  door.oneLiner.pendingReceipt = 0;
  door.flow.pollStart = 1;

  std::vector<KeptWindow> kept;
  bool ownAtColumnOne = false;
  const int oldOwn = ownWindow(door);
  if (w.windowLines > 0 && oldOwn >= 1 && size_t(oldOwn) <= chat.members.size()) {
    const MemberEntry& own = windowMember(door, oldOwn);
    ownAtColumnOne = own.windowColumn == 1;
    const int first = firstTextRow(door, oldOwn);
    logWindowRows(door, first, own.windowRow - 2);
    for (int row = first; row <= own.windowRow - 2; ++row) rowText(door, row).clear();
    for (int window = 1; window <= oldOwn; ++window) kept.push_back(keepWindow(door, window));
  }

  const ChatState before = chat;
  const int16_t ownColour = oldOwn >= 1 ? windowMember(door, oldOwn).windowColour : int16_t(3);
  if (readChatShortly(door, door.exchange.currentChat) != 0 || !ownEntryLast(door)) chat = before;
  // The record gives the own window its usual colour; the sysop typing there keeps his.
  if (door.input.sysopTyping && chat.memberCount >= 1) windowMember(door, ownWindow(door)).windowColour = ownColour;
  stopTuneForCompany(door);

  w.cursorWindow = 0;
  w.lastSpeaker = 0;  // the window numbers changed
  w.wrapWindow = 0;
  layoutWindows(door);

  const int32_t now = door.os.clock->ticks();
  const int own = ownWindow(door);
  for (int window = 1; window <= chat.memberCount; ++window) {
    MemberEntry& m = windowMember(door, window);
    m.lastTextTick = now;
    m.notResponding = false;
    m.departed = false;
    KeptWindow* old = nullptr;
    for (KeptWindow& k : kept)
      // A member who stayed holds the channel he entered on; on another one he has left
      // and come back meanwhile, with a new record.
      if (!k.taken && !k.departed && k.lineNumber == m.lineNumber && k.channel == m.channel) {
        old = &k;
        break;
      }
    if (old == nullptr) {
      if (window != own) showLocal(door, m.firstName + " " + m.lastName + " joined");
      continue;
    }
    old->taken = true;
    placeKeptRows(door, window, *old);
    m.readPosition = old->readPosition;
    m.readGeneration = old->readGeneration;
    // The caller had just ended a line: he goes on typing on a fresh row.
    if (window == own && ownAtColumnOne && w.windowLines > 3 && m.windowColumn > 1) {
      ++m.windowRow;
      m.windowColumn = 1;
    }
  }

  for (int window = 1; window <= chat.memberCount; ++window)
    windowMember(door, window).pollNow = true;
  redrawScreen(door);
  w.layoutChanged = false;
  door.windows.windowReminderTick = 0;
  if (chat.chatMaxWindows == chat.memberCount)
    showStatus(door, "Chat is full, someone's screen can't display more");
}

}  // namespace gabbler
