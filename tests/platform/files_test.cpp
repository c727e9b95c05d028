// Sharing modes and byte-range locks between real processes on real files.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/file_peek.hpp"
#include "platform/posix_files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

using namespace platform;
using test::HeldChild;
using test::runInChild;
using test::TempDir;

// One row of the sharing table: how a first process holds the file open, how a second one then
// tries to open it, and whether the second gets in.
struct ShareCase {
  const char* name;
  Access heldAccess;
  Share heldShare;
  Access tryAccess;
  Share tryShare;
  bool allowed;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

class SharingModes : public ::testing::TestWithParam<ShareCase> {};

TEST_P(SharingModes, SecondProcessSeesDosRule) {
  const ShareCase& c = GetParam();
  TempDir dir;
  dir.write("X.CHT", "0123456789");
  const std::string path = dir / "X.CHT";
  // The first open has to stay in force in another process during the try. If ready() were not
  // checked, the second open could come first and succeed.
  HeldChild holder([&] {
    PosixFiles files;
    Handle h;
    return files.open(path, c.heldAccess, c.heldShare, openExisting, h);
  });
  ASSERT_TRUE(holder.ready());
  int code = runInChild([&] {
    PosixFiles files;
    Handle h;
    int err = files.open(path, c.tryAccess, c.tryShare, openExisting, h);
    // The child can hand back just a small exit status, so the result is folded into 0 for opened,
    // 32 for a sharing violation and 1 for another error. A refusal for the wrong reason therefore
    // fails the case too.
    return err == 0 ? 0 : (err == dosError::sharingViolation ? 32 : 1);
  });
  EXPECT_EQ(code, c.allowed ? 0 : 32) << c.name;
}

// The rule works in both directions: the holder's share mode must admit the new access, and the
// new share mode must admit the access already held. In "deny write refused while a writer is
// open" the holder denies nothing, yet the newcomer is refused because of its own denyWrite.
INSTANTIATE_TEST_SUITE_P(
    Table, SharingModes,
    ::testing::Values(
        ShareCase{"shared readers", Access::read, Share::denyNone, Access::read, Share::denyNone, true},
        ShareCase{"shared read/write", Access::readWrite, Share::denyNone, Access::readWrite,
                  Share::denyNone, true},
        ShareCase{"exclusive blocks reader", Access::readWrite, Share::denyAll, Access::read,
                  Share::denyNone, false},
        ShareCase{"exclusive wanted while shared open", Access::readWrite, Share::denyNone,
                  Access::readWrite, Share::denyAll, false},
        ShareCase{"exclusive read wanted while reader open", Access::read, Share::denyNone,
                  Access::read, Share::denyAll, false},
        ShareCase{"deny write lets readers in", Access::read, Share::denyWrite, Access::read,
                  Share::denyNone, true},
        ShareCase{"deny write keeps writers out", Access::read, Share::denyWrite, Access::write,
                  Share::denyNone, false},
        ShareCase{"deny write refused while a writer is open", Access::write, Share::denyNone,
                  Access::read, Share::denyWrite, false},
        ShareCase{"deny read lets writers in", Access::write, Share::denyRead, Access::write,
                  Share::denyNone, true},
        ShareCase{"compatibility is deny-all to others", Access::write, Share::compatibility,
                  Access::read, Share::denyNone, false},
        ShareCase{"compatibility waits for others", Access::read, Share::denyNone, Access::write,
                  Share::compatibility, false}),
    [](const auto& info) {
      // GoogleTest takes letters, digits and underscores in these names, so "shared read/write"
      // becomes "shared_read_write". Two cases must not become equal by this, as the names have to
      // be unique.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Both opens belong to one process. Classic POSIX record locks do not conflict within a process,
// so they could not give this result by themselves.
TEST(Files, SameProcessOpensFollowTheSameRules) {
  TempDir dir;
  dir.write("A", "x");
  PosixFiles files;
  Handle a, b;
  ASSERT_EQ(files.open(dir / "A", Access::readWrite, Share::denyAll, openExisting, a), 0);
  EXPECT_EQ(files.open(dir / "A", Access::read, Share::denyNone, openExisting, b),
            dosError::sharingViolation);
  files.close(a);
  EXPECT_EQ(files.open(dir / "A", Access::read, Share::denyNone, openExisting, b), 0);
  files.close(b);
}

TEST(Files, ExclusiveOpenSucceedsAfterHolderIsKilled) {
  TempDir dir;
  dir.write("N.CHT", "ab");
  const std::string path = dir / "N.CHT";
  HeldChild holder([&] {
    PosixFiles files;
    Handle h;
    return files.open(path, Access::readWrite, Share::denyNone, openExisting, h);
  });
  ASSERT_TRUE(holder.ready());
  PosixFiles files;
  Handle h;
  EXPECT_EQ(files.open(path, Access::read, Share::denyAll, openExisting, h),
            dosError::sharingViolation);
  // The child gets no chance to close its handle here, so its claim on the file has to end with
  // the process. Otherwise a crashed node would keep others out of the file.
  holder.kill();
  ASSERT_EQ(files.open(path, Access::read, Share::denyAll, openExisting, h), 0);
  files.close(h);
}

TEST(Files, ByteLockBlocksOtherProcessReadsAndWritesOfThatRangeOnly) {
  TempDir dir;
  // 504 bytes are two records of 252, which puts the first byte of record 2 at offset 252.
  dir.write("T.CHT", std::string(504, ' '));
  const std::string path = dir / "T.CHT";
  HeldChild holder([&] {
    PosixFiles files;
    Handle h;
    if (files.open(path, Access::readWrite, Share::denyNone, openExisting, h)) return 1;
    return files.lock(h, 252, 1);  // byte 0 of record 2
  });
  ASSERT_TRUE(holder.ready());
  PosixFiles files;
  Handle h;
  ASSERT_EQ(files.open(path, Access::readWrite, Share::denyNone, openExisting, h), 0);
  char buf[2];
  size_t got = 0;
  EXPECT_EQ(files.read(h, 252, buf, 2, got), dosError::lockViolation);
  // The write covers bytes 251 and 252; one locked byte in the range is enough to refuse it.
  EXPECT_EQ(files.write(h, 251, "ab", 2), dosError::lockViolation);
  EXPECT_EQ(files.lock(h, 252, 1), dosError::lockViolation);
  EXPECT_EQ(files.read(h, 0, buf, 2, got), 0);
  EXPECT_EQ(got, 2u);
  // Bytes 253 and 254 directly follow the locked one and stay free for both reading and locking,
  // so the lock is exactly one byte long.
  EXPECT_EQ(files.read(h, 253, buf, 2, got), 0);
  EXPECT_EQ(files.lock(h, 253, 1), 0);
  holder.kill();
  EXPECT_EQ(files.read(h, 252, buf, 2, got), 0) << "a killed process leaves no lock behind";
  EXPECT_EQ(files.lock(h, 252, 1), 0);
  files.close(h);
}

TEST(Files, APeekReadsWhatAnotherProcessHoldsLockedWhereAReadFails) {
  TempDir dir;
  // "xy" stands at offsets 252 and 253 of a 504-byte file, so the locked byte is the "x".
  dir.write("T.CHT", std::string(252, ' ') + "xy" + std::string(250, ' '));
  const std::string path = dir / "T.CHT";
  HeldChild holder([&] {
    PosixFiles files;
    Handle h;
    if (files.open(path, Access::readWrite, Share::denyNone, openExisting, h)) return 1;
    return files.lock(h, 252, 1);
  });
  ASSERT_TRUE(holder.ready());
  PosixFiles files;
  Handle h;
  ASSERT_EQ(files.open(path, Access::readWrite, Share::denyNone, openExisting, h), 0);
  char buf[2] = {};
  size_t got = 0;
  EXPECT_EQ(files.read(h, 252, buf, 2, got), dosError::lockViolation);
  EXPECT_EQ(peekFile(files, h, 252, buf, 2, got), 0);
  EXPECT_EQ(std::string(buf, got), "xy");
  // Offset 503 is the last byte. Two are asked for and one exists, which is a short count and not
  // an error, so a caller has to look at got.
  EXPECT_EQ(peekFile(files, h, 503, buf, 2, got), 0);
  EXPECT_EQ(got, 1u) << "the end of the file";
  files.close(h);
  EXPECT_NE(peekFile(files, h, 252, buf, 2, got), 0) << "a closed handle";
}

TEST(Files, OwnerReadsThroughItsOwnLock) {
  TempDir dir;
  dir.write("T", "abcd");
  PosixFiles files;
  Handle h;
  ASSERT_EQ(files.open(dir / "T", Access::readWrite, Share::denyNone, openExisting, h), 0);
  ASSERT_EQ(files.lock(h, 0, 1), 0);
  char buf[4];
  size_t got;
  // The range read includes the locked byte 0: a lock holds off other processes, not the handle
  // that set it.
  EXPECT_EQ(files.read(h, 0, buf, 4, got), 0);
  EXPECT_EQ(files.write(h, 0, "z", 1), 0);
  EXPECT_EQ(files.unlock(h, 0, 1), 0);
  files.close(h);
  EXPECT_EQ(dir.read("T"), "zbcd");
}

TEST(Files, ClosingOneOpenKeepsAnotherOpensLocks) {
  TempDir dir;
  dir.write("L", "abcd");
  const std::string path = dir / "L";
  PosixFiles files;
  Handle a, b;
  ASSERT_EQ(files.open(path, Access::readWrite, Share::denyNone, openExisting, a), 0);
  ASSERT_EQ(files.lock(a, 1, 1), 0);
  ASSERT_EQ(files.open(path, Access::read, Share::denyNone, openExisting, b), 0);
  // POSIX drops a process's classic record locks on a file when it closes any descriptor of that
  // file. Closing b must not cost a its lock in this way.
  files.close(b);
  // The lock is tried from a second process, since the owner would not be stopped by it. The child
  // gives 0 if the byte is still locked, 1 if its open failed and 2 if the lock was lost.
  int code = runInChild([&] {
    PosixFiles other;
    Handle h;
    if (other.open(path, Access::readWrite, Share::denyNone, openExisting, h)) return 1;
    return other.lock(h, 1, 1) == dosError::lockViolation ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  files.close(a);
}

TEST(Files, TruncateWaitsForTheSharingCheck) {
  TempDir dir;
  dir.write("C", "keep me");
  const std::string path = dir / "C";
  HeldChild holder([&] {
    PosixFiles files;
    Handle h;
    return files.open(path, Access::read, Share::denyNone, openExisting, h);
  });
  ASSERT_TRUE(holder.ready());
  PosixFiles files;
  Handle h;
  // The file may be emptied only after the sharing check has passed. Truncating as part of the
  // system's open call would destroy the text before the refusal was known.
  EXPECT_EQ(files.open(path, Access::write, Share::denyAll, truncateFile, h),
            dosError::sharingViolation);
  EXPECT_EQ(dir.read("C"), "keep me");
}

TEST(Files, OpenErrorsAreDosNumbers) {
  TempDir dir;
  PosixFiles files;
  Handle h;
  EXPECT_EQ(files.open(dir / "missing", Access::read, Share::denyNone, openExisting, h),
            dosError::fileNotFound);
  // A missing directory on the way has its own error number, distinct from a missing file in a
  // directory that exists.
  EXPECT_EQ(files.open(dir / "nodir/x", Access::read, Share::denyNone, openExisting, h),
            dosError::pathNotFound);
  EXPECT_EQ(files.open(dir.path(), Access::read, Share::denyNone, openExisting, h),
            dosError::accessDenied);
}

TEST(Files, AppendGoesToTheEnd) {
  TempDir dir;
  PosixFiles files;
  for (const char* text : {"one\r\n", "two\r\n"}) {
    Handle h;
    ASSERT_EQ(files.open(dir / "LOG", Access::write, Share::denyNone, createFile | appendOnly, h), 0);
    // Both rounds pass offset 0, yet the second text lands behind the first: with appendOnly the
    // offset does not decide the place. Each text is 5 bytes, three letters and CR LF.
    ASSERT_EQ(files.write(h, 0, text, 5), 0);
    files.close(h);
  }
  EXPECT_EQ(dir.read("LOG"), "one\r\ntwo\r\n");
}

TEST(Files, CreateNewNeverTakesAnExistingName) {
  TempDir dir;
  PosixFiles files;
  Handle h;
  ASSERT_EQ(files.open(dir / "NODE2.RA", Access::write, Share::denyAll, createNew, h), 0);
  ASSERT_EQ(files.write(h, 0, "first", 5), 0);
  files.close(h);
  EXPECT_EQ(files.open(dir / "NODE2.RA", Access::write, Share::denyAll, createNew, h), dosError::fileExists);
  // A failed open leaves noHandle in the caller's variable, so the result cannot be taken for an
  // open file.
  EXPECT_EQ(h, noHandle);
  EXPECT_EQ(dir.read("NODE2.RA"), "first");
}

TEST(Files, ResolveFindsOtherCase) {
  TempDir dir;
  dir.write("door.sys", "x");
  PosixFiles files;
  EXPECT_EQ(files.resolve(dir / "DOOR.SYS"), dir / "door.sys");
  EXPECT_EQ(files.resolve(dir / "door.sys"), dir / "door.sys");
  // A name that exists in no spelling comes back as it was given, so a result from resolve does
  // not prove that the file exists.
  EXPECT_EQ(files.resolve(dir / "NONE.SYS"), dir / "NONE.SYS");
}

TEST(Files, WildcardSearch) {
  TempDir dir;
  for (const char* n : {"RAXIT3.001", "raxit3.abc", "RAXIT30.001", "README", ".hidden", "a.zip"})
    dir.write(n, "x");
  PosixFiles files;
  // Case is ignored, but the part before the dot has to match in full, which leaves RAXIT30.001
  // out. The results carry the directory as well as the name.
  EXPECT_EQ(files.find(dir / "RAXIT3.*"),
            (std::vector<std::string>{dir / "RAXIT3.001", dir / "raxit3.abc"}));
  EXPECT_EQ(files.find(dir / "*.ZIP"), (std::vector<std::string>{dir / "a.zip"}));
  // Six files were written; the one with a leading dot is not found, which leaves five.
  EXPECT_EQ(files.find(dir / "*.*").size(), 5u) << "*.* also matches names without a dot";
  EXPECT_TRUE(dosWildcardMatch("RAXIT?.*", "RAXIT3.X"));
  // A "?" at the end of the base name also matches no character, so "RAXIT3?" takes in RAXIT3.
  EXPECT_TRUE(dosWildcardMatch("RAXIT3?.*", "RAXIT3.X"));
  EXPECT_FALSE(dosWildcardMatch("RAXIT3.*", "RAXIT31.X"));
}

TEST(Files, FreeSpaceAndLocksWork) {
  TempDir dir;
  PosixFiles files;
  EXPECT_GT(files.freeSpace(dir.path()), 0);
  // A failure gives -1, so it can be told from a full disk with 0 bytes free.
  EXPECT_EQ(files.freeSpace(dir / "absent/"), -1);
  EXPECT_TRUE(files.locksWork(dir.path()));
}

TEST(Files, SplitLinesAcceptsCrLfAndLf) {
  EXPECT_EQ(splitLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  // A line end closes its line and does not start another, so two of them give two lines, the
  // second empty, and not three.
  EXPECT_EQ(splitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
}

}  // namespace
}  // namespace gabbler
