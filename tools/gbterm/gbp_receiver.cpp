/*
 * Splits the door's byte stream into screen output and GBP frames, and stores the files those
 * frames carry. feedReceiver runs a small state machine over text, Avatar sequences and frames; a
 * whole frame is checked and then acted on or treated as damaged. Data blocks wait in a window in
 * memory until a window end or end of file has them judged, written and acknowledged. Answers,
 * messages and screen bytes gather in ReceiverOutput for the caller to pass on. The caller must
 * also run tickReceiver regularly, since a frame that stalls is given up there.
 */
#include "tools/gbterm/gbp_receiver.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace gabbler::gbterm {

namespace {

constexpr unsigned char frameStart = 3;
constexpr unsigned char avatarCommand = 22;  // ^V
constexpr unsigned char avatarRepeat = 25;   // ^Y
constexpr int64_t frameSilenceMs = 1000;
constexpr const char* doorHello = "-#GBP#-";
constexpr int windowBlocks = 21;

// The same number can mean different things in each direction: 13 sent acknowledges a window,
// while 13 received marks the session as no longer connected. The tDoor names are for frames that
// come from the door.
enum : int {
  tEndOfFile = 10, tAlreadyHave = 11, tDamaged = 12, tWindowOk = 13, tHello = 14,
  tEndSession = 15, tSessionEnded = 16, tNoSpace = 18, tStart = 19, tResume = 60,
  tDoorCancelled = 15, tDoorEndConfirmed = 13, tDoorPleaseEnd = 16, tDoorResend = 17,
  tDoorRefused = 21, tTone = 22, tMacro = 23, tWindowEnd = 71, tFirstBlock = 72,
};

// Keeps the whole frame as well as sending it, so that it can be repeated byte for byte when the
// door asks again or repeats its own last frame.
void answer(Receiver& r, ReceiverOutput& out, int type, std::string_view payload) {
  r.lastAnswer = frame(type, payload);
  out.toDoor += r.lastAnswer;
}

// Low byte first whatever the machine's byte order: 1000 becomes E8 03 00 00.
std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xff);
  return s;
}

// Bytes an Avatar sequence still needs after its first `have` bytes (0 = whole).
size_t avatarLength(const std::string& seq) {
  // The result is the total length, counting the bytes already read. After ^V alone it is 2, and
  // it may rise to 3 or 4 once the command byte is known, so the caller must ask again after each
  // byte.
  const unsigned char first = static_cast<unsigned char>(seq[0]);
  if (first == avatarRepeat) return 3;
  if (seq.size() < 2) return 2;
  switch (static_cast<unsigned char>(seq[1])) {
    case 1: return 3;   // colour
    case 8: return 4;   // row, column
    default: return 2;
  }
}

// Leaves a partial file on disk, where a later header can resume it. The window vectors become
// empty, so they may be indexed only while inFile is true. lastAnswer is kept, because the door
// may still need it repeated.
void closeFile(Receiver& r) {
  if (r.fileFd >= 0) close(r.fileFd);
  r.fileFd = -1;
  r.inFile = false;
  r.window.clear();
  r.blockState.clear();
  r.blocksSinceAnswer = false;
  r.endOfFileSeen = false;
}

// Block states are 0 for not arrived, 1 for good and 2 for damaged.
void resetWindow(Receiver& r) {
  r.window.assign(windowBlocks, std::string());
  r.blockState.assign(windowBlocks, 0);
  r.blocksSinceAnswer = false;
}

bool parseHeader(std::string_view p, std::string& name, int64_t& size, int64_t& when) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] == 1) {
      fields.emplace_back(p.substr(start, i - start));
      start = i + 1;
    }
  // Exactly four fields are needed, and the last must also end with character 1 with nothing after
  // it.
  if (fields.size() != 4 || start != p.size()) return false;
  auto digits = [](const std::string& s, size_t n) {
    if (s.empty() || (n && s.size() != n)) return false;
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  // At most 15 digits keeps the size well within 64 bits, so stoll cannot throw for range.
  if (!digits(fields[1], 0) || fields[1].size() > 15 || !digits(fields[2], 6) ||
      !digits(fields[3], 8))
    return false;
  name = fields[0];
  size = std::stoll(fields[1]);
  std::tm tm{};
  tm.tm_hour = std::stoi(fields[2].substr(0, 2));
  tm.tm_min = std::stoi(fields[2].substr(2, 2));
  tm.tm_sec = std::stoi(fields[2].substr(4, 2));
  tm.tm_year = std::stoi(fields[3].substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(fields[3].substr(4, 2)) - 1;
  tm.tm_mday = std::stoi(fields[3].substr(6, 2));
  // The time is taken as local, and -1 lets mktime work out whether summer time applies. If mktime
  // fails, when becomes -1 and endOfFile leaves the file's time alone.
  tm.tm_isdst = -1;
  when = int64_t(std::mktime(&tm));
  return true;
}

void header(Receiver& r, std::string_view payload, ReceiverOutput& out) {
  std::string name;
  int64_t size = 0, when = -1;
  if (!parseHeader(payload, name, size, when)) return;
  closeFile(r);
  if (!safeFileName(name)) {
    // Answered as a file we have, so the door skips it; nothing is written.
    out.messages.push_back("Refused a file with an unsafe name");
    answer(r, out, tAlreadyHave, name);
    return;
  }
  r.fileName = name;
  r.fileSize = size;
  r.fileTime = when;
  struct stat st {};
  int64_t have = -1;
  // A symbolic link is examined itself, not its target, so it counts as not a plain file and is
  // skipped.
  if (fstatat(r.dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode)) {
      out.messages.push_back("Skipped " + name + ": not a plain file here");
      answer(r, out, tAlreadyHave, name);
      return;
    }
    have = st.st_size;
  }
  if (have == size) {
    out.messages.push_back("Already have " + name);
    answer(r, out, tAlreadyHave, name);
    return;
  }
  // A shorter, non-empty file is continued. An empty or longer one is truncated and received from
  // the start.
  const bool resume = have > 0 && have < size;
  struct statvfs vfs {};
  if (fstatvfs(r.dirFd, &vfs) == 0) {
    const int64_t free = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
    // A resumed file needs room only for its rest: 1000 bytes announced with 400 here need 600. If
    // the file system cannot be queried, the transfer goes ahead without this check.
    if (free < size - (resume ? have : 0)) {
      out.messages.push_back("Not enough disk space for " + name);
      answer(r, out, tNoSpace, "");
      return;
    }
  }
  // O_TRUNC must stay off when resuming, or the bytes already here would be lost. O_NOFOLLOW makes
  // the open fail if a link has taken the name since the check above.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (resume ? 0 : O_TRUNC);
  r.fileFd = openat(r.dirFd, name.c_str(), flags, 0644);
  if (r.fileFd < 0) {
    out.messages.push_back("Cannot write " + name + ", skipped");
    answer(r, out, tAlreadyHave, name);
    return;
  }
  r.inFile = true;
  r.written = resume ? have : 0;
  r.startOffset = r.written;
  r.startMs = r.nowMs;
  // judgeWindow adds one before it acknowledges, so the first accepted window is numbered 1000.
  r.windowNumber = 999;
  resetWindow(r);
  if (resume) {
    out.messages.push_back("Resuming " + name + " at " + std::to_string(have));
    // The door goes on at 1-based position p, that is at byte p - 1.
    answer(r, out, tResume, std::to_string(have + 1));
  } else {
    out.messages.push_back("Receiving " + name + " (" + std::to_string(size) + " bytes)");
    answer(r, out, tStart, "");
  }
}

// The window is judged: the first missing or damaged block is asked for again, or the
// whole window goes into the file and is acknowledged.
void judgeWindow(Receiver& r, int count, ReceiverOutput& out) {
  // The flag tells a new window from a repeated window end. It stays set after a request for a
  // block, so the next window end judges the window again, and is cleared once the window is
  // accepted.
  if (!r.blocksSinceAnswer) {
    // A window end sent again: our answer went astray.
    if (!r.lastAnswer.empty()) out.toDoor += r.lastAnswer;
    return;
  }
  if (count < 1 || count > windowBlocks) return;
  for (int k = 0; k < count; ++k)
    if (r.blockState[size_t(k)] != 1) {
      // The payload is the block's index counted from 0. Good blocks stay in the window, so they
      // need not be sent again.
      answer(r, out, tDamaged, std::string(1, char(k)));
      return;
    }
  for (int k = 0; k < count; ++k) {
    const std::string& b = r.window[size_t(k)];
    // A short write counts as a failure too. Each block goes at offset written, which moves on
    // only after that block is stored in full.
    if (!b.empty() && pwrite(r.fileFd, b.data(), b.size(), r.written) != ssize_t(b.size())) {
      out.messages.push_back("Write error on " + r.fileName + ", download stopped");
      closeFile(r);
      answer(r, out, 17, "");
      return;
    }
    r.written += int64_t(b.size());
  }
  ++r.windowNumber;
  resetWindow(r);
  answer(r, out, tWindowOk, le32(r.windowNumber));
  out.messages.push_back(progressLine(r));
}

void endOfFile(Receiver& r, ReceiverOutput& out) {
  if (!r.inFile) {
    // Our answer to the end of a finished file went astray: give it again.
    if (!r.lastAnswer.empty() && static_cast<unsigned char>(r.lastAnswer[1]) == tEndOfFile)
      out.toDoor += r.lastAnswer;
    return;
  }
  if (r.blocksSinceAnswer) {
    // The window end was lost: judge the window by what the file still lacks.
    int count = 0;
    int64_t have = r.written;
    while (count < windowBlocks && r.blockState[size_t(count)] == 1) {
      have += int64_t(r.window[size_t(count)].size());
      ++count;
    }
    // Only the unbroken run of good blocks counts. With 20000 bytes written, 23000 announced and
    // blocks 0 and 1 of 1024 bytes good, have is 22048, so block 2 is asked for. A full window
    // that still does not fit the size asks for block 0.
    if (have != r.fileSize || count == 0) {
      answer(r, out, tDamaged, std::string(1, char(count < windowBlocks ? count : 0)));
      return;
    }
    judgeWindow(r, count, out);
  }
  if (r.written != r.fileSize)
    out.messages.push_back("Warning: " + r.fileName + " ended at " + std::to_string(r.written) +
                           " bytes, " + std::to_string(r.fileSize) + " announced");
  // This has to follow the last write, which would set the modification time to now.
  if (r.fileTime >= 0) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(r.fileTime);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    futimens(r.fileFd, times);
  }
  r.done.push_back({r.fileName, r.written, r.startOffset > 0});
  out.messages.push_back("Received " + r.fileName + " (" + std::to_string(r.written) + " bytes)");
  closeFile(r);
  answer(r, out, tEndOfFile, "");
}

void actOnFrame(Receiver& r, int type, std::string_view payload, ReceiverOutput& out) {
  // The door's header goes out with the type of its last data frame: while no file is
  // under way, a frame of four fields each ended by character 1 is a header.
  if (!r.inFile && (type == 0 || type == tStart || type >= tWindowEnd)) {
    std::string name;
    int64_t size, when;
    if (parseHeader(payload, name, size, when)) {
      header(r, payload, out);
      return;
    }
  }
  // Types 72 to 92 fill slots 0 to 20. A block sent again replaces the earlier one, and nothing is
  // answered until the window is judged.
  if (r.inFile && type >= tFirstBlock && type < tFirstBlock + windowBlocks) {
    const size_t k = size_t(type - tFirstBlock);
    r.window[k].assign(payload);
    r.blockState[k] = 1;
    r.blocksSinceAnswer = true;
    return;
  }
  switch (type) {
    case tWindowEnd:
      if (r.inFile && payload.size() == 1) judgeWindow(r, static_cast<unsigned char>(payload[0]), out);
      break;
    case tEndOfFile: endOfFile(r, out); break;
    case 11: r.connected = true; out.messages.push_back("GBP session established"); break;
    case tDoorEndConfirmed: r.connected = false; break;
    case tDoorCancelled:
      if (r.inFile) out.messages.push_back("Transfer of " + r.fileName + " cancelled, partial file kept");
      closeFile(r);
      break;
    case tDoorPleaseEnd:
      closeFile(r);
      r.connected = false;
      answer(r, out, tSessionEnded, "");
      break;
    case tDoorResend:
      if (!r.lastAnswer.empty()) out.toDoor += r.lastAnswer;
      break;
    case tDoorRefused: out.messages.push_back("The door does not support GBP version A"); break;
    case tTone:
      // Two 16-bit words, low byte first: 0B 02 18 00 gives the pair 523 and 24.
      if (payload.size() >= 4) {
        auto word = [&](size_t i) {
          return int(static_cast<unsigned char>(payload[i]) |
                     (static_cast<unsigned char>(payload[i + 1]) << 8));
        };
        out.tones.emplace_back(word(0), word(2));
      }
      break;
    case tMacro:
      if (!payload.empty()) out.macroBytes.push_back(static_cast<unsigned char>(payload[0]));
      break;
    default: break;
  }
}

// Works from the type as it was received. A damaged frame of type 75 marks block 3 as bad, and the
// request for it waits until the window is judged.
void damagedFrame(Receiver& r, int type, size_t length, ReceiverOutput& out) {
  if (!r.inFile) return;  // line noise between files: the door's time-out covers a lost frame
  if (type >= tFirstBlock && type < tFirstBlock + windowBlocks) {
    r.blockState[size_t(type - tFirstBlock)] = 2;
    r.blocksSinceAnswer = true;
  } else if ((type == tWindowEnd && length == 1) || (type == tEndOfFile && length == 0)) {
    answer(r, out, tDamaged, "");  // the door's last frame again
  }
}

// A whole frame sits in r.pending.
void frameComplete(Receiver& r, ReceiverOutput& out) {
  // f refers to r.pending itself, so the type, length and payload must be copied out before
  // pending is cleared. The caller makes sure that exactly n + 6 bytes are there.
  const std::string& f = r.pending;
  const int type = static_cast<unsigned char>(f[1]);
  const size_t n = size_t(static_cast<unsigned char>(f[2])) | (size_t(static_cast<unsigned char>(f[3])) << 8);
  unsigned sum = 0;
  // The sum covers type, length and payload but not the start mark; its low 8 bits must match, and
  // a zero byte must follow.
  for (size_t i = 1; i < 4 + n; ++i) sum += static_cast<unsigned char>(f[i]);
  const bool good = static_cast<unsigned char>(f[4 + n]) == (sum & 0xff) && f[5 + n] == 0;
  const std::string payload = f.substr(4, n);
  r.pending.clear();
  r.parse = Receiver::Parse::text;
  if (good)
    actOnFrame(r, type, payload, out);
  else
    damagedFrame(r, type, n, out);
}

void textByte(Receiver& r, char c, ReceiverOutput& out) {
  out.toScreen += c;
  // The last seven text bytes are kept in the receiver, so a hello split between calls is still
  // found. Its bytes appear on the screen as well.
  r.helloWindow += c;
  if (r.helloWindow.size() > 7) r.helloWindow.erase(0, r.helloWindow.size() - 7);
  if (r.helloWindow == doorHello) {
    r.helloWindow.clear();
    answer(r, out, tHello, r.options.versions);
  }
}

}  // namespace

// The length field has 16 bits, so a payload may hold at most 65535 bytes. Type 13 with the
// payload E8 03 00 00 becomes 03 0D 04 00 E8 03 00 00 FC 00.
std::string frame(int type, std::string_view payload) {
  std::string f;
  f += char(frameStart);
  f += char(type & 0xff);
  f += char(payload.size() & 0xff);
  f += char((payload.size() >> 8) & 0xff);
  f.append(payload);
  unsigned sum = 0;
  for (size_t i = 1; i < f.size(); ++i) sum += static_cast<unsigned char>(f[i]);
  f += char(sum & 0xff);
  f += '\0';
  return f;
}

// The name is used relative to the download directory, so separators and the two dot names are
// refused to keep it a plain entry there. The unsigned cast lets bytes from 128 up pass where char
// is signed.
bool safeFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 32 || u == 127) return false;
  }
  return true;
}

bool openReceiver(Receiver& r, const ReceiverOptions& options) {
  r.options = options;
  // The result is ignored because the directory often exists already; the open below decides.
  // Parent directories are not created.
  mkdir(options.downloadDir.c_str(), 0755);
  r.dirFd = open(options.downloadDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return r.dirFd >= 0;
}

void closeReceiver(Receiver& r) {
  closeFile(r);
  if (r.dirFd >= 0) close(r.dirFd);
  r.dirFd = -1;
}

void feedReceiver(Receiver& r, std::string_view bytes, int64_t nowMs, ReceiverOutput& out) {
  r.nowMs = nowMs;
  if (!bytes.empty()) r.lastByteMs = nowMs;
  for (char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (r.parse) {
      case Receiver::Parse::text:
        if (u == frameStart) {
          r.parse = Receiver::Parse::frame;
          r.pending.assign(1, c);
        } else if (u == avatarCommand || u == avatarRepeat) {
          r.parse = Receiver::Parse::avatar;
          r.pending.assign(1, c);
        } else {
          textByte(r, c, out);
        }
        break;
      // Avatar arguments may be any byte, even 3, so the sequence is followed to its end lest a
      // colour or column be taken for the start of a frame.
      case Receiver::Parse::avatar:
        r.pending += c;
        if (r.pending.size() >= avatarLength(r.pending)) {
          out.toScreen += r.pending;
          r.pending.clear();
          r.parse = Receiver::Parse::text;
        }
        break;
      case Receiver::Parse::frame: {
        r.pending += c;
        if (r.pending.size() < 4) break;
        const size_t n = size_t(static_cast<unsigned char>(r.pending[2])) |
                         (size_t(static_cast<unsigned char>(r.pending[3])) << 8);
        // Four bytes of start, type and length, n of payload, then the sum and the zero byte. The
        // test runs after each byte, so the exact size cannot be skipped.
        if (r.pending.size() == n + 6) frameComplete(r, out);
        break;
      }
    }
  }
}

void tickReceiver(Receiver& r, int64_t nowMs, ReceiverOutput& out) {
  r.nowMs = nowMs;
  if (r.parse == Receiver::Parse::frame && nowMs - r.lastByteMs > frameSilenceMs) {
    // A length damaged on the line: the frame will never be whole.
    const int type = r.pending.size() > 1 ? static_cast<unsigned char>(r.pending[1]) : -1;
    // The type is read before this clears the buffer. It is -1 when only the start mark had come,
    // which damagedFrame matches to nothing.
    r.pending.clear();
    r.parse = Receiver::Parse::text;
    damagedFrame(r, type, 0, out);
  }
}

std::string progressLine(const Receiver& r) {
  if (!r.inFile) return "";
  const int64_t got = r.written;
  const int64_t percent = r.fileSize > 0 ? got * 100 / r.fileSize : 100;
  const int64_t elapsedMs = r.nowMs - r.startMs;
  // Only bytes received since the start or resume count towards the rate. A file of 100000 bytes
  // resumed at 20000 and now at 60000 after 8 seconds shows 60%, 5000 B/s and 0:08 left. A rate of
  // 0 keeps the dashes and avoids dividing by zero.
  const int64_t rate = elapsedMs > 0 ? (got - r.startOffset) * 1000 / elapsedMs : 0;
  std::string left = "--:--";
  if (rate > 0) {
    const int64_t s = (r.fileSize - got) / rate;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", (long long)(s / 60), (long long)(s % 60));
    left = buf;
  }
  return r.fileName + "  " + std::to_string(got) + "/" + std::to_string(r.fileSize) +
         " bytes  " + std::to_string(percent) + "%  " + std::to_string(rate) + " B/s  " + left +
         " left";
}

}  // namespace gabbler::gbterm
