// The BBS's user-online files: the three record layouts decoded from bytes written here,
// every validity rule, the status texts, and the files around them (SBBSBUSY, USERDOES,
// names in any case, short and damaged files).
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "door/session/user_online.hpp"
#include "tests/support/door_fixture.hpp"

namespace gabbler {
namespace {

using L = UserOnLineLayout;

// Length byte first, then the letters: "Annie" at 36 puts 5 into byte 36 and the name into 37 to
// 41. The field must lie inside the record, or the string grows and no longer has the size of its
// layout.
void putText(std::string& r, size_t offset, const std::string& text) {
  r[offset] = char(text.size());
  r.replace(offset + 1, text.size(), text);
}

// A valid record of each layout: "Ann Smith" (handle "Annie") on line 2, browsing.
std::string record(L layout, int line = 2) {
  // All zero to begin with, so the status is 0, which reads as "Browsing through menus", and the
  // do-not-disturb and hidden bits are clear.
  std::string r(size_t(userOnLineRecordSize(layout)), '\0');
  putText(r, 0, "Ann Smith");
  // Only the other two layouts get a handle and a line number; here the line follows from the
  // record's place in the file.
  if (layout == L::superBbs) {
    r[40] = 5;  // city length
  } else {
    putText(r, 36, "Annie");
    r[72] = char(line);
    r[75] = 5;
  }
  return r;
}

struct DecodeCase {
  const char* name;
  L layout;
  // Applied to a valid record just before decoding, so a case names only the bytes it is about;
  // nullptr leaves the record as it is.
  std::function<void(std::string&)> change;
  bool handles;
  bool present;
  std::string user;
  std::string action;
  bool dnd;
  bool hidden;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// The bounds come in pairs: 35 letters of name pass and 36 do not, a city of 25 passes and 26 does
// not. A length of 255 must be read as unsigned, not as -1. A handle that is too long spoils the
// record even when handles are off. The status lies in byte 102, 101 or 37, depending on the
// layout, and only remoteAccess2 has a text of its own, used at status 255 and cut at 10 letters.
// 0xF6 sets every bit but 1 and 8, the two that count.
const DecodeCase decodeCases[] = {
    {"Ra1Valid", L::remoteAccess1, nullptr, false, true, "Ann Smith", "Browsing through menus", false, false},
    {"Ra2Valid", L::remoteAccess2, nullptr, false, true, "Ann Smith", "Browsing through menus", false, false},
    {"SbbsValid", L::superBbs, nullptr, false, true, "Ann Smith", "Browsing through menus", false, false},
    {"Ra1Handle", L::remoteAccess1, nullptr, true, true, "Annie", "Browsing through menus", false, false},
    {"Ra2Handle", L::remoteAccess2, nullptr, true, true, "Annie", "Browsing through menus", false, false},
    {"SbbsHasNoHandles", L::superBbs, nullptr, true, true, "Ann Smith", "Browsing through menus", false, false},
    {"EmptyName", L::remoteAccess2, [](std::string& r) { r[0] = 0; }, false, false, "", "", false, false},
    {"NameOf35", L::remoteAccess1, [](std::string& r) { putText(r, 0, std::string(35, 'N')); }, false, true,
     std::string(35, 'N'), "Browsing through menus", false, false},
    {"NameOf36", L::remoteAccess1, [](std::string& r) { r[0] = 36; }, false, false, "", "", false, false},
    {"NameLength255", L::superBbs, [](std::string& r) { r[0] = char(255); }, false, false, "", "", false, false},
    {"HandleOf36", L::remoteAccess2, [](std::string& r) { r[36] = 36; }, false, false, "", "", false, false},
    {"HandleLength255", L::remoteAccess1, [](std::string& r) { r[36] = char(255); }, false, false, "", "", false, false},
    {"CityOf25", L::remoteAccess2, [](std::string& r) { r[75] = 25; }, false, true, "Ann Smith",
     "Browsing through menus", false, false},
    {"CityOf26", L::remoteAccess2, [](std::string& r) { r[75] = 26; }, false, false, "", "", false, false},
    {"SbbsCityOf26", L::superBbs, [](std::string& r) { r[40] = 26; }, false, false, "", "", false, false},
    {"LineZero", L::remoteAccess1, [](std::string& r) { r[72] = 0; }, false, false, "", "", false, false},
    {"ControlCodesInName", L::remoteAccess1, [](std::string& r) { putText(r, 0, "Ann\x1b[2J"); }, false, true,
     "Ann [2J", "Browsing through menus", false, false},
    // Status bytes and their texts.
    {"Ra1Status3", L::remoteAccess1, [](std::string& r) { r[102] = 3; }, false, true, "Ann Smith",
     "Door/External Utility", false, false},
    {"Ra1Status7", L::remoteAccess1, [](std::string& r) { r[102] = 7; }, false, true, "Ann Smith",
     "New user logon", false, false},
    {"Ra1Status8", L::remoteAccess1, [](std::string& r) { r[102] = 8; }, false, true, "Ann Smith", "", false, false},
    {"Ra2Status6", L::remoteAccess2, [](std::string& r) { r[101] = 6; }, false, true, "Ann Smith",
     "RealTimeConference", false, false},
    {"Ra2Status255", L::remoteAccess2, [](std::string& r) { r[101] = char(255); putText(r, 103, "Gaming"); },
     false, true, "Ann Smith", "Gaming", false, false},
    {"Ra2Status255TextCutAt10", L::remoteAccess2,
     [](std::string& r) { r[101] = char(255); r[103] = char(255); r.replace(104, 12, "ABCDEFGHIJKL"); },
     false, true, "Ann Smith", "ABCDEFGHIJ", false, false},
    {"Ra1Status255HasNoText", L::remoteAccess1, [](std::string& r) { r[102] = char(255); }, false, true,
     "Ann Smith", "", false, false},
    {"SbbsStatus5", L::superBbs, [](std::string& r) { r[37] = 5; }, false, true, "Ann Smith",
     "chatting with Sysop", false, false},
    {"SbbsStatus10", L::superBbs, [](std::string& r) { r[37] = 10; }, false, true, "Ann Smith", "NodeChat",
     false, false},
    {"SbbsStatus11", L::superBbs, [](std::string& r) { r[37] = 11; }, false, true, "Ann Smith", "", false, false},
    // Do-not-disturb and hidden bits.
    {"Ra1DndAnyByte", L::remoteAccess1, [](std::string& r) { r[101] = 4; }, false, true, "Ann Smith",
     "Browsing through menus", true, false},
    {"Ra1Hidden", L::remoteAccess1, [](std::string& r) { r[103] = 1; }, false, true, "Ann Smith",
     "Browsing through menus", false, true},
    {"Ra1OtherHiddenBits", L::remoteAccess1, [](std::string& r) { r[103] = char(0xFE); }, false, true,
     "Ann Smith", "Browsing through menus", false, false},
    {"Ra2Dnd", L::remoteAccess2, [](std::string& r) { r[102] = 8; }, false, true, "Ann Smith",
     "Browsing through menus", true, false},
    {"Ra2Hidden", L::remoteAccess2, [](std::string& r) { r[102] = 1; }, false, true, "Ann Smith",
     "Browsing through menus", false, true},
    {"Ra2OtherBits", L::remoteAccess2, [](std::string& r) { r[102] = char(0xF6); }, false, true, "Ann Smith",
     "Browsing through menus", false, false},
    {"SbbsDnd", L::superBbs, [](std::string& r) { r[36] = 2; }, false, true, "Ann Smith",
     "Browsing through menus", true, false},
    {"SbbsHidden", L::superBbs, [](std::string& r) { r[36] = 8; }, false, true, "Ann Smith",
     "Browsing through menus", false, true},
    {"SbbsBoth", L::superBbs, [](std::string& r) { r[36] = 10; }, false, true, "Ann Smith",
     "Browsing through menus", true, true},
};

class DecodeUserOnLine : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUserOnLine, Decodes) {
  const DecodeCase& c = GetParam();
  std::string r = record(c.layout);
  if (c.change) c.change(r);
  const UserOnLine u = decodeUserOnLine(c.layout, r, c.handles);
  EXPECT_EQ(u.present, c.present);
  if (!c.present) return;
  EXPECT_EQ(u.name, c.user);
  EXPECT_EQ(u.action, c.action);
  EXPECT_EQ(u.doNotDisturb, c.dnd);
  EXPECT_EQ(u.hidden, c.hidden);
}

// The case's name becomes part of the test's name, so gtest needs it to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Layouts, DecodeUserOnLine, testing::ValuesIn(decodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The size must match exactly: 213 bytes are one short of the 214 of this layout, and a full
// record of 214 is too long for remoteAccess1 with its 104.
TEST(DecodeUserOnLine, RecordOfTheWrongSizeIsNotPresent) {
  std::string r = record(L::remoteAccess2);
  EXPECT_FALSE(decodeUserOnLine(L::remoteAccess2, r.substr(0, 213), false).present);
  EXPECT_FALSE(decodeUserOnLine(L::remoteAccess1, r, false).present);
}

// The files of an installation, read through readUserOnLine.
struct UserOnLineFiles : testing::Test {
  test::DoorFixture f;
  void SetUp() override {
    f.door.session.bbsEnvDir = f.dir.path();
    f.door.config.semaphoreDir = f.dir.path();
    f.door.session.userDoesPrefix = f.dir.path() + "USERDOES.";
  }
  // Version 0 goes with the records of 104 bytes, version 1 with those of 214.
  void remoteAccess(int version) {
    f.door.config.bbsType = 1;
    f.door.config.raVersion = int16_t(version);
  }
  UserOnLine line(int n) { return readUserOnLine(f.door, n); }
};

TEST_F(UserOnLineFiles, NoFileEndsTheList) {
  remoteAccess(1);
  EXPECT_TRUE(line(1).endOfList);
  EXPECT_FALSE(line(1).present);
}

TEST_F(UserOnLineFiles, OtherBbsTypesHaveNoList) {
  f.door.config.bbsType = 2;
  f.dir.write("USERON.BBS", record(L::remoteAccess1));
  EXPECT_TRUE(line(1).endOfList);
}

TEST_F(UserOnLineFiles, RecordsByLineAndTheEnd) {
  remoteAccess(0);
  std::string empty(104, '\0');
  f.dir.write("useron.bbs", empty + record(L::remoteAccess1));  // written by a Linux BBS
  EXPECT_FALSE(line(1).present);
  EXPECT_FALSE(line(1).endOfList);
  EXPECT_TRUE(line(2).present);
  EXPECT_EQ(line(2).name, "Ann Smith");
  EXPECT_TRUE(line(3).endOfList);
  EXPECT_TRUE(line(99999).endOfList);
  EXPECT_FALSE(line(0).present);
}

TEST_F(UserOnLineFiles, RecordCutOffMidwayIsNotPresent) {
  remoteAccess(1);
  f.dir.write("USERON.BBS", record(L::remoteAccess2, 1).substr(0, 150));
  const UserOnLine u = line(1);
  EXPECT_FALSE(u.present);
  EXPECT_FALSE(u.endOfList);
  EXPECT_TRUE(line(2).endOfList);
}

TEST_F(UserOnLineFiles, HandlesFromTheSwitch) {
  remoteAccess(1);
  f.door.session.useHandlesSwitch = true;
  f.dir.write("USERON.BBS", record(L::remoteAccess2));
  EXPECT_EQ(line(1).name, "Annie");
}

TEST_F(UserOnLineFiles, SuperBbsNeedsTheBusyFile) {
  f.door.config.bbsType = 4;
  f.dir.write("SUSERON.BBS", record(L::superBbs) + record(L::superBbs));
  f.dir.write("sbbsbusy.2", "");
  EXPECT_FALSE(line(1).present);
  EXPECT_TRUE(line(2).present);
  EXPECT_TRUE(line(3).endOfList);
}

struct ActivityCase {
  const char* name;
  int status;
  std::string activity;  // first line of USERDOES.2
  std::string action;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const ActivityCase& c, std::ostream* os) { *os << c.name; }

// A line with status 3 takes what its USERDOES file says. With status 0 "Gabbler" is taken over
// but another program's name is not, and at 255 the record's own text wins. A line of 60 letters
// is cut at 35.
const ActivityCase activityCases[] = {
    {"DoorStatusTakesTheLine", 3, "Playing Tetris", "Playing Tetris"},
    {"OurDoorTakesTheLine", 0, "Gabbler", "Gabbler"},
    {"OtherLinesAreIgnored", 0, "Playing Tetris", "Browsing through menus"},
    {"OwnStatusTextWins", 255, "Gabbler", "Gaming"},
    {"LongLineIsCut", 3, std::string(60, 'x'), std::string(35, 'x')},
};

class UserOnLineActivity : public UserOnLineFiles, public testing::WithParamInterface<ActivityCase> {};

TEST_P(UserOnLineActivity, Overrides) {
  const ActivityCase& c = GetParam();
  remoteAccess(1);
  std::string r = record(L::remoteAccess2);
  r[101] = char(c.status);
  putText(r, 103, "Gaming");
  f.dir.write("USERON.BBS", std::string(214, '\0') + r);
  // Only the first line may reach the action, without its line end.
  f.dir.write("userdoes.2", c.activity + "\r\nsecond line\r\n");
  EXPECT_EQ(line(2).action, c.action);
}

INSTANTIATE_TEST_SUITE_P(Files, UserOnLineActivity, testing::ValuesIn(activityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserOnLineFiles, GarbageOfAMegabyteNeverCrashes) {
  remoteAccess(0);
  // At 104 bytes a record the megabyte holds 10082 whole records, so all 999 lines lie inside the
  // file and the list may not end.
  std::string garbage(1 << 20, '\0');
  uint32_t x = 12345;
  for (char& c : garbage) {
    // A fixed start gives the same garbage in every run. The top byte is taken because the low
    // bits of such a generator repeat after a short cycle.
    x = x * 1103515245 + 12345;
    c = char(x >> 24);
  }
  f.dir.write("USERON.BBS", garbage);
  f.dir.write("USERDOES.7", std::string(10000, '\x01'));
  for (int n = 1; n <= 999; ++n) {
    const UserOnLine u = line(n);
    EXPECT_FALSE(u.endOfList);
    EXPECT_LE(u.name.size(), 35u);
    EXPECT_LE(u.action.size(), 35u);
  }
  EXPECT_EQ(f.dir.read("USERON.BBS"), garbage);
}

}  // namespace
}  // namespace gabbler
