// A download in the chat, end to end: two real doors in a chat, one caller using the real
// gbterm over the line simulator at 38400 bit/s with line noise. Three files arrive
// byte-identical (one resumed from the partial copy of an earlier call), the other
// member's typing reaches the downloading caller's screen while the files are still
// coming, and at exit the door writes the download counters back into EXITINFO.BBS.
#include <gtest/gtest.h>

#include <random>

#include "common/bytes.hpp"
#include "tests/support/door_processes.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using test::TempDir;

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(g());
  return s;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Remote Access 1.x with downloads on: one area, no limits for level 100, SUE MILLER's
// EXITINFO.BBS in NODE2/ with downloads counted from earlier calls.
struct DownloadCall {
  TempDir home;
  std::string record;
  DownloadCall() {
    test::installChats(home, [](Configuration& c) {
      c.bbsType = 1;
      c.raVersion = 0;
      c.downloadAllowed = 1;
      c.sysopLevel = 1000;
    });
    home.write("GBFILES.CTL", home.path() + "AREA 0 Files ALL\r\n");
    home.write("NODE2/LIMITS.CTL", "100 120\r\n");
    record.assign(1000, '\0');
    auto* p = reinterpret_cast<uint8_t*>(record.data());
    putU16(p, 38400);
    p[241] = 10;
    record.replace(242, 10, "SUE MILLER");
    putU16(p + 373, 100);   // security level
    p[360] = 8;             // ANSI
    putU16(p + 379, 2);     // files downloaded
    putU16(p + 383, 100);   // Kb downloaded
    putU16(p + 385, 5);     // Kb today
    putU16(p + 387, 5);     // minutes used today
    putU16(p + 389, 24);    // screen lines
    putU16(p + 435, 60);    // minutes left
    home.write("NODE2/EXITINFO.BBS", record);
  }
  std::string doorCommand() const {
    // RA names the BBS's directory, where LIMITS.CTL lies.
    return "cd " + quoted(home.path()) + " && GABBLER=" + quoted(home.path()) +
           " RA=" + quoted(home / "NODE2/") + " exec " +
           quoted(test::buildPath("gabbler")) + " /P1 /R38400 /N2 /7" + quoted(home / "NODE2");
  }
  int word(const std::string& r, size_t at) const {
    return getU16(reinterpret_cast<const uint8_t*>(r.data()) + at);
  }
};

TEST(GbpDownloadProcess, ThreeFilesArriveWhileTheChatGoesOn) {
  DownloadCall call;
  const TempDir& home = call.home;
  const std::string a = randomBytes(20000, 1), b = randomBytes(30000, 2), c = randomBytes(9000, 3);
  home.write("AREA/A.BIN", a);
  home.write("AREA/B.BIN", b);
  home.write("AREA/C.BIN", c);
  home.write("DL/B.BIN", b.substr(0, 12000));  // left by an earlier call

  // The line: the door on one end, gbterm on the other.
  Caller line(24, 80);
  caller::StartOptions lo;
  lo.program = test::buildPath("gblinesim");
  lo.args = {"--rate", "38400", "--corrupt", "0.00003", "--seed", "14", "--exec-a", call.doorCommand()};
  lo.stderrPath = home / "linesim.err";
  ASSERT_TRUE(line.start(lo)) << line.error();
  ASSERT_TRUE(line.waitForRaw("B /dev/", test::processWaitMs));
  ASSERT_TRUE(line.waitForRaw("\n", test::processWaitMs, line.raw().find("B /dev/")));
  const size_t at = line.raw().find("B /dev/") + 2;
  const std::string endB = line.raw().substr(at, line.raw().find('\n', at) - at);

  Caller sue(24, 80);
  sue.screen().utf8 = true;
  caller::StartOptions so;
  so.program = test::buildPath("gbterm");
  so.args = {"--dir", home / "DL", "--log", home / "gbterm.log", "--line", endB};
  ASSERT_TRUE(sue.start(so)) << sue.error();
  ASSERT_TRUE(test::eventually([&] {
    sue.pump(0);
    return home.read("gbterm.log").find("GBP session established") != std::string::npos;
  }));
  ASSERT_TRUE(test::createChat(sue, home, 'A', "Files"));

  auto bob = test::dial(home, 3, "Bob", "Jones");
  ASSERT_TRUE(bob);
  ASSERT_TRUE(test::joinChat(*bob, home, 'A', 2));
  const test::Callers both = {&sue, bob.get(), &line};
  ASSERT_TRUE(test::waitAll(both, [&] { return sue.screen().contains("BOB JONES"); }))
      << sue.screen().dump();

  sue.send("\x1b");
  ASSERT_TRUE(test::waitAll(both, [&] { return sue.screen().contains("[D]ownload"); }))
      << sue.screen().dump() << home.read("GB2.LOG");
  sue.send("D");
  ASSERT_TRUE(test::waitAll(both, [&] { return sue.screen().contains("File(s) to download : "); }))
      << sue.screen().dump();
  sue.send("A.BIN B.BIN C.BIN\r");
  ASSERT_TRUE(test::waitAll(both, [&] {
    return home.read("gbterm.log").find("Receiving A.BIN") != std::string::npos;
  })) << home.read("gbterm.log");

  // Bob types while the files are on their way; his words reach Sue's screen before the
  // last file is through.
  ASSERT_TRUE(test::typeAll(both, *bob, "hello while you download", 20));
  ASSERT_TRUE(test::waitAll(both, [&] { return sue.screen().contains("hello while you download"); }))
      << sue.screen().dump();
  EXPECT_LT(countOf(home.read("gbterm.log"), "Received "), 3) << home.read("gbterm.log");

  ASSERT_TRUE(test::waitAll(both, [&] { return countOf(home.read("gbterm.log"), "Received ") == 3; }))
      << home.read("gbterm.log");
  const std::string log = home.read("gbterm.log");
  EXPECT_NE(log.find("Resuming B.BIN at 12000"), std::string::npos) << log;
  EXPECT_EQ(home.read("DL/A.BIN"), a);
  EXPECT_EQ(home.read("DL/B.BIN"), b);
  EXPECT_EQ(home.read("DL/C.BIN"), c);

  // Sue leaves the chat and the door: the GBP session ends properly, the counters are
  // written back (Kb: 20 + 18 for the resumed rest + 9).
  ASSERT_TRUE(test::waitAll(both, [&] { return sue.screen().contains("Transfer finished"); }))
      << sue.screen().dump();
  sue.send("\x1bL");
  ASSERT_TRUE(test::eventually([&] {
    test::pumpAll(both, 0);
    return test::membersIn(home, 1) == 1;
  }));
  ASSERT_TRUE(test::waitAll(both, [&] { return sue.screen().contains(test::chatMenuPromptEnd); }))
      << sue.screen().dump();
  sue.send("\x1b");
  EXPECT_EQ(line.waitExit(test::processWaitMs), 0);
  EXPECT_EQ(sue.waitExit(test::processWaitMs), 0);
  const std::string after = home.read("NODE2/EXITINFO.BBS");
  ASSERT_EQ(after.size(), call.record.size());
  EXPECT_EQ(call.word(after, 379), 2 + 3);
  EXPECT_EQ(call.word(after, 383), 100 + 47);
  EXPECT_EQ(call.word(after, 385), 5 + 47);
  EXPECT_NE(home.read("GB2.LOG").find("Download [GBP] " + home.path() + "AREA/C.BIN"),
            std::string::npos)
      << home.read("GB2.LOG");
  bob->type("\x1bL");
  ASSERT_TRUE(test::shows(*bob, test::chatMenuPromptEnd));
  bob->type("\x1b");
  EXPECT_EQ(bob->waitExit(test::processWaitMs), 0);
}

}  // namespace
}  // namespace gabbler
