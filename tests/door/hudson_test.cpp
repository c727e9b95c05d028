// The Hudson message base writer on real files: exact records, the whole-file locks
// against other processes, and a failed write that leaves the base as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "common/bytes.hpp"
#include "door/msgbase/hudson.hpp"
#include "platform/posix_files.hpp"
#include "tests/support/exchange_fixture.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

using namespace platform;
using test::TempDir;

// MSGINFO.BBS has to stay first: Base writes that entry from its argument and creates entries 1 to
// 4 empty.
const char* const baseNames[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS",
                                 "MSGHDR.BBS"};

// MSGINFO.BBS with the given numbers (board counts: one entry set).
std::string msgInfo(int16_t low, int16_t high, int16_t total, int board = 0, int16_t active = 0) {
  // 406 bytes are three 16-bit numbers followed by 200 board counts of two bytes each. Boards
  // count from 1, so board 3 sits at 6 + 2 * 2 = 10.
  std::string bytes(406, '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  putI16(p, low);
  putI16(p + 2, high);
  putI16(p + 4, total);
  if (board > 0) putI16(p + 6 + 2 * (board - 1), active);
  return bytes;
}

struct Base {
  TempDir dir;
  PosixFiles files;
  std::vector<std::string> progress;
  // With the default numbers, a message saved to board 3 becomes number 11, the total goes to 11
  // and the board's count from 4 to 5.
  Base(const std::string& info = msgInfo(1, 10, 10, 3, 4)) {
    dir.write("MSGINFO.BBS", info);
    for (int i = 1; i < 5; ++i) dir.write(baseNames[i], "");
  }
  // A missing file gets no entry, so comparing two snapshots also notices a file that was created
  // or removed, not just changed bytes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> all;
    for (const char* name : baseNames)
      if (dir.exists(name)) all[name] = dir.read(name);
    return all;
  }
  // Passing `through` runs the writer over a Files that refuses or fails calls; null means the
  // plain one. Progress lines pile up over repeated calls on the same Base.
  int append(const HudsonMessage& m, Files* through = nullptr) {
    return appendHudsonMessage(through ? *through : files, dir.path(), m,
                               [&](const std::string& line) { progress.push_back(line); });
  }
};

HudsonMessage message(std::vector<std::string> lines, const std::string& to = "Sysop Name") {
  HudsonMessage m;
  m.to = to;
  m.from = "John Smith";
  m.subject = "Hello there";
  m.board = 3;
  // The date is fixed so that the header bytes can be predicted: it must come out as "09:05" and,
  // month first, "03-07-26".
  m.when = DateTime{2026, 3, 7, 9, 5, 0, 6};
  m.lines = std::move(lines);
  return m;
}

// Gives width + 1 bytes: a length byte, the text, then padding. The text must not exceed the
// width, because the unsigned subtraction would wrap; callers cut long names first.
std::string pascal(const std::string& s, size_t width, char pad = '\0') {
  return char(s.size()) + s + std::string(width - s.size(), pad);
}

// Low byte first, so 11 becomes 0B 00. The braces matter: they build a string of these two
// characters, where parentheses would mean a count and a fill character.
std::string word(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// One 256-byte block: the length byte, then the content filled up with spaces to 255. Content may
// be at most 255 bytes.
std::string textRecord(const std::string& content) {
  return char(content.size()) + content + std::string(255 - content.size(), ' ');
}

TEST(HudsonMessage, VersionOfTheIdentificationLine) {
  // Only the first decimal survives, a zero there goes together with its point, and a trailing
  // letter follows a slash: V2.51 gives 2.5, V2.01 gives 2.
  const std::pair<const char*, const char*> cases[] = {
      {"V2.51", "2.5"}, {"V2.01", "2"}, {"V3.00", "3"}, {"V2.51b", "2.5/b"}, {"V2.0b", "2/b"}};
  for (const auto& [version, expected] : cases) EXPECT_EQ(messageVersion(version), expected) << version;
}

TEST(HudsonMessage, ShortMessageIsOneRecordOfEveryFileByteForByte) {
  Base b;
  b.dir.write("MSGTXT.BBS", std::string(256 * 2 + 100, 'x'));  // two records and a partial one
  // Ten whole 3-byte entries and one stray byte. The new entry must start at offset 30, over the
  // stray byte, or every later entry would be misaligned.
  b.dir.write("MSGIDX.BBS", std::string(3 * 10 + 1, 'i'));
  ASSERT_EQ(b.append(message({"Hello", "", "World"}, "sysop\x07 Name")), hudsonResult::written);
  EXPECT_EQ(b.progress, (std::vector<std::string>{"Locking Messagebase",
                                                  "Writing to " + b.dir.path() + "MSGTXT.BBS",
                                                  "Message saved", "Releasing Messagebase-locks"}));

  EXPECT_EQ(b.dir.read("MSGINFO.BBS"), msgInfo(1, 11, 11, 3, 5));
  EXPECT_EQ(b.dir.read("MSGIDX.BBS"), std::string(30, 'i') + word(11) + "\x03");
  // The name lost its control character on the way. Here it is padded with spaces, whereas the
  // same name in MSGHDR.BBS is padded with zero bytes.
  EXPECT_EQ(b.dir.read("MSGTOIDX.BBS"), pascal("sysop Name", 35, ' '));
  // The partial record is overwritten, so the text starts at block 512 / 256 = 2. The empty line
  // shows as two CRs in a row, and no CR follows the last line.
  EXPECT_EQ(b.dir.read("MSGTXT.BBS"),
            std::string(512, 'x') + textRecord("\x01PID: GABBLER 2.5\rHello\r\rWorld"));
  // The start block (2) is at offset 8, the number of blocks (1) at 10, the board at 26 and the
  // recipient at 42. Zero bytes are added as characters or counted strings, since a "\0" literal
  // would append nothing.
  std::string header = word(11) + word(0) + word(0) + word(0) + word(2) + word(1) +
                       std::string(8, '\0') + std::string(2, '\0') + word(0) + "\x48" + '\0' +
                       "\x03" + pascal("09:05", 5) + pascal("03-07-26", 8) +
                       pascal("sysop Name", 35) + pascal("John Smith", 35) +
                       pascal("Hello there", 72);
  // Checks the expected value itself, so a miscounted field here is not mistaken for a wrong file.
  ASSERT_EQ(header.size(), 187u);
  EXPECT_EQ(b.dir.read("MSGHDR.BBS"), header);
}

TEST(HudsonMessage, FullWindowFillsSeveralRecordsOf255) {
  Base b;
  std::vector<std::string> lines;
  std::string whole = "\x01PID: GABBLER 2.5\r";
  for (int i = 0; i < 20; ++i) {
    std::string line(79, char('a' + i));
    lines.push_back(line);
    whole += line + "\r";
  }
  whole.pop_back();  // the last CR is dropped
  HudsonMessage m = message(lines, std::string(40, 'N'));
  ASSERT_EQ(b.append(m), hudsonResult::written);
  const std::string txt = b.dir.read("MSGTXT.BBS");
  // Rounds up: 18 bytes of identification line and 20 * 80 of text, less the last CR, make 1617,
  // hence 7 records with 87 bytes in the last.
  const size_t records = (whole.size() + 254) / 255;
  ASSERT_EQ(txt.size(), records * 256);
  std::string joined;
  for (size_t r = 0; r < records; ++r) {
    const uint8_t length = uint8_t(txt[r * 256]);
    // Only the last record may be short; a gap in an earlier one would break up the text when the
    // records are joined.
    if (r + 1 < records) {
      EXPECT_EQ(length, 255) << r;
    }
    joined += txt.substr(r * 256 + 1, length);
    EXPECT_EQ(txt.substr(r * 256 + 1 + length, 255 - length), std::string(255 - length, ' '));
  }
  EXPECT_EQ(joined, whole);
  const std::string header = b.dir.read("MSGHDR.BBS");
  EXPECT_EQ(getU16(reinterpret_cast<const uint8_t*>(header.data()) + 8), 0);
  EXPECT_EQ(getU16(reinterpret_cast<const uint8_t*>(header.data()) + 10), records);
  // The 40-character name is cut to the 35 the field holds, plus its length byte.
  EXPECT_EQ(header.substr(42, 36), pascal(std::string(35, 'N'), 35));
  EXPECT_EQ(b.dir.read("MSGTOIDX.BBS"), pascal(std::string(35, 'N'), 35));
}

TEST(HudsonMessage, RefusalsLeaveTheBaseAsItWas) {
  struct Case {
    const char* name;
    std::function<void(Base&)> prepare;
    int result;
  };
  const Case cases[] = {
      {"MSGHDR.BBS missing", [](Base& b) { ::unlink((b.dir / "MSGHDR.BBS").c_str()); },
       hudsonResult::cannotOpen},
      {"no base at all",
       [](Base& b) {
         for (const char* n : baseNames) ::unlink((b.dir / n).c_str());
       },
       hudsonResult::cannotOpen},
      {"highMsg at 32767", [](Base& b) { b.dir.write("MSGINFO.BBS", msgInfo(1, 32767, 5)); },
       hudsonResult::baseFull},
      {"board count at 32767",
       [](Base& b) { b.dir.write("MSGINFO.BBS", msgInfo(1, 5, 5, 3, 32767)); },
       hudsonResult::baseFull},
      {"short MSGINFO.BBS", [](Base& b) { b.dir.write("MSGINFO.BBS", std::string(100, '\x01')); },
       hudsonResult::baseDamaged},
      {"negative highMsg", [](Base& b) { b.dir.write("MSGINFO.BBS", msgInfo(1, -3, 5)); },
       hudsonResult::baseDamaged},
      {"text blocks used up",
       [](Base& b) {
         const int fd = ::open((b.dir / "MSGTXT.BBS").c_str(), O_WRONLY);
         // Extends the file to 65536 blocks, so the next one would be number 65536, which no
         // longer fits the header's 16-bit start block.
         ASSERT_EQ(ftruncate(fd, 65536LL * 256), 0);
         ::close(fd);
       },
       hudsonResult::baseFull},
  };
  // Each case gets a fresh Base, and the snapshot is taken after its preparation, so only what the
  // writer does can make a difference.
  for (const Case& c : cases) {
    Base b;
    c.prepare(b);
    const auto before = b.snapshot();
    EXPECT_EQ(b.append(message({"one line", "two lines and some more text"})), c.result) << c.name;
    EXPECT_EQ(b.snapshot(), before) << c.name;
    EXPECT_EQ(b.progress.back(), "Releasing Messagebase-locks") << c.name;
  }
}

TEST(HudsonMessage, AnEmptyBaseGetsItsFirstMessage) {
  Base b("");
  ASSERT_EQ(b.append(message({"first"})), hudsonResult::written);
  // Numbering starts at 1, and the file comes out at its full 406 bytes with every other board
  // count zero.
  EXPECT_EQ(b.dir.read("MSGINFO.BBS"), msgInfo(0, 1, 1, 3, 1));  // lowMsg stays for the BBS
}

// As a read-only file system or read-only files answer an open for writing.
struct ReadOnlyFiles : PosixFiles {
  int open(const std::string& path, Access access, Share share, unsigned flags,
           Handle& handle) override {
    // Refuses before the real open is reached, so nothing can be created or truncated on disk;
    // opening for reading still works.
    if (access != Access::read) return dosError::accessDenied;
    return PosixFiles::open(path, access, share, flags, handle);
  }
};

TEST(HudsonMessage, AReadOnlyBaseCannotBeOpened) {
  Base b;
  const auto before = b.snapshot();
  ReadOnlyFiles readOnly;
  EXPECT_EQ(b.append(message({"text"}), &readOnly), hudsonResult::cannotOpen);
  EXPECT_EQ(b.snapshot(), before);
  if (geteuid() != 0) {  // root writes read-only files
    for (const char* n : baseNames) ::chmod((b.dir / n).c_str(), 0444);
    EXPECT_EQ(b.append(message({"text"})), hudsonResult::cannotOpen);
    EXPECT_EQ(b.snapshot(), before);
  }
}

// Fails the Nth write of the message (1 = the text blocks ... 5 = MSGINFO.BBS); with
// `half` the failing write first puts out half of its bytes, as a disk that fills up does.
struct FailingWrites : PosixFiles {
  int failAt = 0;
  bool half = false;
  int writes = 0;
  int write(Handle h, int64_t position, const void* data, size_t count) override {
    // The counter includes every write through this object, and just the one numbered `failAt`
    // fails. Later writes succeed, so the writer can still put old bytes back.
    if (++writes != failAt) return PosixFiles::write(h, position, data, count);
    if (half) PosixFiles::write(h, position, data, count / 2);
    return dosError::diskFull;
  }
};

TEST(HudsonMessage, AFailedWriteTakesEverythingBack) {
  // Ten combinations: each of the five writes fails once with nothing written and once with half
  // its bytes already in the file.
  for (int failAt = 1; failAt <= 5; ++failAt) {
    for (bool half : {false, true}) {
      Base b;
      // Partial records at the ends are put back too.
      b.dir.write("MSGTXT.BBS", std::string(256 + 17, 't'));
      b.dir.write("MSGHDR.BBS", std::string(187 + 5, 'h'));
      b.dir.write("MSGTOIDX.BBS", std::string(36 * 2 + 1, 'o'));
      const auto before = b.snapshot();
      FailingWrites failing;
      failing.failAt = failAt;
      failing.half = half;
      EXPECT_EQ(b.append(message({"some text", "more text"}), &failing), hudsonResult::writeFailed)
          << failAt << " " << half;
      EXPECT_EQ(b.snapshot(), before) << failAt << " " << half;
      EXPECT_EQ(std::find(b.progress.begin(), b.progress.end(), "Message saved"), b.progress.end());
      // The locks were released: another writer gets in at once.
      EXPECT_EQ(b.append(message({"again"})), hudsonResult::written) << failAt;
    }
  }
}

TEST(HudsonMessage, ABaseLockedElsewhereIsNotWaitedFor) {
  Base b;
  const auto before = b.snapshot();
  test::HeldChild holder([&] {
    PosixFiles files;
    Handle h = noHandle;
    if (files.open(b.dir / "MSGTXT.BBS", Access::readWrite, Share::denyNone, openExisting, h) != 0)
      return 1;
    // The range reaches far past the end of the still empty file, so it also covers bytes that do
    // not exist yet. The result is 0 only if the lock was obtained.
    return files.lock(h, 0, 0xFFFFFFFFLL) == 0 ? 0 : 1;
  });
  ASSERT_TRUE(holder.ready());
  EXPECT_EQ(b.append(message({"text"})), hudsonResult::cannotLock);
  EXPECT_EQ(b.snapshot(), before);
  // The same save succeeds once the other process lets go, which shows that the lock was the only
  // obstacle.
  holder.release();
  EXPECT_EQ(b.append(message({"text"})), hudsonResult::written);
}

TEST(HudsonMessage, TwoProcessesSavingTogetherGetDistinctNumbers) {
  // Starting from zero makes the final numbers exact: two processes with 15 messages each must end
  // at 30.
  Base b(msgInfo(1, 0, 0));
  constexpr int each = 15;
  const std::vector<int> codes = test::runTogether(2, [&](int i) {
    PosixFiles files;
    for (int n = 0; n < each; ++n) {
      // Process and message number make every text different, so the set of texts below can reveal
      // a lost or overwritten one.
      HudsonMessage m = message({"process " + std::to_string(i) + " message " + std::to_string(n)});
      // A busy base is tried again after a pause of one millisecond, which is what poll without
      // descriptors amounts to. Any other failure ends the process with code 1.
      int result;
      // What a caller does after "try again".
      while ((result = appendHudsonMessage(files, b.dir.path(), m, [](const std::string&) {})) ==
             hudsonResult::cannotLock)
        poll(nullptr, 0, 1);
      if (result != hudsonResult::written) return 1;
    }
    return 0;
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  // If both processes had read the same old numbers before writing, an increment would be lost and
  // these would fall short of 30.
  EXPECT_EQ(b.dir.read("MSGINFO.BBS"), msgInfo(1, 2 * each, 2 * each, 3, 2 * each));
  const std::string idx = b.dir.read("MSGIDX.BBS");
  const std::string hdr = b.dir.read("MSGHDR.BBS");
  const std::string txt = b.dir.read("MSGTXT.BBS");
  // One entry, one header and one text block per message, as each text fits a single block. The
  // exact sizes also keep the reads below within bounds.
  ASSERT_EQ(idx.size(), size_t(3 * 2 * each));
  ASSERT_EQ(hdr.size(), size_t(187 * 2 * each));
  ASSERT_EQ(txt.size(), size_t(256 * 2 * each));
  std::set<int> numbers;
  std::set<std::string> texts;
  for (int k = 0; k < 2 * each; ++k) {
    const auto* h = reinterpret_cast<const uint8_t*>(hdr.data()) + 187 * k;
    numbers.insert(getI16(h));
    // Record k of both files must belong to the same message, so the two may not be appended in
    // different orders by the two processes.
    EXPECT_EQ(getI16(reinterpret_cast<const uint8_t*>(idx.data()) + 3 * k), getI16(h));
    const int block = getU16(h + 8);
    ASSERT_LT(block, 2 * each);
    texts.insert(txt.substr(size_t(block) * 256 + 1, uint8_t(txt[size_t(block) * 256])));
  }
  // Thirty distinct numbers with lowest 1 and highest 30 leave no room for a gap or a duplicate.
  EXPECT_EQ(numbers.size(), size_t(2 * each));
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 2 * each);
  EXPECT_EQ(texts.size(), size_t(2 * each));
}

}  // namespace
}  // namespace gabbler
