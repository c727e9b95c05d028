// ESC M S in a chat: who the message goes to, the refusals, and what the caller, the log,
// his window and his counters see of each outcome.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

#include "common/bytes.hpp"
#include "door/msgbase/save_message.hpp"
#include "tests/support/chat_room.hpp"
#include "tests/support/process.hpp"

namespace gabbler {
namespace {

// One row of the table behind the Outcome test: Ann's level, her typed answers, an optional change
// to the base, and what the save must leave on her screen, in the stored header and in the log.
// Empty expectations differ: an empty recipient demands that nothing was stored, whereas an empty
// status or log line is not compared.
struct SaveCase {
  const char* name;
  int32_t level;        // Ann's security level (levelSaveMessage is 200)
  // Below levelSaveMessage the recipient is the sysop and the one answer is the subject. At level
  // 300 the recipient is asked first, so the named user case answers two prompts.
  std::string typed;    // her answers to the prompts
  bool typeText = true; // she wrote something in her window first
  // Runs after the common set-up and before the save, so a case can override the configuration or
  // the base files; nullptr changes nothing.
  std::function<void(test::ChatMember&, const test::TempDir& dir)> prepare;
  std::string status;   // "" = no status message
  std::string to;       // the stored recipient; "" = no message
  std::string log;      // a log line expected, "" = none of the base's lines
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// The base in dir + "BASE/".
void writeBase(const test::TempDir& dir, const std::string& info) {
  dir.write("BASE/MSGINFO.BBS", info);
  for (const char* n : {"MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS", "MSGHDR.BBS"})
    dir.write(std::string("BASE/") + n, "");
}

class SaveMessage : public ::testing::TestWithParam<SaveCase> {};

// Ann's door writes Hudson messages to board 2 of an empty base in the room's BASE/.
std::string enableMessages(test::AnnAndBob& chat) {
  const std::string base = chat.room.dir / "BASE/";
  writeBase(chat.room.dir, std::string(406, '\0'));
  Configuration& config = chat.ann.door.config;
  config.messageWritingAllowed = 1;
  config.messageBaseType = 1;
  config.messageArea = 2;
  config.messageBasePath = base;
  return base;
}

TEST_P(SaveMessage, Outcome) {
  const SaveCase& c = GetParam();
  test::AnnAndBob chat;
  test::ChatMember& ann = chat.ann;
  const std::string base = enableMessages(chat);
  Configuration& config = ann.door.config;
  config.levelSaveMessage = 200;
  config.sysopName = "Sam Sysop";
  ann.door.session.securityLevel = c.level;
  ann.door.session.messagesPosted = 7;
  if (c.typeText) ann.type("Good evening");
  if (c.prepare) c.prepare(ann, chat.room.dir);
  ann.line.input = c.typed;
  // Read after prepare, which may rewrite the base, so that the comparison below sees only what
  // the save did.
  const std::string headersBefore = chat.room.dir.read("BASE/MSGHDR.BBS");

  saveWindowAsMessage(ann.door);

  const std::string headers = chat.room.dir.read("BASE/MSGHDR.BBS");
  const std::string log = chat.room.dir.exists("GABBLER1.LOG") ? chat.room.dir.read("GABBLER1.LOG") : "";
  if (!c.status.empty()) {
    EXPECT_TRUE(ann.view().contains(c.status)) << ann.view().dump();
  }
  if (c.to.empty()) {
    EXPECT_EQ(headers, headersBefore);
    EXPECT_EQ(ann.door.session.messagesPosted, 7);
    EXPECT_EQ(ann.door.session.sessionMessages, 0);
  } else {
    // One header record is 187 bytes. This is an ASSERT because the fixed offsets below would
    // reach past the end of shorter data.
    ASSERT_EQ(headers.size(), 187u);
    // A name is a length byte followed by room for 35 characters: the recipient's text starts at
    // 43, so the sender's length byte is at 43 + 35 = 78. The uint8_t cast keeps a length above
    // 127 from turning negative where char is signed.
    EXPECT_EQ(headers.substr(43, uint8_t(headers[42])), c.to);
    EXPECT_EQ(headers.substr(79, uint8_t(headers[78])), "Ann Archer");
    EXPECT_EQ(ann.door.session.messagesPosted, 8);
    EXPECT_EQ(ann.door.session.sessionMessages, 1);
    EXPECT_NE(log.find("Ann Archer wrote a message to " + c.to), std::string::npos) << log;
    EXPECT_FALSE(ann.view().contains("Good evening"));  // the window was emptied
    const std::string text = chat.room.dir.read("BASE/MSGTXT.BBS");
    // Only the part counted by the length byte is compared: 17 characters of PID line, the
    // carriage return and 12 of text make 30.
    EXPECT_EQ(text.substr(1, uint8_t(text[0])), "\x01PID: GABBLER 2.5\rGood evening");
  }
  if (!c.log.empty()) {
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

const SaveCase saveCases[] = {
    {"low level goes to the sysop", 100, "Hello\r", true, nullptr,
     "Message saved", "Sam Sysop", ""},
    {"typed sysop goes to the sysop", 300, "sysop\rHello\r", true, nullptr,
     "Message saved", "Sam Sysop", ""},
    {"a named user", 300, "bob brown\rHello\r", true, nullptr, "Message saved", "Bob brown", ""},
    {"empty recipient", 300, "   \r", true, nullptr, "", "", ""},
    {"empty subject", 100, "\r", true, nullptr, "", "", ""},
    {"empty window", 100, "", false, nullptr, "Your window is empty, no text to send", "", ""},
    {"writing switched off", 100, "", true,
     [](test::ChatMember& m, const test::TempDir&) { m.door.config.messageWritingAllowed = 0; }, "",
     "", ""},
    {"base missing", 100, "Hello\r", true,
     [](test::ChatMember&, const test::TempDir& dir) {
       // One of the five files missing is enough for the refusal; MSGHDR.BBS stays, so it can
       // still be compared.
       std::filesystem::remove(dir / "BASE/MSGIDX.BBS");
     },
     "Unable to Open Messagebase files", "", "Unable to Open Messagebase files"},
    {"base full", 100, "Hello\r", true,
     [](test::ChatMember&, const test::TempDir& dir) {
       std::string info(406, '\0');
       // 32767 is the largest signed 16-bit value; with it at offset 2 of MSGINFO.BBS the save
       // must report a full base.
       putI16(reinterpret_cast<uint8_t*>(info.data()) + 2, 32767);
       writeBase(dir, info);
     },
     "Messagebase is full, message not saved", "", "Messagebase is full"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SaveMessage, ::testing::ValuesIn(saveCases),
                         [](const auto& info) {
                           std::string n;
                           // googletest accepts only letters, digits and underscores here, so "a
                           // named user" becomes a_named_user. Names must stay unique after the
                           // replacement.
                           for (char ch : std::string(info.param.name))
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

TEST(SaveMessageLocked, ABaseLockedElsewhereSaysTryAgainAndKeepsTheWindow) {
  test::AnnAndBob chat;
  test::ChatMember& ann = chat.ann;
  const std::string base = enableMessages(chat);
  Configuration& config = ann.door.config;
  config.sysopName = "Sam Sysop";
  config.levelSaveMessage = 200;
  ann.type("Good evening");
  // A child process holds the lock, so the door meets it as another program's lock. The file is
  // opened with denyNone so that the refusal comes from the lock and not from opening the file.
  test::HeldChild holder([&] {
    platform::PosixFiles files;
    platform::Handle h = platform::noHandle;
    if (files.open(base + "MSGINFO.BBS", platform::Access::readWrite, platform::Share::denyNone,
                   platform::openExisting, h) != 0)
      return 1;
    return files.lock(h, 0, 0xFFFFFFFFLL);
  });
  // The save may start only once the lock is held; otherwise it could succeed and empty the
  // window.
  ASSERT_TRUE(holder.ready());
  ann.line.input = "Hello\r";
  saveWindowAsMessage(ann.door);
  EXPECT_TRUE(ann.view().contains("Unable to Lock Messagebase files, try again"));
  EXPECT_TRUE(ann.view().contains("Good evening"));
  EXPECT_EQ(chat.room.dir.read("BASE/MSGHDR.BBS"), "");
  EXPECT_EQ(ann.door.session.sessionMessages, 0);
}

}  // namespace
}  // namespace gabbler
