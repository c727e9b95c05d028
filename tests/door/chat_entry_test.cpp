// Entering and leaving chats in one process on real exchange files.
#include "door/chat/chat_entry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "door/chat/new_chat.hpp"
#include "door/exchange/channels.hpp"
#include "door/session/log.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/chat_rules.hpp"
#include "door/exchange/events.hpp"
#include "platform/testing/faulty_files.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using namespace platform;
using test::chatHeader;
using test::ExchangeFixture;
using test::memberSlot;

// A member already in chat k on channel c, line `line`, his channel byte taken.
void seatMember(ExchangeFixture& f, int channel, int line) {
  std::string channels = f.bytes("CHANNELS.CHT");
  channels[size_t(channel - 1)] = char(line);
  f.dir.write("CHANNELS.CHT", channels);
  f.others.hold(channel);
  std::string notify = f.bytes("NOTIFY.CHT");
  notify[size_t(channel - 1) * 2] = 0;
  f.dir.write("NOTIFY.CHT", notify);
}

// Mary (line 7, channel 1, 30 lines) alone in chat k started 20:00:00 on "Weather"; the
// caller enters it.
void enterBesideMary(ExchangeFixture& f, int k, char openFlag, char sysopRequest) {
  seatMember(f, 1, 7);
  f.putChat(k, chatHeader(openFlag, sysopRequest, 0, "20:00:00", "Weather"),
            {memberSlot("Mary", "", 1, 30, 7)});
  f.door.exchange.currentChat = int16_t(k);
  ASSERT_EQ(enterChat(f.door), EnterResult::entered);
}

int exitCode(const std::function<void()>& body) {
  try {
    body();
  } catch (const DoorExit& e) {
    return e.errorlevel;
  }
  return -1;
}

// LOCKS.CHT gone while a caller is in a chat, and the door ends: its way out needs the chat
// lock to leave the chat and fails there, yet it frees its channel and stops only once.
TEST(EnterChat, AMissingLockFileOnTheWayOutStillFreesTheChannel) {
  ExchangeFixture f;
  f.recording.input = "\r";
  f.door.exchange.currentChat = 1;
  f.door.session.logFileName = f.dir / "GB.LOG";
  ASSERT_EQ(enterChat(f.door), EnterResult::entered);
  std::filesystem::remove(f.dir / "LOCKS.CHT");
  f.recording.sent.clear();
  EXPECT_EQ(exitCode([&] { fatalError(f.door, "Something broke"); }), 99);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string(4, '\0'));
  EXPECT_EQ(f.door.exchange.ownChannel, 0);
  const std::string log = f.dir.read("GB.LOG");
  EXPECT_NE(log.find("Error opening " + (f.dir / "LOCKS.CHT")), std::string::npos) << log;
  size_t asked = 0;
  for (size_t at = 0; (at = f.recording.sent.find("Press [ENTER] to continue", at)) != std::string::npos; ++at)
    ++asked;
  EXPECT_EQ(asked, 1u) << "asked once to press ENTER";
}

TEST(EnterChat, CreatingAChatWritesRecordChannelAndNotifyBytes) {
  ExchangeFixture f;
  f.recording.input = "\r";  // the caller answers the subject question with ENTER
  f.door.exchange.currentChat = 1;
  ASSERT_EQ(enterChat(f.door), EnterResult::entered);
  EXPECT_EQ(f.door.exchange.ownChannel, 1);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x03\0\0\0", 4));
  // Byte 1 keeps the blank it had; an empty subject gives the default one; the chat is
  // open.
  const std::string expected = chatHeader(1, ' ', 0, "21:14:09", "Oops, forgot to type a subject") +
                               memberSlot("John", "Smith", 1, 24, 3);
  EXPECT_EQ(f.chatRecord(1), expected + std::string(755 - expected.size(), ' '));
  EXPECT_EQ(f.bytes("NOTIFY.CHT").substr(0, 2), std::string("\0\xFF", 2));
  EXPECT_EQ(f.door.session.spyFileName, f.dir.path() + "CHAT_A.TXT");
  EXPECT_EQ(f.door.chat.memberCount, 1);
  EXPECT_EQ(f.door.chat.subject, "Oops, forgot to type a subject");
  EXPECT_EQ(f.door.chat.joinTime, "21:14:09");
  EXPECT_NE(f.door.exchange.chatText, noHandle);
  EXPECT_NE(f.door.exchange.notifyFile, noHandle);
  EXPECT_EQ(f.console.lines.back(), "\xFE Joined chat A, subject = Oops, forgot to type a subject");
}

TEST(EnterChat, JoiningAddsTheOwnSlotAfterTheMembersAndKeepsTheHeader) {
  ExchangeFixture f;
  enterBesideMary(f, 2, 0, 0);
  EXPECT_EQ(f.door.exchange.ownChannel, 2);
  const std::string expected = chatHeader(0, 0, 0, "20:00:00", "Weather") +
                               memberSlot("Mary", "", 1, 30, 7) +
                               memberSlot("John", "Smith", 2, 24, 3);
  EXPECT_EQ(f.chatRecord(2), expected + std::string(755 - expected.size(), ' '));
  // Own NotifyRecord emptied for events.
  EXPECT_EQ(f.bytes("NOTIFY.CHT").substr(2, 2), std::string("\0\xFF", 2));
}

TEST(EnterChat, OpensEveryFileInTheModeOfItsUse) {
  ExchangeFixture f;
  enterBesideMary(f, 1, 1, 0);
  departChat(f.door);
  std::vector<std::string> seen;
  for (const auto& o : f.scripted.opens) {
    if (o.name == "GABBLER.LOG") continue;
    // The liveness opens take part in no sharing mode: they only hold and test locks.
    if (o.flags == (openExisting | lockOnly)) {
      seen.push_back(o.name + " locks only");
      continue;
    }
    const char* share = o.share == Share::denyAll    ? "exclusive"
                        : o.share == Share::denyNone ? "shared"
                                                     : "other";
    const char* access = o.access == Access::readWrite ? "read/write"
                         : o.access == Access::write   ? "write"
                                                       : "read";
    seen.push_back(o.name + " " + access + " " + share);
    EXPECT_EQ(o.flags, openExisting) << o.name;  // never created, never truncated
  }
  const std::vector<std::string> expected = {
      "CHANNELS.CHT read/write exclusive", "CHANNELS.CHT locks only",      // the claim
      "CHANNELS.CHT locks only",           "CHATS.CHT read/write shared",  // dead members?
      "CHATSTXT.CHT read/write shared",    "NOTIFY.CHT read/write shared",
      "CHATS.CHT read/write exclusive",
      "CHATS.CHT read/write exclusive",    "LOCKS.CHT read/write shared",  // event 5
      "LOCKS.CHT read/write shared",       "CHANNELS.CHT write shared"};
  EXPECT_EQ(seen, expected);
}

TEST(DepartChat, LastMemberLeavesAnOpenEmptyChatAndFreesEverything) {
  ExchangeFixture f;
  f.recording.input = "\r";
  f.door.exchange.currentChat = 1;
  ASSERT_EQ(enterChat(f.door), EnterResult::entered);
  f.door.session.inChat = true;
  f.door.windows.chatScreenUp = true;
  departChat(f.door);
  const std::string expected = chatHeader(1, ' ', 0, "21:14:09", "Oops, forgot to type a subject");
  EXPECT_EQ(f.chatRecord(1), expected + std::string(755 - 51, ' '));
  EXPECT_EQ(f.bytes("NOTIFY.CHT").substr(0, 2), std::string("\xFF\0", 2));
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string(4, '\0'));
  EXPECT_EQ(f.door.exchange.ownChannel, 0);
  EXPECT_EQ(f.door.exchange.chatText, noHandle);
  EXPECT_EQ(f.door.exchange.notifyFile, noHandle);
  EXPECT_FALSE(f.door.session.inChat);
  EXPECT_FALSE(f.door.windows.chatScreenUp);
  // Nobody was told: nobody was left.
  EXPECT_EQ(f.recording.sent.find("Notifying others"), std::string::npos);
}

struct LeaveCase {
  int exitReason;
  uint8_t event;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << "exit reason " << c.exitReason; }

class DepartEvent : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(DepartEvent, OthersGetTheDepartureFromTheOwnChannel) {
  ExchangeFixture f;
  enterBesideMary(f, 1, 0, 1);
  f.door.session.exitReason = ExitReason(GetParam().exitReason);
  departChat(f.door);
  const std::string notified{char(GetParam().event), 2, '\xFF', 0};
  EXPECT_EQ(f.bytes("NOTIFY.CHT").substr(0, 4), notified);
  // Mary stays; the sysop request is cleared by the one leaving; still private.
  const std::string expected =
      chatHeader(0, 0, 0, "20:00:00", "Weather") + memberSlot("Mary", "", 1, 30, 7);
  EXPECT_EQ(f.chatRecord(1), expected + std::string(755 - expected.size(), ' '));
  EXPECT_NE(f.recording.sent.find("Notifying others of your departure"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Reasons, DepartEvent,
                         ::testing::Values(LeaveCase{0, event::left}, LeaveCase{13, 13},
                                           LeaveCase{14, 14}, LeaveCase{15, 15}));

TEST(DepartChat, AnEntryGoneFromTheRecordDropsNobodyElse) {
  ExchangeFixture f;
  enterBesideMary(f, 1, 1, 0);
  // Meanwhile the record was rewritten without us.
  f.putChat(1, chatHeader(1, 0, 0, "20:00:00", "Weather"),
            {memberSlot("Mary", "", 1, 30, 7), memberSlot("Bob", "", 3, 30, 9)});
  departChat(f.door);
  const std::string expected = chatHeader(1, 0, 0, "20:00:00", "Weather") +
                               memberSlot("Mary", "", 1, 30, 7) + memberSlot("Bob", "", 3, 30, 9);
  EXPECT_EQ(f.chatRecord(1), expected + std::string(755 - expected.size(), ' '));
}

// Files that copy NOTIFY.CHT at the first write through an exclusive handle of CHATS.CHT:
// the moment the own slot appears to the other doors.
class SlotMoment : public FaultyFiles {
 public:
  SlotMoment(Files& real, std::string notifyPath) : FaultyFiles(real), notifyPath_(std::move(notifyPath)) {}
  std::string notifyAtSlot;
  bool seen = false;

  int open(const std::string& path, Access access, Share share, unsigned flags, Handle& handle) override {
    const int error = FaultyFiles::open(path, access, share, flags, handle);
    if (error == dosError::none && share == Share::denyAll && path.ends_with("CHATS.CHT")) chats_ = handle;
    return error;
  }
  int write(Handle handle, int64_t position, const void* data, size_t count) override {
    if (handle == chats_ && !seen) {
      std::ifstream in(notifyPath_, std::ios::binary);
      notifyAtSlot.assign(std::istreambuf_iterator<char>(in), {});
      seen = true;
    }
    return FaultyFiles::write(handle, position, data, count);
  }

 private:
  std::string notifyPath_;
  Handle chats_ = noHandle;
};

// Two callers entering at the same moment: the other one may tell us of his arrival as soon
// as our slot is in the record, so our event record must be empty by then, not emptied
// afterwards (that wiped his event, and his window never appeared).
TEST(EnterChat, TheOwnEventRecordIsEmptyBeforeTheSlotAppears) {
  ExchangeFixture f;
  std::string notify = f.bytes("NOTIFY.CHT");
  notify[2] = char(255);  // channel 2 as its last door left it: not in a chat
  f.dir.write("NOTIFY.CHT", notify);
  SlotMoment watch(f.scripted, f.dir / "NOTIFY.CHT");
  f.door.os.files = &watch;
  enterBesideMary(f, 1, 1, 0);
  ASSERT_TRUE(watch.seen);
  ASSERT_GE(watch.notifyAtSlot.size(), 4u);
  EXPECT_EQ(watch.notifyAtSlot[2], '\0') << "own code (channel 2) when the slot was written";
}

// Chat A holds eight members while the configuration allows four: full for the caller.
void fillChatA(ExchangeFixture& f) {
  f.door.config.maxChatters = 4;
  std::vector<std::string> eight;
  for (int i = 1; i <= 8; ++i)
    eight.push_back(memberSlot("U" + std::to_string(i), "", 9, 24, 20 + i));
  f.putChat(1, chatHeader(1, 0, 0, "20:00:00", "Busy"), eight);
}

// An entry refused after the own event record was emptied leaves it as a free channel's.
TEST(EnterChat, ARefusedEntryLeavesTheEventRecordNotInAChat) {
  ExchangeFixture f;
  fillChatA(f);
  const std::string before = f.bytes("NOTIFY.CHT");
  f.door.exchange.currentChat = 1;
  EXPECT_EQ(enterChat(f.door), EnterResult::chatFull);
  EXPECT_EQ(f.bytes("NOTIFY.CHT").substr(0, 2), std::string("\xFF") + before[1]);
  EXPECT_EQ(f.door.exchange.notifyFile, noHandle);
  EXPECT_EQ(f.door.exchange.chatText, noHandle);
}

TEST(EnterChat, AChatFullByNowIsRefusedWithoutChangingAnyFile) {
  ExchangeFixture f;
  fillChatA(f);
  const std::string before = f.bytes("CHATS.CHT");
  f.door.exchange.currentChat = 1;
  EXPECT_EQ(enterChat(f.door), EnterResult::chatFull);
  EXPECT_EQ(f.bytes("CHATS.CHT"), before);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string(4, '\0'));
  EXPECT_EQ(f.door.exchange.ownChannel, 0);
}

TEST(EnterChat, MoreMembersThanTheOwnTableIsRefusedLikeAFullChat) {
  ExchangeFixture f(3, 20);
  f.door.session.userScreenLines = 24;  // a table of 8
  std::vector<std::string> nine;
  for (int i = 1; i <= 9; ++i)
    nine.push_back(memberSlot("U" + std::to_string(i), "", 10 + i, 50, 20 + i));
  f.putChat(1, chatHeader(1, 0, 0, "20:00:00", "Tall screens"), nine);
  const std::string before = f.bytes("CHATS.CHT");
  ASSERT_EQ(readChatShortly(f.door, 1), 0);
  EXPECT_EQ(f.door.chat.chatMaxWindows, 16);
  EXPECT_TRUE(chatIsFull(f.door));
  EXPECT_EQ(enterChat(f.door), EnterResult::chatFull);
  EXPECT_EQ(f.bytes("CHATS.CHT"), before);
}

TEST(EnterChat, ALineAbove254IsRefusedBeforeAnyFileIsTouched) {
  ExchangeFixture f;
  f.door.session.lineNumber = 300;
  f.door.exchange.currentChat = 1;
  EXPECT_FALSE(lineNumberCanChat(f.door));
  EXPECT_EQ(enterChat(f.door), EnterResult::lineTooHigh);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string(4, '\0'));
  EXPECT_TRUE(f.scripted.opens.empty());
}

TEST(EnterChat, LineZeroIsStoredAs255) {
  ExchangeFixture f;
  f.door.session.lineNumber = 0;
  f.recording.input = "\r";
  f.door.exchange.currentChat = 1;
  ASSERT_EQ(enterChat(f.door), EnterResult::entered);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\xFF\0\0\0", 4));
}

struct ShortCase {
  const char* file;
  size_t keep;  // bytes left in the file
  int chat;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.file << " cut to " << c.keep; }

class ShortFiles : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortFiles, EnteringEndsNamingTheFileAndWritesNothingOutside) {
  const ShortCase& c = GetParam();
  ExchangeFixture f;
  seatMember(f, 1, 7);  // our channel will be 2
  f.dir.write(c.file, f.bytes(c.file).substr(0, c.keep));
  const std::string chatsBefore = f.bytes("CHATS.CHT");
  f.door.exchange.currentChat = int16_t(c.chat);
  EXPECT_EQ(exitCode([&] { enterChat(f.door); }), 99);
  EXPECT_NE(f.log().find(f.dir.path() + c.file + " is too short"), std::string::npos) << f.log();
  EXPECT_EQ(f.bytes(c.file).size(), c.keep);
  EXPECT_EQ(f.bytes("CHATS.CHT"), chatsBefore);
  EXPECT_EQ(f.bytes("CHANNELS.CHT").substr(1, 1), std::string(1, '\0'));  // given back
}

INSTANTIATE_TEST_SUITE_P(Files, ShortFiles,
                         ::testing::Values(ShortCase{"CHATS.CHT", 755, 2},
                                           ShortCase{"CHATSTXT.CHT", 252, 1},
                                           ShortCase{"PRIVATE.CHT", 100, 1},
                                           ShortCase{"NOTIFY.CHT", 3, 1}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(ClaimChannel, AChannelTableEndingBeforeAFreeChannelIsNamed) {
  ExchangeFixture f;
  f.dir.write("CHANNELS.CHT", std::string("\x07\x08", 2));  // generated for two channels
  f.others.hold(1);
  f.others.hold(2);
  EXPECT_EQ(exitCode([&] { claimChannel(f.door); }), 99);
  EXPECT_NE(f.log().find(f.dir.path() + "CHANNELS.CHT is too short"), std::string::npos);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x07\x08", 2));
}

TEST(NewChat, SubjectAndPrivacyDecision) {
  struct Case {
    const char* name;
    int directChat;
    bool sysopChat, pageAtStart, reasonAsked;
    const char* fixed;
    const char* subject;
    int open;
  };
  const Case cases[] = {
      {"forced into A", 1, false, false, false, "Fixed", "Forced into this Chat!", 1},
      {"fixed subject", 0, false, false, false, "Fixed", "Fixed", 1},
      {"asked, empty answer", 0, false, false, false, "", "Default", 1},
      {"sysop chat without reason", 0, true, false, false, "Fixed", "Requested chat with Sysop", 0},
      {"sysop chat with reason asked", 0, true, true, true, "", "Requested chat with Sysop", 1},
      {"/Z alone", 0, true, true, false, "", "Requested chat with Sysop", 0},
  };
  for (const Case& c : cases) {
    ExchangeFixture f;
    f.door.config.defaultSubject = "Default";
    f.door.exchange.currentChat = 1;
    f.door.session.directChat = int16_t(c.directChat);
    f.door.session.sysopChatStart = c.sysopChat;
    f.door.session.pageAtStart = c.pageAtStart;
    f.door.session.reasonAsked = c.reasonAsked;
    f.door.session.fixedSubject[0] = c.fixed;
    f.recording.input = "\r";  // ENTER to any question
    const NewChat d = decideNewChat(f.door);
    EXPECT_EQ(d.subject, c.subject) << c.name;
    EXPECT_EQ(d.openFlag, c.open) << c.name;
  }
}

TEST(NewChat, TheCreatorIsAskedForASubjectUnlessOneIsFixed) {
  ExchangeFixture f;
  f.recording.input = "\r";
  decideNewChat(f.door);
  EXPECT_NE(f.recording.sent.find("You started a new Chat, please enter a subject for it."),
            std::string::npos);
  ExchangeFixture g;
  g.door.session.fixedSubject[0] = "Fixed";
  g.door.exchange.currentChat = 1;
  decideNewChat(g.door);
  EXPECT_EQ(g.recording.sent.find("You started a new Chat"), std::string::npos);
}

TEST(SysopChat, TakesTheFirstEmptyAllowedChatWithoutAFixedSubject) {
  ExchangeFixture f(4, 4);
  f.putChat(1, chatHeader(1, 0, 0, "", ""), {memberSlot("Mary", "", 1, 30, 7)});
  f.door.session.fixedSubject = {"", "Fixed B", "", ""};
  openChats(f.door, ExchangeShare::shared);
  EXPECT_EQ(findSysopChat(f.door), 3);
  EXPECT_EQ(f.door.exchange.currentChat, 3);
  // C refused by GBACCESS.CTL, D fixed too: the first allowed empty chat, B.
  f.dir.write("GBACCESS.CTL", "C 1000\r\n");
  f.door.session.fixedSubject = {"", "Fixed B", "", "Fixed D"};
  EXPECT_EQ(findSysopChat(f.door), 2);
  // Nothing empty that he may use.
  f.dir.write("GBACCESS.CTL", "B 1000\r\nC 1000\r\nD 1000\r\n");
  EXPECT_EQ(findSysopChat(f.door), 0);
  closeChats(f.door);
}

TEST(DirectChat, EnterableOnlyWhenNotFullAndNoStaleEntry) {
  ExchangeFixture f;
  std::vector<std::string> eight;
  for (int i = 1; i <= 8; ++i) eight.push_back(memberSlot("U", "", i, 24, 20 + i));
  f.putChat(1, chatHeader(1, 0, 0, "", ""), eight);
  f.putChat(2, chatHeader(1, 0, 0, "", ""), {memberSlot("Old", "", 2, 24, 3)});  // our line 3
  openChats(f.door, ExchangeShare::shared);
  f.door.session.directChat = 1;
  EXPECT_FALSE(directChatEnterable(f.door));
  f.door.session.directChat = 2;
  EXPECT_FALSE(directChatEnterable(f.door));
  EXPECT_NE(f.log().find("GBSETUP /R should be run when nobody is Chatting"), std::string::npos);
  f.door.session.directChat = 3;
  EXPECT_TRUE(directChatEnterable(f.door));
  f.door.session.directChat = 4;
  EXPECT_FALSE(directChatEnterable(f.door));
  closeChats(f.door);
}

}  // namespace
}  // namespace gabbler
