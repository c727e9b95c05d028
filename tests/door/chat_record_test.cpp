// Reading and writing chat records and the member table built from them.
#include "door/exchange/chat_record.hpp"

#include <gtest/gtest.h>

#include "door/exchange/chat_rules.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using test::ExchangeFixture;

// The fields stand in the order that memberSlot takes them; screen is the height in lines and line
// the BBS line that tells whose entry it is.
struct Slot {
  std::string first, last;
  int channel, screen, line;
};

// A whole record: header and members.
void putRecord(ExchangeFixture& f, int k, char open, char request, char spy,
               const std::string& start, const std::string& subject,
               const std::vector<Slot>& members) {
  // Chats are numbered from 1. With no members the record has a header alone.
  std::vector<std::string> slots;
  for (const Slot& s : members)
    slots.push_back(test::memberSlot(s.first, s.last, s.channel, s.screen, s.line));
  f.putChat(k, test::chatHeader(open, request, spy, start, subject), slots);
}

// Gives 0 when the record was read, or an error value such as recordBeyondEnd; the result itself
// is left in door.chat.
int readChat(ExchangeFixture& f, int k) { return readChatShortly(f.door, k); }

TEST(ChatRecord, ReadsHeaderAndMembersAndMovesTheOwnEntryLast) {
  ExchangeFixture f;
  putRecord(f, 2, 0, 1, 0, "21:00:00", "Weather",
            {{"John", "Smith", 2, 24, 3}, {"Mary", "", 1, 50, 7}, {"Bob", "Jones", 4, 30, 12}});
  ASSERT_EQ(readChat(f, 2), 0);
  const ChatState& c = f.door.chat;
  EXPECT_EQ(c.openFlag, 0);
  EXPECT_EQ(c.sysopRequest, 1);
  EXPECT_EQ(c.startTime, "21:00:00");
  EXPECT_EQ(c.subject, "Weather");
  ASSERT_EQ(c.memberCount, 3);
  EXPECT_EQ(c.members[0].firstName, "Bob");  // swapped with the own entry
  EXPECT_EQ(c.members[1].firstName, "Mary");
  EXPECT_EQ(c.members[1].lastName, "");
  EXPECT_EQ(c.members[2].firstName, "John");
  EXPECT_EQ(c.members[2].lineNumber, 3);
  EXPECT_EQ(c.members[2].channel, 2);
  EXPECT_EQ(c.chatMaxWindows, 8);  // a 24-line screen among them
  EXPECT_FALSE(f.door.session.spyMode);
}

TEST(ChatRecord, EmptyChatCountsAsOpenWithSixteenWindows) {
  ExchangeFixture f;
  // The header says private and spied, but nobody is in the chat. The old flags must not keep the
  // next caller out or start a log.
  putRecord(f, 1, 0, 0, 1, "10:00:00", "Old subject", {});
  ASSERT_EQ(readChat(f, 1), 0);
  EXPECT_EQ(f.door.chat.memberCount, 0);
  EXPECT_EQ(f.door.chat.openFlag, 1);
  EXPECT_EQ(f.door.chat.chatMaxWindows, 16);
  EXPECT_FALSE(f.door.session.spyMode);  // a spy flag without members means nothing
}

TEST(ChatRecord, TallScreensGiveSixteenAndASpiedChatTurnsLoggingOn) {
  ExchangeFixture f;
  // With 50 lines there is room for 16 windows; a single 24-line screen would bring it down to 8.
  putRecord(f, 1, 1, 0, 1, "10:00:00", "x", {{"A", "B", 1, 50, 1}});
  ASSERT_EQ(readChat(f, 1), 0);
  EXPECT_EQ(f.door.chat.chatMaxWindows, 16);
  EXPECT_TRUE(f.door.session.spyMode);
  EXPECT_TRUE(f.door.session.spyFromControlFile);
}

TEST(ChatRecord, ABlankSlotEndsTheListEvenWithDataAfterIt) {
  ExchangeFixture f;
  // A slot is 44 bytes wide, and the header takes 51, so 16 slots fill a record of 755. "Ghost" in
  // the third slot is not counted, because reading stops at the blank second one.
  f.putChat(1, test::chatHeader(1, 0, 0, "", ""),
            {test::memberSlot("A", "", 1, 24, 1), std::string(44, ' '),
             test::memberSlot("Ghost", "", 2, 24, 2)});
  ASSERT_EQ(readChat(f, 1), 0);
  EXPECT_EQ(f.door.chat.memberCount, 1);
}

TEST(ChatRecord, FixedSubjectReplacesTheStoredOne) {
  ExchangeFixture f;
  // Index 0 belongs to chat 1.
  f.door.session.fixedSubject[0] = "Programming";
  putRecord(f, 1, 1, 0, 0, "10:00:00", "Something else", {{"A", "", 1, 24, 1}});
  ASSERT_EQ(readChat(f, 1), 0);
  EXPECT_EQ(f.door.chat.subject, "Programming");
}

TEST(ChatRecord, PaletteContinuesFromReadToReadAndTheOwnWindowStaysCyan) {
  ExchangeFixture f;
  f.door.config.multiColor = 1;
  putRecord(f, 1, 1, 0, 0, "", "",
            {{"A", "", 1, 24, 1}, {"Me", "", 2, 24, 3}, {"C", "", 4, 24, 5}});
  ASSERT_EQ(readChat(f, 1), 0);
  const ChatState& c = f.door.chat;
  EXPECT_EQ(c.members[0].windowColour, 9);
  EXPECT_EQ(c.members[1].windowColour, 14);  // "C", swapped forward
  EXPECT_EQ(c.members[2].windowColour, 3);   // own
  for (int i = 0; i < 3; ++i) ASSERT_EQ(readChat(f, 1), 0);
  // Reads 2 to 4 hand out 6 more: indexes 2..7; the next read starts at 8, then 0.
  ASSERT_EQ(readChat(f, 1), 0);
  // Index 8 gives 11 and then the palette of nine starts over with 9, the colour of the very first
  // read.
  EXPECT_EQ(c.members[0].windowColour, 11);
  EXPECT_EQ(c.members[1].windowColour, 9);
}

TEST(ChatRecord, WriteProducesTheExactRecordBytes) {
  ExchangeFixture f;
  putRecord(f, 2, 0, 1, 0, "21:00:00", "Weather", {{"Mary", "Major", 1, 50, 7}});
  ASSERT_EQ(readChat(f, 2), 0);
  // The spy byte of the written record follows the session, not the header that was read, so the
  // expected record below has it set.
  f.door.session.spyMode = true;
  f.door.chat.members[1] = MemberEntry{};
  // Names are cut to 20 characters on writing, which leaves "A name longer than t".
  f.door.chat.members[1].firstName = "A name longer than twenty";
  f.door.chat.members[1].lastName = "Smith";
  f.door.chat.members[1].channel = 3;
  f.door.chat.members[1].screenHeight = 25;
  // The two bytes differ, so a swapped order or a lost high byte would show.
  f.door.chat.members[1].lineNumber = 0x0102;
  f.door.chat.memberCount = 2;
  // The file is opened around the write and closed before its bytes are examined.
  openChats(f.door, ExchangeShare::exclusive);
  ASSERT_EQ(writeChatRecord(f.door), 0);
  closeChats(f.door);
  // Copied before putRecord puts the expected record in the same place. Record 2 covers bytes 755
  // to 1509, and its neighbours must still be blank.
  const std::string all = f.bytes("CHATS.CHT");
  ASSERT_EQ(all.size(), 3u * 755);
  putRecord(f, 2, 0, 1, 1, "21:00:00", "Weather",
            {{"Mary", "Major", 1, 50, 7}, {"A name longer than t", "Smith", 3, 25, 0x102}});
  EXPECT_EQ(all.substr(755, 755), f.chatRecord(2));
  EXPECT_EQ(all.substr(0, 755), std::string(755, ' '));
  EXPECT_EQ(all.substr(1510), std::string(755, ' '));
}

TEST(ChatRecord, GarbageRecordIsReadSafelyAndRewrittenInsideItsRecord) {
  ExchangeFixture f;
  std::string garbage(755, '\0');
  // As 37 is odd, any 256 bytes in a row contain every value once, so no slot is blank and all 16
  // count as members.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 37 + 11) % 256);
  // Offset 51 is the first byte after the header, where the first slot begins.
  garbage[51] = 27;  // an escape in the first name
  std::string chats = f.bytes("CHATS.CHT");
  chats.replace(755, 755, garbage);
  f.dir.write("CHATS.CHT", chats);
  ASSERT_EQ(readChat(f, 2), 0);
  const ChatState& c = f.door.chat;
  EXPECT_LE(c.memberCount, c.memberLimit);
  // Whatever the table cannot hold is kept in the overflow, so no slot is lost.
  EXPECT_EQ(c.memberCount + c.overflow.size(), 16u);
  for (int i = 0; i < c.memberCount; ++i)
    for (char ch : c.members[size_t(i)].firstName + c.members[size_t(i)].lastName)
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 32 || ch == 127);
  for (char ch : c.subject) EXPECT_GE(static_cast<unsigned char>(ch), 32);
  EXPECT_TRUE(chatIsFull(f.door));
  // A rewrite keeps every member and touches nothing outside record 2.
  openChats(f.door, ExchangeShare::exclusive);
  ASSERT_EQ(writeChatRecord(f.door), 0);
  closeChats(f.door);
  const std::string all = f.bytes("CHATS.CHT");
  ASSERT_EQ(all.size(), 3u * 755);
  EXPECT_EQ(all.substr(0, 755), std::string(755, ' '));
  EXPECT_EQ(all.substr(1510), std::string(755, ' '));
  // Reading back what was written finds the same number of members, even though the names were
  // cleaned of control characters.
  ASSERT_EQ(readChat(f, 2), 0);
  EXPECT_EQ(c.memberCount + c.overflow.size(), 16u);
}

TEST(ChatRecord, ARecordBeyondTheEndReadsAsAnEmptyChat) {
  ExchangeFixture f;
  // Record 1 is complete, record 2 has 100 of its 755 bytes and record 3 has none. Both give the
  // same result, and reading does not lengthen the file.
  f.dir.write("CHATS.CHT", std::string(755 + 100, ' '));  // generated for one chat
  EXPECT_EQ(readChat(f, 2), recordBeyondEnd);
  EXPECT_EQ(f.door.chat.memberCount, 0);
  EXPECT_EQ(f.door.chat.openFlag, 1);
  EXPECT_EQ(readChat(f, 3), recordBeyondEnd);
  EXPECT_EQ(f.bytes("CHATS.CHT").size(), 855u);
}

TEST(ChatRecord, MoreMembersThanTheTableHoldsGoToTheOverflowAndAreKept) {
  ExchangeFixture f;  // 24 lines: a table of 8
  // Set above ten, so that the table size is the limit being tested and not the configured number.
  f.door.config.maxChatters = 20;
  std::vector<Slot> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back({"User" + std::to_string(i), "", i, 50, i + 10});
  ten[9].line = 3;  // the own entry last in the record, beyond the table
  putRecord(f, 1, 1, 0, 0, "", "", ten);
  ASSERT_EQ(readChat(f, 1), 0);
  const ChatState& c = f.door.chat;
  EXPECT_EQ(c.memberLimit, 8);
  EXPECT_EQ(c.memberCount, 8);
  ASSERT_EQ(c.overflow.size(), 2u);
  // The own entry has to be in the table although it stood tenth, so another member goes to the
  // overflow in its place.
  EXPECT_EQ(c.members[7].firstName, "User10");  // the own entry is in the table, last
  EXPECT_EQ(recordMemberCount(c), 10);
  EXPECT_TRUE(chatIsFull(f.door));
  openChats(f.door, ExchangeShare::exclusive);
  // Writing has to put table and overflow together again; with the table alone, two callers would
  // vanish from the chat.
  ASSERT_EQ(writeChatRecord(f.door), 0);
  closeChats(f.door);
  ASSERT_EQ(readChat(f, 1), 0);
  EXPECT_EQ(recordMemberCount(c), 10);
}

}  // namespace
}  // namespace gabbler
