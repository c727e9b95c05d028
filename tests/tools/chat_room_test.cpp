// The in-process chat room of the tests and the exchange fuzz target: thousands of rooms
// are made one after the other, so a room must leave no file open behind it.
#include <gtest/gtest.h>

#include <dirent.h>

#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

int openDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

TEST(ChatRoom, ARoomLeavesNoFileOpen) {
  { test::AnnAndBob warmUp; }
  const int before = openDescriptors();
  for (int i = 0; i < 20; ++i) {
    test::AnnAndBob pair;
    ASSERT_NE(pair.ann.door.exchange.ownChannel, 0);
    ASSERT_NE(pair.bob.door.exchange.ownChannel, 0);
  }
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace gabbler
