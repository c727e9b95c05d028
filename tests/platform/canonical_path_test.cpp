// Canonical paths: what a path really names once links, "." and ".." are followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix_files.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

TEST(CanonicalPath, FollowsLinksAndDotsAndGivesNothingForMissingPaths) {
  test::TempDir dir;
  platform::PosixFiles files;
  std::filesystem::create_directories(dir / "AREA");
  dir.write("AREA/A.ZIP", "a");
  dir.write("SECRET", "s");
  ASSERT_EQ(symlink((dir / "SECRET").c_str(), (dir / "AREA/LINK").c_str()), 0);
  // The temporary directory may itself be reached through a link, so the expected paths are built
  // on its canonical form instead of dir.path().
  const std::string real = files.canonicalPath(dir.path());
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(files.canonicalPath(dir / "AREA/A.ZIP"), real + "/AREA/A.ZIP");
  EXPECT_EQ(files.canonicalPath(dir / "AREA/../AREA/./A.ZIP"), real + "/AREA/A.ZIP");
  // The link lies inside AREA but its target does not, so a check that a file is within a
  // directory has to compare canonical paths.
  EXPECT_EQ(files.canonicalPath(dir / "AREA/LINK"), real + "/SECRET");
  EXPECT_EQ(files.canonicalPath(dir / "AREA/NONE"), "");
  EXPECT_EQ(files.canonicalPath(""), "");
}

}  // namespace
}  // namespace gabbler
