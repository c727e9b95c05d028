// The POSIX wait on wake-up files: a poke wakes the doors watching that file and nobody
// else, the file is created on first use, and without it the directory is watched.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/idle.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

struct PosixWake : ::testing::Test {
  void SetUp() override {
    // Every user has only so many inotify instances; other programs of the same user may
    // hold them all, and then there is nothing to wake (the door polls at its tick).
    const int probe = inotify_init1(IN_CLOEXEC);
    if (probe < 0) GTEST_SKIP() << "no inotify instance left for this user";
    close(probe);
  }
  test::TempDir dir;
  std::string chatA = dir / "CHATA.WAK";
  std::string chatB = dir / "CHATB.WAK";
  std::string channel = dir / "CHAN001.WAK";
  platform::WakeSources inChatA() const {
    platform::WakeSources s;
    s.directory = dir.path();
    s.files = {chatA, channel};
    return s;
  }
};

TEST_F(PosixWake, APokeOfTheOwnChatOrChannelWakesAnotherChatsDoesNot) {
  platform::PosixIdle watcher;
  platform::PosixIdle writer;
  const platform::WakeSources sources = inChatA();
  watcher.waitFor(0, sources);  // sets up the watches
  ASSERT_TRUE(watcher.watchesFiles());
  EXPECT_FALSE(watcher.watchesDirectory());

  struct Case {
    const char* name;
    std::string poked;
    bool wakes;
  } cases[] = {
      {"own chat", chatA, true},
      {"own channel", channel, true},
      {"another chat", chatB, false},
      {"the chat list", dir / "CHATS.WAK", false},
  };
  for (const Case& c : cases) {
    writer.poke(c.poked);
    EXPECT_EQ(watcher.waitFor(55, sources), c.wakes) << c.name;
    EXPECT_FALSE(watcher.waitFor(0, sources)) << c.name << ": a poke wakes once";
  }
}

TEST_F(PosixWake, ChangesOfTheExchangeFilesThemselvesWakeNobodyWatchingWakeFiles) {
  platform::PosixIdle watcher;
  const platform::WakeSources sources = inChatA();
  watcher.waitFor(0, sources);
  dir.write("CHATSTXT.CHT", "text of another chat");
  EXPECT_FALSE(watcher.waitFor(55, sources));
}

TEST_F(PosixWake, AMissingWakeFileIsCreatedWithTheDirectorysReadWriteBits) {
  ASSERT_EQ(chmod(dir.path().c_str(), 02775), 0);
  const mode_t old = umask(022);
  platform::PosixIdle writer;
  writer.poke(chatB);
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(chatB.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(st.st_size, 1);
  // Pokes rewrite the same byte: the file never grows.
  for (int i = 0; i < 5; ++i) writer.poke(chatB);
  ASSERT_EQ(stat(chatB.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 1);
}

TEST_F(PosixWake, AWakeFileDeletedWhileWatchedIsWatchedAgain) {
  platform::PosixIdle watcher;
  platform::PosixIdle writer;
  const platform::WakeSources sources = inChatA();
  watcher.waitFor(0, sources);
  writer.poke(chatA);
  ASSERT_EQ(unlink(chatA.c_str()), 0);
  watcher.waitFor(0, sources);  // takes the poke and the deletion
  watcher.waitFor(0, sources);  // watches the file created anew
  writer.poke(chatA);           // the writer's old file is gone: it opens the new one
  EXPECT_TRUE(watcher.waitFor(55, sources));
}

// Entering or leaving a chat changes the files watched: the watches given up must not
// count as changes, or every wait after the change would end at once.
TEST_F(PosixWake, ChangingTheWatchedFilesLeavesTheNextWaitsQuiet) {
  platform::PosixIdle watcher;
  platform::WakeSources menu;
  menu.directory = dir.path();
  const std::string list = dir / "CHATS.WAK";
  menu.files = {list, {}};
  watcher.waitFor(0, menu);
  for (int i = 0; i < 3; ++i) {
    watcher.waitFor(0, inChatA());  // into the chat
    watcher.waitFor(0, inChatA());  // takes what the change left
    EXPECT_FALSE(watcher.waitFor(55, inChatA())) << i;
    EXPECT_FALSE(watcher.waitFor(55, inChatA())) << i;
    watcher.waitFor(0, menu);  // back to the menu
    watcher.waitFor(0, menu);
    EXPECT_FALSE(watcher.waitFor(55, menu)) << i;
    EXPECT_FALSE(watcher.waitFor(55, menu)) << i;
  }
}

TEST_F(PosixWake, WakeFilesThatCannotBeMadeFallBackToTheDirectory) {
  platform::PosixIdle watcher;
  platform::WakeSources sources;
  sources.directory = dir.path();
  const std::string nowhere = dir / "missing/CHATA.WAK";
  sources.files = {nowhere, {}};
  watcher.waitFor(0, sources);
  EXPECT_FALSE(watcher.watchesFiles());
  EXPECT_TRUE(watcher.watchesDirectory());
  dir.write("CHATSTXT.CHT", "x");
  EXPECT_TRUE(watcher.waitFor(55, sources));
}

TEST_F(PosixWake, APokeThatCannotReachItsFileIsHarmless) {
  platform::PosixIdle writer;
  writer.poke(dir / "missing/CHATA.WAK");
  writer.poke("");
  EXPECT_FALSE(dir.exists("missing"));
}

// A door that got no inotify instance looks at the change times of its wake-up files at
// every wait: a poke made while it slept is seen at the next wait, not seconds later.
struct PosixWakeWithoutInotify : ::testing::Test {
  test::TempDir dir;
  std::string chatA = dir / "CHATA.WAK";
  std::string chatB = dir / "CHATB.WAK";
  std::string channel = dir / "CHAN001.WAK";
  std::string list = dir / "CHATS.WAK";
  void SetUp() override {
    // Old change times, so that a poke moves them whatever the file system's time step.
    for (const char* name : {"CHATA.WAK", "CHATB.WAK", "CHAN001.WAK", "CHATS.WAK"}) {
      dir.write(name, std::string(1, '\0'));
      const struct timespec old[2] = {{1, 0}, {1, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), old, 0), 0);
    }
  }
  platform::WakeSources inChatA() const {
    platform::WakeSources s;
    s.directory = dir.path();
    s.files = {chatA, channel};
    return s;
  }
};

TEST_F(PosixWakeWithoutInotify, APokeOfTheOwnFilesEndsTheNextWaitOnce) {
  platform::PosixIdle watcher(false);
  platform::PosixIdle writer;
  ASSERT_FALSE(watcher.hasChangeWatch());
  const platform::WakeSources sources = inChatA();
  EXPECT_FALSE(watcher.waitFor(0, sources));  // the first look only takes the times
  struct Case {
    const char* name;
    std::string poked;
    bool wakes;
  } cases[] = {
      {"own chat", chatA, true},
      {"another chat", chatB, false},
      {"own channel", channel, true},
      {"the chat list", list, false},
  };
  for (const Case& c : cases) {
    writer.poke(c.poked);
    EXPECT_EQ(watcher.waitFor(0, sources), c.wakes) << c.name;
    EXPECT_FALSE(watcher.waitFor(0, sources)) << c.name << ": a poke wakes once";
  }
}

TEST_F(PosixWakeWithoutInotify, NewWatchedFilesAreNoChangeButLaterPokesAre) {
  platform::PosixIdle watcher(false);
  platform::PosixIdle writer;
  platform::WakeSources menu;
  menu.directory = dir.path();
  menu.files = {list, {}};
  EXPECT_FALSE(watcher.waitFor(0, menu));
  writer.poke(chatA);                             // before the door enters chat A
  EXPECT_FALSE(watcher.waitFor(0, inChatA()));    // entering: the times are taken
  EXPECT_FALSE(watcher.waitFor(0, inChatA()));
  writer.poke(list);
  EXPECT_FALSE(watcher.waitFor(0, inChatA()));    // no longer its file
  EXPECT_FALSE(watcher.waitFor(0, menu));         // back at the menu: taken anew
  ASSERT_EQ(unlink(list.c_str()), 0);
  watcher.waitFor(0, menu);                       // a deletion may count as a change, once
  EXPECT_FALSE(watcher.waitFor(0, menu));
  writer.poke(list);                              // made anew
  EXPECT_TRUE(watcher.waitFor(0, menu));
}

TEST(ChangeWatchTrouble, NamesTheCauseAndTheSettingToRaise) {
  const std::string used = platform::changeWatchTrouble(EMFILE);
  EXPECT_NE(used.find("No inotify instance (Too many open files)"), std::string::npos) << used;
  EXPECT_NE(used.find("fs.inotify.max_user_instances"), std::string::npos) << used;
  EXPECT_EQ(platform::PosixIdle(false).wakeTrouble(), platform::changeWatchTrouble(0));
}

}  // namespace
}  // namespace gabbler
