// The readers: the other members' TextRecords polled and their new bytes drawn.
#include <algorithm>

#include "common/ticks.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/one_liners.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/line.hpp"
#include "door/session/idle.hpp"
#include "platform/clock.hpp"
#include "platform/file_peek.hpp"

namespace gabbler {

namespace {

constexpr int32_t activeTicks = 90;   // a member who typed this recently is read every poll
constexpr int32_t quietTicks = 126;   // a quiet one is read again after this long
constexpr int shiftLength = 200;
constexpr int lastGeneration = 250;
constexpr uint8_t takeBack = 2;       // followed by the count of characters taken back

struct Header {
  uint8_t generation = 0;
  uint8_t length = 0;
};

// The two header bytes in one read; false while the owner holds his lock (`busy` set
// then), or on error.
bool readHeader(Door& door, int channel, Header& header, bool& busy) {
  uint8_t bytes[2];
  size_t got = 0;
  const int error = door.os.files->read(door.exchange.chatText, textRecordOffset(channel), bytes, 2, got);
  if (platform::isBusy(error)) busy = true;
  if (error != platform::dosError::none || got != 2) return false;
  header = {bytes[0], bytes[1]};
  return true;
}

// A member not to read in this poll: gone quiet for good, or quiet for a while and not
// due. A quiet member falls due 36 ticks after he was last passed over, or as soon as
// something in the exchange directory changed.
bool passOver(Door& door, MemberEntry& m, bool exchangeChanged) {
  if (m.notResponding) return true;
  const int32_t now = door.os.clock->ticks();
  const int32_t since = tickDifference(m.lastTextTick, now);
  if (since < activeTicks || m.pollNow || exchangeChanged) return false;
  if (since > quietTicks) {
    m.pollNow = true;
    m.lastTextTick = now - activeTicks;
  }
  return true;
}

// The member's bytes not yet shown; empty when there are none or the record cannot be
// read now (`busy` set when its owner is writing it).
std::string newText(Door& door, MemberEntry& m, bool& busy) {
  Header header;
  // A look without the lock question first: most reads find nothing new, and "nothing new"
  // is right even from a record its owner is changing (he writes the text before the
  // length, and the generation first of all on a shift).
  uint8_t peeked[2];
  size_t got = 0;
  if (platform::peekFile(*door.os.files, door.exchange.chatText, textRecordOffset(m.channel), peeked, 2, got) ==
          platform::dosError::none &&
      got == 2 && peeked[0] == m.readGeneration && std::min<int>(peeked[1], textAreaLength) == m.readPosition)
    return {};
  if (!readHeader(door, m.channel, header, busy)) return {};
  if (header.generation != m.readGeneration) {
    // A fresh record has generation 0, then they run 1 to 250 and round again from 1;
    // back at 0 the record was reset. A reader that missed several shifts goes back by
    // all of them (what they pushed out of the record is gone).
    int shifts = lastGeneration;
    if (header.generation != 0)
      shifts = (header.generation - m.readGeneration + lastGeneration) % lastGeneration;
    if (shifts == 0) shifts = lastGeneration;  // a whole round missed
    m.readGeneration = header.generation;
    m.readPosition = int16_t(std::max(m.readPosition - shiftLength * shifts, 0));
  }
  const int length = std::min<int>(header.length, textAreaLength);
  // The record was reset while we held an old position: everything in it is new.
  if (length < m.readPosition) m.readPosition = 0;
  if (length == m.readPosition) return {};
  std::string bytes(size_t(length - m.readPosition), '\0');
  got = 0;
  if (door.os.files->read(door.exchange.chatText, textRecordOffset(m.channel) + 2 + m.readPosition,
                          bytes.data(), bytes.size(), got) != platform::dosError::none ||
      got != bytes.size())
    return {};
  // A shift between the two reads moved the text: read it again at the next poll.
  Header after;
  if (!readHeader(door, m.channel, after, busy) || after.generation != header.generation) return {};
  return bytes;
}

// Feeds the bytes into window w; gives how many were taken (a take-back whose count is
// not written yet waits for the next poll).
size_t drawText(Door& door, int window, const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b = uint8_t(bytes[i]);
    if (b == takeBack) {
      if (i + 1 >= bytes.size()) break;
      putChar(door, window, -int(uint8_t(bytes[i + 1])));
      i += 2;
    } else {
      putChar(door, window, b);
      ++i;
    }
  }
  return i;
}

// Reads member w and draws what is new; true when text arrived. `busy` is set when his
// record was locked by him.
bool readMember(Door& door, int window, bool& busy) {
  MemberEntry& m = windowMember(door, window);
  if (door.oneLiner.pendingReceipt != 0 && door.oneLiner.pendingReceipt == m.channel)
    checkReceipt(door, window);
  m.pollNow = false;
  if (!validChannel(door, m.channel)) return false;
  bool locked = false;
  const std::string bytes = newText(door, m, locked);
  if (locked) {
    // He is writing right now: look again at the next poll, quiet or not.
    m.pollNow = true;
    busy = true;
  }
  if (bytes.empty()) return false;
  InputState& input = door.input;
  if (input.lineInputActive && input.inputUndisturbed) {
    setColour(door, colour::normalCyan);
    setColour(door, 3);
    input.inputUndisturbed = false;
  }
  m.readPosition = int16_t(m.readPosition + int(drawText(door, window, bytes)));
  m.lastTextTick = door.os.clock->ticks();
  if (door.windows.cursorWindow == window) drawCursorMark(door);
  return true;
}

}  // namespace

bool pollText(Door& door) {
  TextFlowState& flow = door.flow;
  flow.inputWaits = false;
  const int others = door.chat.memberCount - 1;
  if (others < 1 || door.exchange.chatText == platform::noHandle) {
    idle(door);
    return true;
  }
  const int start = std::clamp<int>(flow.pollStart, 1, others);
  const uint32_t changes = flow.exchangeChanges;
  const bool exchangeChanged = changes != flow.changesPolled;
  bool arrived = false;
  bool busy = false;
  int reached = start;
  bool looked = false;
  for (int window = start; window <= others; ++window) {
    reached = window;
    const bool due = !passOver(door, windowMember(door, window), exchangeChanged);
    looked = looked || due;
    // A look that finds nothing new takes a few microseconds: the line is asked only after
    // text was drawn (and once at the end), not after every look (a system call each).
    if (due && readMember(door, window, busy)) {
      arrived = true;
      if (!door.session.localMode && inputAvailable(door)) {
        flow.inputWaits = true;
        break;
      }
    }
  }
  if (looked && !arrived && !flow.inputWaits && !door.session.localMode && inputAvailable(door))
    flow.inputWaits = true;
  flow.pollStart = int16_t(reached >= others ? 1 : start + 1);
  if (reached >= others) flow.changesPolled = changes;
  flow.busyPolls = int16_t(busy ? std::min(flow.busyPolls + 1, 1000) : 0);
  if (!arrived && !flow.inputWaits) {
    idle(door);
    return true;
  }
  return false;
}

}  // namespace gabbler
