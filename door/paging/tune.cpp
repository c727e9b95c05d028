#include "door/paging/tune.hpp"

#include <algorithm>
#include <limits>
#include <random>

#include "common/configuration.hpp"
#include "common/text.hpp"
#include "common/ticks.hpp"
#include "door/paging/page.hpp"
#include "door/paging/tone_frame.hpp"
#include "door/session/info_block.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"
#include "platform/speaker.hpp"

namespace gabbler {

namespace {

// Only the start of a line matters; the rest of a long line is skipped unread.
constexpr size_t keptLineLength = 80;
// One step reads at most this much, so a file without line ends cannot hold the door.
constexpr size_t stepReadLimit = 16384;
// Lines that neither sound nor wait are passed over within one step, up to this many.
constexpr int silentLinesPerStep = 64;

// A number field of a tune line: leading blanks, an optional "-", digits, up to the next
// blank. Anything else, or a value beyond 16 bits, counts as 0.
int tuneNumber(std::string_view text) {
  std::string field = trimLeft(text);
  field = field.substr(0, field.find(' '));
  size_t i = field.empty() || field[0] != '-' ? 0 : 1;
  if (i == field.size()) return 0;
  for (size_t k = i; k < field.size(); ++k)
    if (field[k] < '0' || field[k] > '9') return 0;
  const int64_t value = numberPrefix(field);
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
    return 0;
  return int(value);
}

int ticksOfSixths(int sixths) { return sixths > 0 ? sixths / 6 : 0; }

// Ticks since the tone or pause began, and whether they cover it.
bool waitOver(Door& door) {
  const PagingState& p = door.paging;
  return tickDifference(p.tuneWaitStart, door.os.clock->ticks()) >= p.tuneWaitTicks;
}

void silence(Door& door) {
  PagingState& p = door.paging;
  if (!p.toneSounding) return;
  door.os.speaker->tone(0);
  p.toneSounding = false;
}

void closeTune(Door& door) {
  PagingState& p = door.paging;
  silence(door);
  if (p.tuneFile != platform::noHandle) door.os.files->close(p.tuneFile);
  p.tuneFile = platform::noHandle;
  p.tunePlaying = false;
  p.tuneWait = TuneWait::none;
}

// Ends a tone or pause whose time is up (the tone's GBP frame goes now, as after the
// tone on the speaker). False while it still runs.
bool finishWait(Door& door) {
  PagingState& p = door.paging;
  if (p.tuneWait == TuneWait::none) return true;
  if (!waitOver(door)) return false;
  silence(door);
  if (p.tuneWait == TuneWait::tone && door.transfer.gbpConnected)
    sendToneFrame(door, p.toneHertz, p.toneTicks);
  p.tuneWait = TuneWait::none;
  return true;
}

// The next line of the tune, its first characters only; false at the end of the file or
// at a read error. A line longer than one step may read is taken as what was read.
bool readTuneLine(Door& door, std::string& line) {
  PagingState& p = door.paging;
  line.clear();
  char buffer[512];
  size_t scanned = 0;
  bool any = false;
  while (scanned < stepReadLimit) {
    size_t got = 0;
    if (door.os.files->read(p.tuneFile, p.tunePosition, buffer, sizeof buffer, got) != 0 || got == 0) {
      p.tuneAtEnd = true;
      return any;
    }
    any = true;
    for (size_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c == '\n' || c == '\r') {
        p.tunePosition += int64_t(i) + 1;
        // An LF right after the CR belongs to the same line end.
        if (c == '\r') {
          char next = 0;
          size_t one = 0;
          if (i + 1 < got)
            next = buffer[i + 1], one = 1;
          else
            door.os.files->read(p.tuneFile, p.tunePosition, &next, 1, one);
          if (one == 1 && next == '\n') ++p.tunePosition;
        }
        return true;
      }
      if (line.size() < keptLineLength) line += c;
    }
    p.tunePosition += int64_t(got);
    scanned += got;
  }
  return true;
}

// Starts one line; false when it neither sounds nor waits.
bool startLine(Door& door, const TuneLine& step) {
  PagingState& p = door.paging;
  if (step.kind == TuneLine::Kind::ignored) return false;
  p.tuneWaitStart = door.os.clock->ticks();
  p.tuneWaitTicks = step.ticks;
  if (step.kind == TuneLine::Kind::wait) {
    p.tuneWait = TuneWait::pause;
    return step.ticks > 0;
  }
  // Below 37 Hz the speaker's timer cannot be set: no sound, no pause.
  if (step.hertz < 37) return false;
  p.toneHertz = step.hertz;
  p.toneTicks = step.ticks;
  p.tuneWait = TuneWait::tone;
  // Scroll Lock silences the speaker and takes no time; the caller's GBP program still
  // plays its part.
  if (door.os.console->keyboardFlags() & platform::keyFlag::scrollLock) {
    p.tuneWaitTicks = 0;
  } else {
    door.os.speaker->tone(step.hertz);
    p.toneSounding = true;
  }
  return true;
}

}  // namespace

TuneLine parseTuneLine(std::string_view text) {
  TuneLine result;
  const std::string_view kind = text.substr(0, 4);
  if (kind == "TONE") {
    const std::string line = std::string(text) + " 0 0 ";
    const size_t blank = line.find(' ', 5);
    result.kind = TuneLine::Kind::tone;
    result.hertz = tuneNumber(std::string_view(line).substr(5, blank - 5));
    result.ticks = ticksOfSixths(tuneNumber(std::string_view(line).substr(blank, 4)));
  } else if (kind == "WAIT") {
    const std::string line = std::string(text) + " 0 ";
    const size_t start = line.find_first_not_of(' ', 4);
    const size_t end = line.find(' ', start);
    result.kind = TuneLine::Kind::wait;
    result.ticks = ticksOfSixths(tuneNumber(std::string_view(line).substr(start, end - start)));
  }
  return result;
}

void pickTuneFile(Door& door) {
  PagingState& p = door.paging;
  const std::string& path = door.config.pageTunePath;
  if (pageTuneIsFile(path)) {
    p.tunePathName = path;
    p.tuneName = "a tune";
    return;
  }
  const std::string directory = endsWith(path, "/") ? path : path + "/";
  const std::vector<std::string> tunes = door.os.files->find(directory + "*.*");
  if (tunes.empty()) fatalError(door, "No files found in " + directory);
  std::minstd_rand random(uint32_t(door.os.clock->ticks() % 10000) + 1);
  const size_t drawn = std::uniform_int_distribution<size_t>(0, tunes.size())(random);
  p.tunePathName = tunes[std::min(drawn, tunes.size() - 1)];
  const std::string file = p.tunePathName.substr(p.tunePathName.rfind('/') + 1);
  p.tuneName = file.substr(0, file.find('.'));
}

void startTune(Door& door) {
  PagingState& p = door.paging;
  closeTune(door);
  p.tunePosition = 0;
  p.tuneAtEnd = false;
  // An unreadable tune plays as an empty one: it ends at the next step.
  if (door.os.files->open(p.tunePathName, platform::Access::read, platform::Share::denyNone,
                          platform::openExisting, p.tuneFile) != 0) {
    p.tuneFile = platform::noHandle;
    p.tuneAtEnd = true;
  }
  p.tunePlaying = true;
  p.tuneStartTicks = door.os.clock->ticks();
}

void playTuneStep(Door& door) {
  PagingState& p = door.paging;
  if (!p.tunePlaying) return;
  if (!door.input.sysopTyping && !finishWait(door)) return;
  for (int line = 0; line < silentLinesPerStep; ++line) {
    std::string text;
    if (door.input.sysopTyping || p.tuneAtEnd || !readTuneLine(door, text)) {
      closeTune(door);
      suggestMessage(door);
      return;
    }
    if (startLine(door, parseTuneLine(text))) {
      // A tone of no length (Scroll Lock) ends at once: its frame goes now.
      if (p.tuneWaitTicks == 0) finishWait(door);
      return;
    }
    p.tuneWait = TuneWait::none;
  }
}

void tuneIdleStep(Door& door) {
  PagingState& p = door.paging;
  if (!p.tunePlaying) return;
  const int limit = door.config.tuneMaxSeconds;
  if (limit > 0 && elapsedSeconds(p.tuneStartTicks, door.os.clock->ticks()) > limit) {
    stopTune(door);
    return;
  }
  if (p.toneSounding && waitOver(door)) silence(door);
}

void stopTune(Door& door) { closeTune(door); }

void stopTuneForCompany(Door& door) {
  if (!door.paging.tunePlaying || door.chat.memberCount <= 1) return;
  stopTune(door);
  const SessionState& s = door.session;
  if (!s.localView && !s.localMode) {
    door.os.console->clear();
    showInfoBlock(door);
  }
}

}  // namespace gabbler
