// Wake-up files: a change pokes only the doors it concerns, and a door sleeps only on the
// files of its own chat and channel (or of the chat list outside a chat).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/exchange/chat_settings.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/exchange/wake.hpp"
#include "door/session/idle.hpp"
#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

struct WakeFiles : ::testing::Test, test::AnnAndBob {
  std::string dir() const { return room.dir.path(); }
  static bool has(const std::vector<std::string>& pokes, const std::string& path) {
    return std::find(pokes.begin(), pokes.end(), path) != pokes.end();
  }
  std::string chat() const { return chatLetter(ann.door.exchange.currentChat); }
  std::string channelFile(const test::ChatMember& m) const {
    char name[16];
    std::snprintf(name, sizeof name, "CHAN%03d.WAK", m.door.exchange.ownChannel);
    return dir() + name;
  }
};

TEST_F(WakeFiles, InAChatTheDoorSleepsOnItsChatAndChannelOnly) {
  idle(bob.door);
  EXPECT_EQ(bob.idle.wakeFiles, (std::vector<std::string>{dir() + "CHAT" + chat() + ".WAK", channelFile(bob)}));
}

TEST_F(WakeFiles, OutsideAChatTheDoorSleepsOnTheChatList) {
  bob.door.exchange.ownChannel = 0;
  idle(bob.door);
  EXPECT_EQ(bob.idle.wakeFiles, std::vector<std::string>{dir() + "CHATS.WAK"});
}

TEST_F(WakeFiles, TypedTextWakesTheOwnChatOnly) {
  ann.idle.pokes.clear();
  ann.type("hi");
  flushTypedText(ann.door);
  EXPECT_EQ(ann.idle.pokes, std::vector<std::string>{dir() + "CHAT" + chat() + ".WAK"});
}

TEST_F(WakeFiles, AnEntryWakesTheChatAndTheChatListAfterTheRecordIsWritten) {
  // Ann and Bob entered in the fixture: each wrote the chat record.
  EXPECT_TRUE(has(bob.idle.pokes, dir() + "CHAT" + chat() + ".WAK"));
  EXPECT_TRUE(has(bob.idle.pokes, dir() + "CHATS.WAK"));
}

TEST_F(WakeFiles, AnEventWakesTheChannelsItIsWrittenTo) {
  ann.idle.pokes.clear();
  broadcastEvent(ann.door, event::subjectChanged);
  EXPECT_TRUE(has(ann.idle.pokes, channelFile(bob)));
  EXPECT_FALSE(has(ann.idle.pokes, channelFile(ann)));
}

TEST(WakeFileNames, ChatLettersAndThreeDigitChannels) {
  Door door;
  door.config.exchangeDir = "/x/";
  EXPECT_EQ(chatWakeFile(door, 1), "/x/CHATA.WAK");
  EXPECT_EQ(chatWakeFile(door, 20), "/x/CHATT.WAK");
  EXPECT_EQ(channelWakeFile(door, 7), "/x/CHAN007.WAK");
  EXPECT_EQ(channelWakeFile(door, 250), "/x/CHAN250.WAK");
  EXPECT_EQ(chatListWakeFile(door), "/x/CHATS.WAK");
}

}  // namespace
}  // namespace gabbler
