// How long the exchange operations take on real files: a look at one chat record, a
// channel claim and release, a whole enter/leave cycle, and a broadcast to 15 members
// (the figure includes emptying their records again, shown on its own above it).
#include "bench/measure.hpp"
#include "door/chat/chat_entry.hpp"
#include "door/exchange/channels.hpp"
#include "door/exchange/chat_rules.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/notify_records.hpp"
#include "tests/support/exchange_fixture.hpp"

using namespace gabbler;
using bench::measure;

int main() {
  test::ExchangeFixture f(20, 250);
  f.door.session.userScreenLines = 50;

  measure("read one chat record (shared open)", 2000, [&] { readChatShortly(f.door, 7); });
  measure("claim and release a channel", 2000, [&] {
    releaseChannel(f.door, claimChannel(f.door));
  });
  f.door.session.fixedSubject[0] = "Bench";  // no subject question
  measure("enter and leave an empty chat", 500, [&] {
    f.door.exchange.currentChat = 1;
    enterChat(f.door);
    departChat(f.door);
  });

  // Fifteen members with empty NotifyRecords, then the caller.
  std::vector<std::string> slots;
  for (int c = 1; c <= 15; ++c) slots.push_back(test::memberSlot("M", "", c, 50, 100 + c));
  f.putChat(2, test::chatHeader(1, 0, 0, "", ""), slots);
  std::string channels(250, '\0');
  for (int c = 0; c < 15; ++c) channels[size_t(c)] = char(100 + c);
  f.dir.write("CHANNELS.CHT", channels);
  for (int c = 1; c <= 15; ++c) f.others.hold(c);
  f.door.exchange.currentChat = 2;
  enterChat(f.door);
  auto emptyTheirRecords = [&] {
    for (int c = 1; c <= 15; ++c) writeNotify(f.door, c, NotifyRecord{0, 0});
  };
  measure("(emptying 15 NotifyRecords)", 500, emptyTheirRecords);
  measure("broadcast an event to 15 members", 500, [&] {
    emptyTheirRecords();
    broadcastEvent(f.door, event::arrived);
  });
  departChat(f.door);
  return 0;
}
