// The idle step's background steps: they run from every idle step, but never inside one
// of themselves.
#include <gtest/gtest.h>

#include <string>

#include "door/session/idle.hpp"
#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

struct IdleSteps : ::testing::Test, test::AnnAndBob {
  int annLength() {
    const std::string all = room.dir.read("CHATSTXT.CHT");
    return uint8_t(all[size_t(ann.door.exchange.ownChannel - 1) * 252 + 1]);
  }
};

TEST_F(IdleSteps, TheIdleStepWritesTypedTextNotYetWritten) {
  ann.door.config.quickTypeBuffer = 15;
  ann.type("hi");
  EXPECT_EQ(annLength(), 0);
  idle(ann.door);
  EXPECT_EQ(annLength(), 2);
}

TEST_F(IdleSteps, AnIdleStepInsideABackgroundStepOnlySleeps) {
  ann.door.config.quickTypeBuffer = 15;
  ann.type("hi");
  ann.door.background.running = true;  // as while a step waits for a locked record
  idle(ann.door);
  EXPECT_EQ(annLength(), 0);
  ann.door.background.running = false;
  idle(ann.door);
  EXPECT_EQ(annLength(), 2);
}

}  // namespace
}  // namespace gabbler
