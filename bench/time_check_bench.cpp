// What the periodic check costs: with and without the scan of a semaphore directory that
// holds 500 files of other lines (Remote Access), and the reading of a received one-liner.
#include <filesystem>
#include <string>

#include "bench/measure.hpp"
#include "door/exchange/one_liners.hpp"
#include "door/session/time_check.hpp"
#include "tests/support/chat_room.hpp"
#include "tests/support/exchange_fixture.hpp"

using namespace gabbler;
using bench::measure;

int main() {
  test::ExchangeFixture f;
  Door& door = f.door;
  door.config.bbsType = 1;
  door.config.semaphoreDir = f.dir / "SEM/";
  std::filesystem::create_directories(f.dir / "SEM");
  for (int line = 10; line < 510; ++line) f.dir.write("SEM/NODE" + std::to_string(line) + ".RA", "x");
  door.session.timeLeft = 1000000;
  door.settings.inactivityTimeout = 0;

  measure("time check without a semaphore scan", 20000, [&] {
    door.session.lastScanTick = f.clock.ticks();
    checkTimeAndSemaphores(door);
  });
  measure("time check with a scan of 500 semaphore files", 2000, [&] {
    door.session.lastScanTick = f.clock.ticks() - 200;
    checkTimeAndSemaphores(door);
  });

  test::AnnAndBob two;
  test::ChatMember& bob = two.bob;
  std::string notify = two.room.dir.read("NOTIFY.CHT");
  const size_t own = size_t(bob.door.exchange.ownChannel - 1) * 2;
  measure("receive a one-liner (PRIVATE.CHT read, record emptied)", 2000, [&] {
    notify[own] = 4;
    notify[own + 1] = char(two.ann.door.exchange.ownChannel);
    two.room.dir.write("NOTIFY.CHT", notify);
    receiveOneLiner(bob.door);
  });
  return 0;
}
