// Macro expansion while callers type: the file loaded at start-up, the keys matched, the
// typed key taken back from the own window and the others', the replacement played through
// the input poll, capitals, the line editor, keys that begin several macros, extended keys.
#include <gtest/gtest.h>

#include "common/bytes.hpp"
#include "common/macro_file.hpp"
#include "door/screen/input.hpp"
#include "door/screen/macros.hpp"
#include "door/screen/put_char.hpp"
#include "door/exchange/text_flow.hpp"
#include "tests/scripted_session.hpp"
#include "tests/support/chat_room.hpp"
#include "tests/support/door_fixture.hpp"

namespace gabbler {
namespace {

using test::ChatMember;

std::string ext(int scan) { return std::string(1, '\0') + char(scan); }

// Writes the macros as the setup does and loads them into the door as its start-up does.
void install(Door& door, const std::string& dir, const std::vector<Macro>& macros) {
  platform::PosixFiles files;
  ASSERT_EQ(writeMacroFile(files, dir, macros), 0);
  door.config.macrosEnabled = 1;
  door.session.homeDir = dir;
  loadMacros(door);
  ASSERT_EQ(door.macros.macroCount, int(macros.size()));
}

// The caller types `keys` on his line; the door polls and hands every key on as the typing
// loop does, until the keys are read and any replacement is played.
void typeInChat(ChatMember& m, const std::string& keys) {
  m.door.input.lastTimeCheck = m.door.os.clock->ticks();
  m.line.input += keys;
  for (int poll = 0; poll < 1000 && (!m.line.input.empty() || m.door.macros.playing); ++poll) {
    const std::string key = pollInput(m.door);
    if (key.empty()) continue;
    const auto code = static_cast<unsigned char>(key[0]);
    putChar(m.door, m.own(), code);
    if (code != 0) writeTypedChar(m.door, key);
  }
  EXPECT_FALSE(m.door.macros.playing);
}

struct Expansion : testing::Test, test::AnnAndBob {
  Expansion() {
    install(ann.door, room.dir.path(), {{"HI", "hello there"}, {"BRB", "be right back"}});
  }
  std::string row(ChatMember& m, int r) { return m.view().rowTrimmed(r); }
};

TEST_F(Expansion, TheTypedKeyIsTakenBackEverywhereAndTheReplacementTyped) {
  typeInChat(ann, "hi");
  room.deliver();
  EXPECT_EQ(row(ann, 14), "hello there");
  EXPECT_EQ(row(bob, 2), "hello there_");
  // The h went out as typed, then bytes 2 and 1 take it back; the i never went out.
  EXPECT_EQ(ann.door.flow.ownText, "h\x02\x01hello there");
  EXPECT_EQ(ann.door.macros.macrosUsed, 1);
}

TEST_F(Expansion, OnlyTheLastKeysMatch) {
  typeInChat(ann, "xhi and brb");
  room.deliver();
  EXPECT_EQ(row(ann, 14), "xhello there and be right back");
  EXPECT_EQ(row(bob, 2), "xhello there and be right back_");
  EXPECT_EQ(ann.door.flow.ownText, "xh\x02\x01hello there and br\x02\x02" "be right back");
  EXPECT_EQ(ann.door.macros.macrosUsed, 2);
}

TEST_F(Expansion, ACapitalLastKeyCapitalisesTheReplacement) {
  struct Case {
    std::string typed, shown;
  };
  const Case cases[] = {{"hI!", "Hello there!"}, {"HI!", "Hello there!"}, {"Hi!", "hello there!"},
                        {"hi!", "hello there!"}};
  for (const Case& c : cases) {
    typeInChat(ann, c.typed);
    room.deliver();
    EXPECT_EQ(row(ann, 14), c.shown) << c.typed;
    typeInChat(ann, "\x0c");  // a clear window for the next case
  }
}

TEST_F(Expansion, AKeyThatBeginsSeveralMacrosWaits) {
  install(ann.door, room.dir.path(),
          {{"ABC", "one"}, {"ABD", "two"}, {"AX", "three"}, {ext(59) + "Q", "four"}});
  typeInChat(ann, "ab");
  EXPECT_EQ(ann.door.macros.collected, "AB");
  typeInChat(ann, "d");
  EXPECT_EQ(ann.door.macros.collected, "");
  typeInChat(ann, "abz ax");
  room.deliver();
  EXPECT_EQ(row(ann, 14), "twoabz three");
  EXPECT_EQ(ann.door.macros.macrosUsed, 2);
}

// Every macro of a valid set is found, whatever its place and the size of the set.
TEST(MacroMatch, EveryMacroOfASetIsFound) {
  for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 100, 255}) {
    test::DoorFixture f;
    std::vector<Macro> macros;
    for (int i = 0; i < count; ++i) {
      char key[16];
      snprintf(key, sizeof key, "#%03d", i);
      macros.push_back({key, "r" + std::to_string(i)});
    }
    install(f.door, f.dir.path(), macros);
    for (int i = 0; i < count; ++i) {
      const std::string& key = f.door.macros.macroKeys[size_t(i)];
      for (size_t k = 0; k + 1 < key.size(); ++k)
        EXPECT_FALSE(matchMacro(f.door, key.substr(k, 1))) << key;
      EXPECT_TRUE(matchMacro(f.door, key.substr(key.size() - 1))) << count << " macros, " << key;
      std::string played;
      while (f.door.macros.playing) played += nextMacroKey(f.door);
      // Outside the chat screen the three characters typed before are taken back first.
      EXPECT_EQ(played, "\b\b\br" + std::to_string(i));
    }
    EXPECT_EQ(f.door.macros.macrosUsed, count);
  }
}

TEST(MacroMatch, ExtendedKeysFromTheLocalKeyboard) {
  test::ScriptedSession f;
  f.door.session.localMode = true;
  f.door.input.lastTimeCheck = f.clock.ticks();
  install(f.door, f.dir.path(), {{ext(59), "ok"}, {"Z" + ext(60), "zed"}});
  std::string keys;
  auto pollAll = [&] {
    for (int i = 0; i < 100; ++i) keys += pollInput(f.door);
  };
  f.console.typeExtended(59);
  pollAll();
  EXPECT_EQ(keys, "ok");
  keys.clear();
  f.console.type("z");
  f.console.typeExtended(60);
  pollAll();
  // Outside the chat screen the z shown is taken back with a backspace.
  EXPECT_EQ(keys, "z\bzed");
  EXPECT_EQ(f.door.macros.macrosUsed, 2);
}

TEST(MacroMatch, PlayingTheSpecialSequences) {
  test::DoorFixture f;
  install(f.door, f.dir.path(), {{"A", "x" + ext(72) + "y" + std::string("\0~Tz", 4) + "\x01!"}});
  ASSERT_TRUE(matchMacro(f.door, "a"));
  std::vector<std::string> played;
  while (f.door.macros.playing) played.push_back(nextMacroKey(f.door));
  // An extended key is one key; 0 "~" and its byte give a 0 (the byte is for the caller's
  // GBP program), and the byte after them is played; control bytes are played as they are.
  const std::vector<std::string> expected = {"x", ext(72), "y", std::string(1, '\0'), "z", "\x01", "!"};
  EXPECT_EQ(played, expected);
}

TEST(MacroMatch, TheLineEditorTakesTheKeyBackWithBackspaces) {
  struct Case {
    std::string typed, answer;
  };
  const Case cases[] = {{"say hi\r", "Say hello there"},
                        {"hi\r", "Hello there"},
                        {"say hI\r", "Say Hello there"},
                        {"sahxy\r", "Sahxy"}};
  for (const Case& c : cases) {
    test::ScriptedSession f;
    install(f.door, f.dir.path(), {{"HI", "hello there"}, {"XYZ", "never"}});
    f.door.input.lastTimeCheck = f.clock.ticks();
    f.then("", c.typed);
    std::string answer;
    f.run([&] { answer = readLine(f.door, "Prompt : ", 40, zone::general, 5); });
    EXPECT_EQ(answer, c.answer) << c.typed;
    EXPECT_EQ(f.screen.rowTrimmed(5), "Prompt : " + c.answer);
    EXPECT_EQ(f.door.macros.collected, "");
  }
}

TEST(MacroFileAtStartUp, MissingOrEmptyFilesSwitchMacrosOff) {
  for (const std::string& image : {std::string(), std::string(6, '\0')}) {
    test::DoorFixture f;
    if (!image.empty()) f.dir.write("GABBLER.MCD", image);
    f.door.config.macrosEnabled = 1;
    loadMacros(f.door);
    EXPECT_EQ(f.door.macros.macroCount, 0);
    EXPECT_FALSE(matchMacro(f.door, "A"));
  }
}

TEST(MacroFileAtStartUp, ADamagedFileEndsTheDoor) {
  std::string header;
  appendI16(header, 2);
  appendI32(header, 2);
  const std::string images[] = {
      header + "\x01\x01" "A",                                // short
      header + std::string("\x00\x01", 2) + "x\x01\x01" "Bb", // zero length
      header + "\x01\x01" "Aa\x01\x01" "Bb" "junk",           // bytes after the last record
      header + "\x01\x01" "Bb\x01\x01" "Aa",                  // unsorted
      header + "\x01\x01" "Aa\x01\x05" "Bb",                  // a length past the end
      [] {                                                     // a count larger than the file
        std::string more;
        appendI16(more, 5);
        appendI32(more, 2);
        return more + "\x01\x01" "Aa\x01\x01" "Bb";
      }(),
      [] {  // 1 MB of garbage
        std::string junk(1 << 20, '\0');
        uint32_t x = 2024;
        for (char& c : junk) c = char((x = x * 1103515245 + 12345) >> 16);
        return junk;
      }(),
  };
  for (const std::string& image : images) {
    test::ScriptedSession f;
    f.dir.write("GABBLER.MCD", image);
    f.door.config.macrosEnabled = 1;
    EXPECT_EQ(f.run([&] { loadMacros(f.door); }), 99);
    bool said = false;
    for (const std::string& line : f.console.lines)
      said = said || line.find("Error in GABBLER.MCD macrofile, use gbsetup or delete it") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(f.dir.read("GABBLER.MCD"), image);
  }
}

}  // namespace
}  // namespace gabbler
