// Every write path under injected faults: the Nth open, read, write, lock, rename or cut
// of its file fails (a write also half-way, as a full disk does). Afterwards the file
// holds its old bytes or the new ones, never a mix, and when it holds the old ones the
// caller was told (an error result, a log line, or the door's end).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/configuration.hpp"
#include "common/macro_file.hpp"
#include "common/statistics_file.hpp"
#include "door/chat/chat_entry.hpp"
#include "door/exchange/channels.hpp"
#include "door/exchange/spy_log.hpp"
#include "door/msgbase/hudson.hpp"
#include "door/session/user_record.hpp"
#include "platform/testing/faulty_files.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using namespace platform;
using test::ExchangeFixture;

// Performs a write once without faults to learn the new bytes, then repeats it with one failing
// file call at a time and compares the file with its old and new contents. Each table entry
// supplies the two halves of a run: prepare lays down the old state, act does the write and says
// whether a failure was reported. The test swaps in the faulty files between the two, so setup
// calls are neither counted nor struck. Both halves must produce the same bytes on every run, or
// the comparison means nothing.
struct WritePath {
  const char* name;
  std::string file;      // the file whose bytes are checked
  std::string pathPart;  // faults strike calls on paths containing this
  std::function<void(ExchangeFixture&)> prepare;
  // Runs the write through f.door.os.files; true when it reported a failure.
  std::function<bool(ExchangeFixture&)> act;
};

// GoogleTest finds this by its name and the parameter's namespace; without it a failure would
// print the raw bytes of the struct.
void PrintTo(const WritePath& path, std::ostream* os) { *os << path.name; }

bool logSays(ExchangeFixture& f, const std::string& text) { return f.log().find(text) != std::string::npos; }

// A RemoteAccess 1 record on line 7: a name, and bytes that differ everywhere else.
std::string userRecord() {
  std::string image(1200, '\0');
  // The values run from 0 to 96 and neighbours always differ, so bytes shifted by one place do not
  // go unnoticed.
  for (size_t i = 0; i < image.size(); ++i) image[i] = char(i * 7 % 97);
  const std::string name = "JOHN SMITH";
  // The name is stored as a length byte, here 10, followed by its characters from offset 242.
  image[241] = char(name.size());
  image.replace(242, name.size(), name);
  return image;
}

// A message appended to a Hudson base of ten messages; faults strike every file of the
// base, `file` is the one whose bytes are checked.
WritePath hudsonPath(const char* name, const std::string& file) {
  return {name, file, "MSG",
          [](ExchangeFixture& f) {
            std::string info(406, '\0');
            info[0] = 1;   // lowest message
            info[2] = 10;  // highest
            info[4] = 10;  // active
            f.dir.write("MSGINFO.BBS", info);
            f.dir.write("MSGIDX.BBS", std::string(10 * 3, '\x01'));
            f.dir.write("MSGTOIDX.BBS", std::string(10 * 36, 't'));
            f.dir.write("MSGTXT.BBS", std::string(10 * 256, 'x'));
            f.dir.write("MSGHDR.BBS", std::string(10 * 187, 'h'));
          },
          [](ExchangeFixture& f) {
            HudsonMessage m;
            m.to = "Sysop Name";
            m.from = "John Smith";
            m.subject = "Hello there";
            m.board = 3;
            // A fixed time keeps the message identical in the clean and the faulty runs, which are
            // compared byte for byte.
            m.when = DateTime{2026, 3, 7, 9, 5, 0, 6};
            m.lines = {"some text", "more text"};
            // The callback drops its text, so only the result code can count as telling the
            // caller.
            return appendHudsonMessage(*f.door.os.files, f.dir.path(), m,
                                       [](const std::string&) {}) != hudsonResult::written;
          }};
}

// An entry added here is picked up by the suite below. Its name becomes part of the test name, so
// it must be unique and made of letters, digits or underscores.
const std::vector<WritePath>& writePaths() {
  static const std::vector<WritePath> paths = {
      hudsonPath("HudsonInfo", "MSGINFO.BBS"),
      hudsonPath("HudsonText", "MSGTXT.BBS"),
      hudsonPath("HudsonHeader", "MSGHDR.BBS"),
      hudsonPath("HudsonIndex", "MSGIDX.BBS"),
      hudsonPath("HudsonToIndex", "MSGTOIDX.BBS"),
      {"Configuration", "GABBLER.DAT", "GABBLER.$",
       [](ExchangeFixture& f) {
         Configuration c = defaultConfiguration(f.dir.path());
         c.bbsName = "Old BBS";
         ASSERT_EQ(writeConfiguration(f.files, f.dir.path(), c), 0);
       },
       [](ExchangeFixture& f) {
         Configuration c = defaultConfiguration(f.dir.path());
         c.bbsName = "New BBS";
         return writeConfiguration(*f.door.os.files, f.dir.path(), c) != 0;
       }},
      {"MacroFile", "GABBLER.MCD", "GABBLER.",
       [](ExchangeFixture& f) {
         ASSERT_EQ(writeMacroFile(f.files, f.dir.path(), {{"HI", "Hello there"}}), 0);
       },
       [](ExchangeFixture& f) {
         return writeMacroFile(*f.door.os.files, f.dir.path(),
                               {{"BYE", "Good night"}, {"HI", "Hello again"}}) != 0;
       }},
      {"Statistics", "GBSTAT.DAT", "GBSTAT",
       [](ExchangeFixture& f) { f.dir.write("GBSTAT.DAT", std::string(size_t(2 * statisticsRecordLength), '\x01')); },
       [](ExchangeFixture& f) {
         Handle h = noHandle;
         int error = f.door.os.files->open(f.dir / "GBSTAT.DAT", Access::readWrite, Share::denyAll,
                                           createFile, h);
         SessionFigures session;
         session.minutes = 12;
         // A failed open skips the update and keeps its own error, so the return below reports a
         // failure of either step.
         if (!error) error = addSessionToFile(*f.door.os.files, h, 5, session);
         f.door.os.files->close(h);
         return error != 0;
       }},
      {"SpyLog", "CHAT_A.TXT", "CHAT_A",
       [](ExchangeFixture& f) {
         f.dir.write("CHAT_A.TXT", "2] earlier\r\n");
         f.door.session.spyMode = true;
         f.door.session.spyFileName = f.dir / "CHAT_A.TXT";
       },
       [](ExchangeFixture& f) {
         openSpyLog(f.door);
         writeSpyLine(f.door, "a line that must go in whole or not at all");
         closeSpyLog(f.door);
         return logSays(f, "Unable to write to");
       }},
      {"UserRecord", "EXITINFO.BBS", "EXITINFO",
       [](ExchangeFixture& f) {
         f.door.config.bbsType = 1;
         f.door.session.exitInfoDir = f.dir.path();
         f.door.session.lineText = "7";
         f.dir.write("EXITINFO.BBS", userRecord());
         std::string name;
         ASSERT_TRUE(readBbsUserRecord(f.door, name));
         // These figures change after the record was read, so the write in act has new values to
         // store.
         f.door.session.timeLeft = 1859;
         f.door.session.pagesMade = 4;
         f.door.session.downloadsCount = 13;
         f.door.session.messagesPosted = 78;
       },
       [](ExchangeFixture& f) {
         writeBackUserRecord(f.door);
         return logSays(f, "unable to pass") || logSays(f, "writing");
       }},
      {"ChatRecordOnLeaving", "CHATS.CHT", "CHATS.CHT",
       [](ExchangeFixture& f) {
         f.recording.input = "\r";
         f.door.exchange.currentChat = 1;
         // Entering belongs to prepare: the old bytes are then the record with the caller in it,
         // and only the leaving meets faults.
         ASSERT_EQ(enterChat(f.door), EnterResult::entered);
       },
       [](ExchangeFixture& f) {
         departChat(f.door);
         return logSays(f, "Error");
       }},
      {"ChannelClaim", "CHANNELS.CHT", "CHANNELS.CHT", [](ExchangeFixture&) {},
       [](ExchangeFixture& f) {
         claimChannel(f.door);
         // The claim gives no result to check, so the only failure that counts as told is a
         // DoorExit, which run turns into true.
         return false;
       }},
  };
  return paths;
}

// Runs `act`; an end of the door counts as telling.
bool run(const WritePath& path, ExchangeFixture& f) {
  try {
    return path.act(f);
  } catch (const DoorExit&) {
    return true;
  }
}

class WriteFaults : public testing::TestWithParam<WritePath> {};

TEST_P(WriteFaults, LeaveOldOrNewBytesAndTellTheCaller) {
  const WritePath& path = GetParam();
  std::string newBytes;
  {
    ExchangeFixture f;
    path.prepare(f);
    // A path that reports failure even on a clean run would satisfy the later check on told
    // without proving anything.
    ASSERT_FALSE(run(path, f)) << "fails without a fault";
    newBytes = f.dir.read(path.file);
  }
  struct Fault {
    FileCall kind;
    int error;
    size_t partial;
  };
  // Each kind of call is tried in turn. The disk-full case lets 5 bytes through before failing,
  // which is what could leave a torn file.
  const Fault faults[] = {
      {FileCall::open, dosError::sharingViolation, 0}, {FileCall::open, dosError::accessDenied, 0},
      {FileCall::read, dosError::readFault, 0},        {FileCall::write, dosError::writeFault, 0},
      {FileCall::write, dosError::diskFull, 5},        {FileCall::lock, dosError::lockViolation, 0},
      {FileCall::rename, dosError::accessDenied, 0},   {FileCall::setSize, dosError::writeFault, 0},
  };
  int struck = 0;
  for (const Fault& fault : faults) {
    // The call number grows until the fault finds no call to strike. With three writes, runs 1 to
    // 3 fail one write each, and run 4 ends this kind. The limit allows 39 runs.
    for (int nth = 1; nth < 40; ++nth) {
      // A fresh fixture for each run keeps the damage of one fault from becoming the old bytes of
      // the next.
      ExchangeFixture f;
      path.prepare(f);
      const std::string oldBytes = f.dir.read(path.file);
      FaultyFiles faulty(f.files);
      f.door.os.files = &faulty;
      faulty.failNth(fault.kind, nth, fault.error, path.pathPart, fault.partial);
      const bool told = run(path, f);
      if (!faulty.fired()) break;
      ++struck;
      const std::string now = f.dir.read(path.file);
      SCOPED_TRACE("call " + std::to_string(nth) + " of kind " + std::to_string(int(fault.kind)) +
                   " failing with " + std::to_string(fault.error));
      EXPECT_TRUE(now == oldBytes || now == newBytes) << "a mix of old and new bytes";
      // New bytes mean the write got through despite the fault, so silence is accepted; only a
      // lost write has to be reported.
      if (now != newBytes) {
        EXPECT_TRUE(told) << "the old bytes stayed and nobody was told";
      }
    }
  }
  // If pathPart matched no call, each loop would stop at its first run and the test would pass
  // with nothing checked.
  EXPECT_GT(struck, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryWritePath, WriteFaults, testing::ValuesIn(writePaths()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gabbler
