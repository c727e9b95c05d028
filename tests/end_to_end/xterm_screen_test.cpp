// The door's ANSI output on an xterm-family terminal: the bytes a real door sent to a caller
// are played into tmux (a terminal that, like xterm, does not home the cursor on a clear
// screen) and its screen is compared with the scripted caller's model of such a terminal and
// with the ANSI-BBS model the door was written for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/door_processes.hpp"
#include "tests/support/process.hpp"
#include "tools/caller/screen_model.hpp"

namespace gabbler {
namespace {

using test::TempDir;

constexpr int rows = 24;

bool haveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// The model's rows as tmux shows them without a code page 437 font: other bytes are blanks.
std::vector<std::string> modelRows(const std::string& bytes, bool homeOnClear) {
  caller::ScreenModel model(rows, 80);
  model.homeOnClear = homeOnClear;
  model.feed(bytes);
  std::vector<std::string> out;
  for (int r = 1; r <= rows; ++r) {
    std::string row = model.rowText(r);
    for (char& ch : row)
      if (static_cast<unsigned char>(ch) >= 0x80 || static_cast<unsigned char>(ch) < 0x20) ch = ' ';
    out.push_back(rtrim(row));
  }
  return out;
}

// The screen of a tmux pane after it printed `bytes`.
std::vector<std::string> tmuxRows(const TempDir& dir, const std::string& bytes) {
  dir.write("out.bin", bytes);
  const std::string server = "gbtest" + std::to_string(::getpid());
  const std::string tmux = "LANG=C LC_ALL=C tmux -L " + server + " -f /dev/null ";
  const std::string start = tmux + "new-session -d -x 80 -y " + std::to_string(rows) + " 'cat " +
                            (dir / "out.bin") + "; sleep 60'";
  if (std::system(start.c_str()) != 0) return {};
  std::string last, screen;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FILE* p = ::popen((tmux + "capture-pane -p -t 0").c_str(), "r");
    if (!p) break;
    screen.clear();
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) screen.append(buffer, n);
    ::pclose(p);
    if (!screen.empty() && screen == last) break;
    last = screen;
  }
  std::system((tmux + "kill-server >/dev/null 2>&1").c_str());
  std::vector<std::string> out;
  size_t start_ = 0;
  while (out.size() < size_t(rows)) {
    const size_t end = screen.find('\n', start_);
    out.push_back(rtrim(screen.substr(start_, end == std::string::npos ? std::string::npos : end - start_)));
    if (end == std::string::npos) break;
    start_ = end + 1;
  }
  while (out.size() < size_t(rows)) out.push_back("");
  return out;
}

TEST(XtermScreen, AfterAChatTheMenuStandsWhereTheDoorMeantIt) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir home;
  test::installChats(home);
  auto ann = test::dial(home, 2, "Ann", "Lee");
  ASSERT_TRUE(ann);
  ASSERT_TRUE(test::createChat(*ann, home, 'A', "Weather"));
  ann->type("Hello from an xterm");
  ASSERT_TRUE(test::shows(*ann, "Hello from an xterm"));
  ann->type("\x1bL");
  ASSERT_TRUE(test::eventually([&] { return test::membersIn(home, 1) == 0; }));
  ASSERT_TRUE(test::shows(*ann, test::chatMenuPrompt));
  ann->pumpFor(300);
  const std::string bytes = ann->raw();

  const std::vector<std::string> xterm = modelRows(bytes, false);
  const std::vector<std::string> bbs = modelRows(bytes, true);
  const std::vector<std::string> real = tmuxRows(home, bytes);
  ASSERT_EQ(real.size(), size_t(rows));
  for (int r = 0; r < rows; ++r) {
    EXPECT_EQ(real[size_t(r)], xterm[size_t(r)]) << "row " << r + 1 << ": tmux and the xterm model differ";
    EXPECT_EQ(xterm[size_t(r)], bbs[size_t(r)]) << "row " << r + 1 << ": an xterm shows it elsewhere";
  }
  ann->type("\x1b");
  EXPECT_EQ(ann->waitExit(test::processWaitMs), 0);
}

}  // namespace
}  // namespace gabbler
