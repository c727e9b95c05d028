// gbsoak: keeps up to 250 doors busy for a long time with random callers and checks every
// second that the chat holds together.
//
// Each line of a fresh installation has a caller who dials in (build/gabbler on a pseudo
// terminal, a remote ANSI caller with a 48-line screen), enters a chat with room in it,
// types in bursts, now and then changes the subject or sends a one-liner to another member,
// leaves for the chat menu (and enters again, or ends the door), or hangs up (SIGHUP);
// with --kill some doors are killed (SIGKILL) as well, for when killed doors are reclaimed.
//
// Every second: the exchange-file invariants (tools/soak/exchange_check.hpp), and on every
// member's screen the text of every other member: each caller types numbered words of his
// own ("af12" = line 5, word 12), so a window must show his words in order without a gap,
// and every word he finished more than --grace seconds ago, while both were in the chat,
// must be there. At the end every door hangs up and no channel may stay marked.
//
// With --keep DIR the run leaves its traces in DIR: the last screen of every door that
// ended with an error (or stalled) as it was then, and at the end a copy of the whole
// installation (the doors' logs among it).
//
//   gbsoak [--doors 250] [--seconds 1800] [--grace 10] [--seed N] [--kill] [--churn 1]
//          [--verbose] [--keep DIR]
// --churn N (1 to 20): callers leave, hang up, change the subject, send one-liners (and
// are killed) N times as often.
//   gbsoak --check DIR   (one look at the exchange files in DIR, nothing started)
// Exit status 0 when nothing was violated, 1 otherwise, 2 for a bad command line (or, with
// --check, files that cannot be read).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/door_lines.hpp"
#include "tools/soak/exchange_check.hpp"
#include "tools/soak/window_words.hpp"

using namespace gabbler;
using caller::Caller;
using caller::ScreenModel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int chatSize = 16;
constexpr int screenRows = 48;
constexpr int promptTimeoutMs = 30000;
const std::string menuPrompt = "[ESC] Exit to BBS";
const std::string ownWindowTitle = "ESC\xC4" "for\xC4" "MENU";
const std::string escape = "\x1b";
// The own window's title says "ESC for MENU" again once the door is back in the chat from
// the ESC menu ("ESC for CHAT" meanwhile): only then does its screen follow the others
// again (telling them of a new subject, say, may take a while).
const std::string backInChat = "MENU";

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Options {
  int doors = 250;
  int seconds = 1800;
  double grace = 10;
  unsigned seed = 1994;
  bool kill = false;
  bool verbose = false;
  int churn = 1;  // how many times as often callers do something other than typing
  std::string keep;  // directory for logs and screens, empty: nothing kept
};

enum class State { off, starting, menu, choosing, entering, inChat, script, leaving };

// One step of a menu action: wait until the screen shows `waitFor` (nothing: at once), then
// send `keys`.
struct Step {
  std::string waitFor;
  std::string keys;
  // Texts that end the action instead (the door refused it), not a stall.
  std::vector<std::string> refusals = {};
};

struct Word {
  int number;
  Clock::time_point finished;
};

struct Line {
  int number = 0;
  std::string id;  // two letters of this line's words
  std::unique_ptr<Caller> caller;
  State state = State::off;
  Clock::time_point since;  // when the state began
  Clock::time_point next;   // the next action
  int chat = 0;
  Clock::time_point entered;
  bool hungUp = false, killed = false;
  // When this line's door was last killed (SIGKILL), or never: what it left in the files
  // is taken back only when another door next claims a channel or looks at a chat.
  std::optional<Clock::time_point> killedAt;
  // The chats his killed doors were in: their slots there may be left.
  std::set<int> killedInChats;
  // Since when his chat screen has been seen without its own window (being drawn), if so.
  std::optional<Clock::time_point> drawingSince;
  // When he began a one-liner to each line: the receiver's door clears his window to show
  // it, taking what he typed before (and, when its event poll comes late, just after) away.
  std::map<int, Clock::time_point> oneLinerTo;
  // His words a kill may have taken with it: typed, but maybe not yet in the exchange files.
  std::set<int> lostWithKill;
  // Typing.
  std::string word;  // the word being typed, what is left of it
  int wordNumber = 0;
  int burstLeft = 0;
  std::vector<Word> words;  // finished in this stay in the chat
  int firstWord = 0;        // number of the first word of this stay
  // Menu actions.
  std::vector<Step> steps;
  State after = State::inChat;
  bool leavingChat = false;  // a menu action that leaves the chat is under way
  size_t mark = 0;           // the door's output from here on answers the last keys
};

struct Counts {
  long sessions = 0, entries = 0, leaves = 0, hangUps = 0, kills = 0, subjects = 0, oneLiners = 0;
  long characters = 0, words = 0, looks = 0, windowChecks = 0, stalls = 0;
  long midRedraw = 0;  // looks at a viewer whose door was still drawing his chat screen
  long leftByKilled = 0;  // channels and slots killed doors left at the end, for the next claim
  std::map<std::string, long> violations;
  std::map<std::string, std::string> firstDetail;
};

struct Soak {
  Options o;
  test::TempDir home;
  int chats = 2;
  std::vector<Line> lines;
  std::mt19937 random;
  Counts counts;
  soak::CheckerState checker;
  std::set<int> reentered;
  std::vector<soak::Member> members;  // at the last look
  long kept = 0;                       // screens kept
  // (writer, viewer) pairs whose screen was kept: out of order, or (writer negative) his
  // window missing; and those with text not delivered.
  std::set<std::pair<int, int>> screensKeptFor, screensKept;

  explicit Soak(const Options& options) : o(options), random(options.seed) {}

  int uniform(int from, int to) { return from + int(random() % unsigned(to - from + 1)); }

  void violation(const std::string& kind, const std::string& detail) {
    if (counts.violations[kind]++ == 0) counts.firstDetail[kind] = detail;
    if (o.verbose) std::fprintf(stderr, "VIOLATION %s: %s\n", kind.c_str(), detail.c_str());
    if (events) *events << "          VIOLATION " << kind << ": " << detail << "\n";
  }

  bool install() {
    chats = std::clamp((o.doors + 11) / 12, 2, 20);
    Configuration c = test::lineConfiguration(home, chats, std::max(o.doors, 2));
    c.bbsName = "Soak BBS";
    const std::string failed = test::installWithSetup(home, c);
    if (!failed.empty()) std::fprintf(stderr, "%s\n", failed.c_str());
    lines.resize(size_t(o.doors));
    for (int i = 0; i < o.doors; ++i) {
      Line& l = lines[size_t(i)];
      l.number = i + 1;
      l.id = {char('a' + l.number / 26), char('a' + l.number % 26)};
      l.next = Clock::now() + std::chrono::milliseconds(uniform(0, 3000));
    }
    return failed.empty();
  }

  // With --keep: what every caller did and when, for reading a kept screen against.
  std::unique_ptr<std::ofstream> events;
  Clock::time_point started = Clock::now();
  void note(const Line& l, const std::string& what) {
    if (!events) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%9.3f", secondsSince(started));
    *events << stamp << " line " << l.number << ": " << what << "\n";
  }

  // Keys that the door answers, and whether it did: only what it sent after them counts
  // (the screen may still show an earlier prompt or chat screen).
  static void press(Line& l, const std::string& keys) {
    l.mark = l.caller->raw().size();
    l.caller->send(keys);
  }
  static bool answered(const Line& l, const std::string& text) {
    return l.caller->raw().find(text, l.mark) != std::string::npos;
  }

  void enter(Line& l, State s) {
    static const char* const names[] = {"off", "starting", "menu", "choosing", "entering", "in chat", "script", "leaving"};
    note(l, std::string(names[int(s)]) + (l.chat ? " (chat " + std::to_string(l.chat) + ")" : ""));
    l.state = s;
    l.since = Clock::now();
    if (s != State::script) l.leavingChat = false;
  }

  // In the chat and staying: his window is on the others' screens.
  static bool staying(const Line& l) {
    return l.state == State::inChat || (l.state == State::script && !l.leavingChat);
  }

  std::string lastName(const Line& l) const {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", l.number % 1000);
    return name;
  }

  void dial(Line& l) {
    test::Dial d;
    d.line = l.number;
    d.first = "Line";
    d.last = lastName(l);
    d.rows = screenRows;
    std::string error;
    l.caller = test::dialDoor(home, d, &error);
    if (!l.caller) {
      violation("door did not start", error);
      l.next = Clock::now() + std::chrono::seconds(5);
      return;
    }
    l.hungUp = l.killed = false;
    l.mark = 0;
    ++counts.sessions;
    enter(l, State::starting);
  }

  // The door ended: its status is looked at, the line waits for its next caller.
  // Keeps the screen of line l in the --keep directory, named by what happened.
  void keepScreen(const Line& l, const std::string& why) {
    if (o.keep.empty() || !l.caller) return;
    std::ofstream out(o.keep + "/line" + std::to_string(l.number) + "-session" + std::to_string(counts.sessions) +
                      "-" + std::to_string(++kept) + ".screen");
    out << why << "\n" << l.caller->screen().dump() << "\n";
    // And every byte the door sent, to replay what led there.
    std::ofstream(o.keep + "/line" + std::to_string(l.number) + "-session" + std::to_string(counts.sessions) + "-" +
                      std::to_string(kept) + ".raw",
                  std::ios::binary)
        << l.caller->raw();
  }

  void ended(Line& l) {
    const int status = l.caller->waitExit(0);
    if (!l.killed && status != 0) {
      l.caller->pump(0);
      violation("door ended with an error", "line " + std::to_string(l.number) + " status " + std::to_string(status));
      keepScreen(l, "ended with status " + std::to_string(status));
    }
    l.caller.reset();
    enter(l, State::off);
    l.chat = 0;
    l.next = Clock::now() + std::chrono::milliseconds(uniform(500, 5000));
  }

  void hangUp(Line& l) {
    ::kill(l.caller->pid(), SIGHUP);
    note(l, "hung up");
    l.hungUp = true;
    ++counts.hangUps;
    enter(l, State::leaving);
  }

  int membersIn(int chat) const {
    return int(std::count_if(members.begin(), members.end(), [&](const soak::Member& m) { return m.chat == chat; }));
  }

  void stalled(Line& l, const char* what) {
    ++counts.stalls;
    if (o.verbose)
      std::fprintf(stderr, "line %d: no %s in %d s:\n%s\n", l.number, what, promptTimeoutMs / 1000,
                   l.caller->screen().dump().c_str());
    keepScreen(l, std::string("stalled: no ") + what);
    hangUp(l);
  }

  void startTyping(Line& l) {
    l.burstLeft = uniform(3, 12);
    l.next = Clock::now() + std::chrono::milliseconds(uniform(150, 300));
  }

  // The next key of a caller in the chat, or one of his other actions.
  void act(Line& l) {
    // Between words, per 1000: a kill (with --kill), a hang-up, leaving the chat, a new
    // subject, a one-liner; --churn makes them that many times as likely.
    const int roll = uniform(0, 999) / o.churn;
    // A short run with --kill has one kill at least: the first word after a quarter of it.
    const bool killDue = o.kill && counts.kills == 0 && secondsSince(started) > o.seconds / 4.0;
    if (l.word.empty()) {
      if ((roll < 4 || killDue) && o.kill) {
        ::kill(l.caller->pid(), SIGKILL);
        note(l, "killed");
        l.killed = true;
        l.killedAt = Clock::now();
        l.killedInChats.insert(l.chat);
        // The door sends typed text a moment later (at once when idle, but a loaded machine
        // runs it late): his last word and whatever he finished in the last seconds.
        for (const Word& word : l.words)
          if (secondsSince(word.finished) < 2 || &word == &l.words.back()) l.lostWithKill.insert(word.number);
        ++counts.kills;
        enter(l, State::leaving);
        return;
      }
      if (roll < 10) return hangUp(l);
      if (roll < 20) {
        note(l, "leaves the chat");
        l.steps = {{"", escape}, {"[L]eave", "L"}, {menuPrompt, ""}};
        l.after = State::menu;
        l.leavingChat = true;
        ++counts.leaves;
        return enter(l, State::script);
      }
      if (roll < 30) {
        l.steps = {{"", escape}, {"[I]nfoscreen", "A"}, {"[T]oggle Private mode", "N"},
                   {"Subject for your chat : ", "Subject " + std::to_string(counts.subjects) + "\r"},
                   {backInChat, ""}};
        l.after = State::inChat;
        ++counts.subjects;
        note(l, "changes the subject");
        return enter(l, State::script);
      }
      if (roll < 40) {
        std::vector<int> others;
        for (const soak::Member& m : members)
          if (m.chat == l.chat && m.line != l.number) others.push_back(m.line);
        if (!others.empty()) {
          const int to = others[size_t(uniform(0, int(others.size()) - 1))];
          l.steps = {{"", escape + "MO"},
                     // The last look (up to a second old) may have shown members who have
                     // left since: the door says so and goes back to the chat.
                     {"Send to (BBSLine) : ", std::to_string(to) + "\r", {"No other chatters present to send it to"}},
                     {"Message: ", "Hello from " + std::to_string(l.number) + "\r",
                      {"BBSLine not in this chat", "That user has just left"}},
                     {backInChat, ""}};
          l.after = State::inChat;
          ++counts.oneLiners;
          note(l, "one-liner to line " + std::to_string(to));
          l.oneLinerTo[to] = Clock::now();
          return enter(l, State::script);
        }
      }
      l.word = l.id + std::to_string(++l.wordNumber) + " ";
      if (l.words.empty() && l.firstWord == 0) l.firstWord = l.wordNumber;
    }
    l.caller->send(std::string(1, l.word[0]));
    l.word.erase(0, 1);
    ++counts.characters;
    if (l.word.empty()) {
      l.words.push_back({l.wordNumber, Clock::now()});
      note(l, "word " + std::to_string(l.wordNumber));
      ++counts.words;
    }
    // Bursts of 3 to 12 keys, 150 to 300 ms apart, then a pause of 0.4 to 1.2 seconds a key.
    if (--l.burstLeft > 0) {
      l.next = Clock::now() + std::chrono::milliseconds(uniform(150, 300));
    } else {
      const int burst = uniform(3, 12);
      l.burstLeft = burst;
      l.next = Clock::now() + std::chrono::milliseconds(burst * uniform(400, 1200));
    }
  }

  void step(Line& l) {
    const auto now = Clock::now();
    if (l.state == State::off) {
      if (now >= l.next) dial(l);
      return;
    }
    if (!l.caller) return;
    if (l.caller->waitExit(0) != caller::stillRunning) return ended(l);
    if (l.state == State::leaving) {
      if (secondsSince(l.since) * 1000 > promptTimeoutMs && !l.killed) {
        violation("door did not end after its hang-up", "line " + std::to_string(l.number));
        ::kill(l.caller->pid(), SIGKILL);
        l.killed = true;
      }
      return;
    }
    const bool late = secondsSince(l.since) * 1000 > promptTimeoutMs;
    switch (l.state) {
      case State::starting:
        if (answered(l, menuPrompt)) {
          enter(l, State::menu);
          l.next = now + std::chrono::milliseconds(uniform(200, 3000));
        } else if (late) {
          stalled(l, "chat menu");
        }
        break;
      case State::menu:
        if (now < l.next) break;
        if (uniform(0, 9) == 0) {
          press(l, escape);  // back to the BBS: the door ends
          enter(l, State::leaving);
          break;
        }
        {
          std::vector<int> open;
          for (int k = 1; k <= chats; ++k)
            if (membersIn(k) < chatSize - 2) open.push_back(k);
          if (open.empty()) {
            l.next = now + std::chrono::seconds(2);
            break;
          }
          l.chat = open[size_t(uniform(0, int(open.size()) - 1))];
          press(l, std::string(1, char('A' + l.chat - 1)));
          enter(l, State::choosing);
        }
        break;
      case State::choosing:
        if (answered(l, "Subject for your chat : ")) {
          press(l, "Soak\r");
          enter(l, State::entering);
        } else if (answered(l, "[J] Join")) {
          press(l, "J");
          enter(l, State::entering);
        } else if (late) {
          stalled(l, "subject or join prompt");
        }
        break;
      case State::entering:
        if (answered(l, ownWindowTitle)) {
          enter(l, State::inChat);
          l.entered = now;
          l.words.clear();
          l.firstWord = 0;
          l.word.clear();
          reentered.insert(l.number);
          ++counts.entries;
          startTyping(l);
        } else if (late) {
          stalled(l, "chat screen");
        }
        break;
      case State::inChat:
        if (now >= l.next) act(l);
        break;
      case State::script:
        if (l.steps.empty()) {
          enter(l, l.after);
          if (l.after == State::inChat) startTyping(l);
          else l.next = now + std::chrono::milliseconds(uniform(500, 4000));
        } else if (std::any_of(l.steps.front().refusals.begin(), l.steps.front().refusals.end(),
                               [&](const std::string& text) { return answered(l, text); })) {
          l.steps.clear();
        } else if (l.steps.front().waitFor.empty() || answered(l, l.steps.front().waitFor)) {
          if (!l.steps.front().keys.empty()) press(l, l.steps.front().keys);
          l.steps.erase(l.steps.begin());
          l.since = now;
        } else if (late) {
          stalled(l, l.steps.front().waitFor.c_str());
        }
        break;
      default:
        break;
    }
  }

  // Reads every line with output, waiting at most `ms` for the first.
  void pump(int ms) {
    std::vector<pollfd> fds;
    std::vector<Caller*> who;
    for (Line& l : lines)
      if (l.caller && l.caller->connected() && !l.caller->peerClosed()) {
        fds.push_back({l.caller->lineDescriptor(), POLLIN, 0});
        who.push_back(l.caller.get());
      }
    if (fds.empty()) {
      poll(nullptr, 0, ms);
      return;
    }
    if (poll(fds.data(), fds.size(), ms) <= 0) return;
    for (size_t i = 0; i < fds.size(); ++i)
      if (fds[i].revents) who[i]->pump(0);
  }

  // The words of writer w in his window on viewer v's screen; false when the window is
  // not there.
  bool wordsShown(const Line& v, const Line& w, soak::WindowWords& shown) {
    const ScreenModel& s = v.caller->screen();
    const auto title = s.find("LINE " + lastName(w) + "\xC4");
    if (!title) return false;
    std::vector<std::string> rows;
    for (int r = title->row + 1; r <= s.rows(); ++r) {
      const std::string row = s.rowTrimmed(r);
      if (!row.empty() && uint8_t(row[0]) == 0xC4) break;  // the next window's title
      rows.push_back(row);
    }
    shown = soak::readWindowWords(rows, w.id, s.columns());
    return true;
  }

  // Words `before` and `n` shown in turn, with only words his killed door took with it
  // between them.
  static bool onlyKilledWordsBetween(const Line& w, int before, int n) {
    if (n <= before) return false;
    for (int k = before + 1; k < n; ++k)
      if (!w.lostWithKill.count(k)) return false;
    return true;
  }

  void checkScreens() {
    for (Line& v : lines) {
      if (v.state != State::inChat || secondsSince(v.entered) < o.grace) {
        v.drawingSince.reset();
        continue;
      }
      // A screen being drawn again (a member came or went) shows only the windows above the
      // point the door has reached; the own window comes last. Judged at the next look.
      if (!v.caller->screen().contains(ownWindowTitle)) {
        ++counts.midRedraw;
        if (!v.drawingSince) v.drawingSince = Clock::now();
        // A redraw that never ends is a fault of its own.
        if (secondsSince(*v.drawingSince) > 2 * o.grace) {
          violation("chat screen not drawn", "line " + std::to_string(v.number));
          v.drawingSince.reset();
        }
        continue;
      }
      v.drawingSince.reset();
      for (Line& w : lines) {
        if (&w == &v || w.chat != v.chat || !staying(w)) continue;
        if (secondsSince(w.entered) < 2) continue;
        soak::WindowWords shown;
        if (!wordsShown(v, w, shown)) {
          if (secondsSince(w.entered) > o.grace) {
            const std::string detail = "line " + std::to_string(w.number) + " on line " + std::to_string(v.number);
            violation("member's window missing", detail);
            if (screensKeptFor.insert({-w.number, v.number}).second) keepScreen(v, "window missing: " + detail);
          }
          continue;
        }
        ++counts.windowChecks;
        for (const auto& [n, before] : shown.outOfOrder) {
          if (onlyKilledWordsBetween(w, before, n)) continue;
          const std::string detail = "line " + std::to_string(w.number) + " on line " + std::to_string(v.number) +
                                     ": word " + std::to_string(n) + " after " + std::to_string(before);
          violation("text lost or out of order", detail);
          // The viewer's screen once per pair, for whoever looks into it.
          if (screensKeptFor.insert({w.number, v.number}).second) keepScreen(v, detail);
        }
        const int last = shown.last;
        // Every word he finished while both were in the chat, long enough ago, is there.
        int due = -1;
        const auto both = std::max(v.entered, w.entered) + std::chrono::seconds(2);
        auto cleared = w.oneLinerTo.find(v.number);
        const auto since = cleared == w.oneLinerTo.end()
                               ? both
                               : std::max(both, cleared->second + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.grace)));
        for (const Word& word : w.words)
          if (word.finished > since && secondsSince(word.finished) > o.grace) due = word.number;
        if (due >= 0 && last < due) {
          const std::string detail = "line " + std::to_string(w.number) + " on line " + std::to_string(v.number) +
                                     ": word " + std::to_string(due) + " missing, last shown " + std::to_string(last);
          violation("text not delivered", detail);
          if (screensKept.insert({w.number, v.number}).second) keepScreen(v, "not delivered: " + detail);
        }
      }
    }
  }

  void checkFiles() {
    std::set<int> live;
    for (const Line& l : lines)
      if (l.caller && l.caller->waitExit(0) == caller::stillRunning) live.insert(l.number);
    soak::Snapshot snapshot;
    if (!soak::readSnapshot(home.path(), snapshot)) {
      violation("exchange files unreadable", home.path());
      return;
    }
    ++counts.looks;
    // A caller on his way into or out of a chat may start a fresh text record any moment.
    for (const Line& l : lines)
      if (!staying(l)) reentered.insert(l.number);
    // A killed door's slot and channel stay until the next door that claims a channel or
    // looks at the chat takes them back: they count as live for --grace seconds.
    for (const Line& l : lines)
      if (l.killedAt && secondsSince(*l.killedAt) < o.grace) live.insert(l.number);
    for (const soak::Violation& v : soak::check(snapshot, chats, live, reentered, checker))
      violation(soak::kindName(v.kind), v.detail);
    members = soak::membersOf(snapshot.chats, chats);
    reentered.clear();
  }

  void finish() {
    for (Line& l : lines)
      if (l.caller && l.caller->waitExit(0) == caller::stillRunning) ::kill(l.caller->pid(), SIGHUP);
    const auto end = Clock::now() + std::chrono::seconds(60);
    for (Line& l : lines) {
      if (!l.caller) continue;
      while (l.caller->waitExit(0) == caller::stillRunning && Clock::now() < end) pump(20);
      if (l.caller->waitExit(0) == caller::stillRunning) {
        violation("door did not end after its hang-up", "line " + std::to_string(l.number));
        l.caller->kill(SIGKILL);
        l.caller->waitExit(5000);
      } else if (!l.killed && l.caller->waitExit(0) != 0) {
        violation("door ended with an error", "line " + std::to_string(l.number));
      }
    }
    // What a killed door left is taken back by the next door that claims a channel or looks
    // at the chat; after the last hang-up nobody came, so it is counted, not a violation
    // (its liveness lock is free: the next claim takes it). A later door on the same line
    // takes it back only when it claims a channel or drops the slot, and may do neither.
    auto lineAt = [&](int line) -> const Line* {
      return line >= 1 && line <= int(lines.size()) ? &lines[size_t(line - 1)] : nullptr;
    };
    auto channelLeftByKilled = [&](int line) {
      const Line* l = lineAt(line);
      return l && l->killedAt;
    };
    auto slotLeftByKilled = [&](const soak::Member& m) {
      const Line* l = lineAt(m.line);
      return l && l->killedAt && l->killedInChats.count(m.chat);
    };
    soak::Snapshot snapshot;
    if (soak::readSnapshot(home.path(), snapshot)) {
      for (size_t c = 0; c < snapshot.channels.size(); ++c)
        if (snapshot.channels[c] != '\0' && channelLeftByKilled(uint8_t(snapshot.channels[c])))
          ++counts.leftByKilled;
        else if (snapshot.channels[c] != '\0')
          violation("channel still marked at the end", "channel " + std::to_string(c + 1) + " by line " +
                                                           std::to_string(uint8_t(snapshot.channels[c])));
      for (const soak::Member& m : soak::membersOf(snapshot.chats, chats))
        if (slotLeftByKilled(m)) ++counts.leftByKilled;
        else violation("member still listed at the end", m.name + " in chat " + std::to_string(m.chat));
    }
  }

  void run() {
    if (!o.keep.empty()) events = std::make_unique<std::ofstream>(o.keep + "/events.log");
    const auto start = Clock::now();
    started = start;
    auto nextLook = start + std::chrono::seconds(1);
    long lastReport = 0;
    while (secondsSince(start) < o.seconds) {
      for (Line& l : lines) step(l);
      if (Clock::now() >= nextLook) {
        checkFiles();
        checkScreens();
        nextLook += std::chrono::seconds(1);
        const long minute = long(secondsSince(start)) / 60;
        if (minute > lastReport) {
          lastReport = minute;
          std::fprintf(stderr, "[%ld min] %ld sessions, %ld characters, %ld violations\n", minute, counts.sessions,
                       counts.characters, violations());
        }
      }
      pump(2);
    }
    finish();
  }

  // The whole installation (logs, exchange files, wake-up files) into DIR/installation.
  void keepInstallation() const {
    std::error_code error;
    std::filesystem::copy(home.path(), o.keep + "/installation",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    if (error) std::fprintf(stderr, "gbsoak: could not keep the installation: %s\n", error.message().c_str());
    else std::printf("  installation and screens kept in %s\n", o.keep.c_str());
  }

  long violations() const {
    long n = 0;
    for (const auto& [kind, count] : counts.violations) n += count;
    return n;
  }

  void summary(double seconds) const {
    const Counts& c = counts;
    std::printf("Soak: %d lines, %.0f s, %d chats%s\n", o.doors, seconds, chats, o.kill ? ", with SIGKILL" : "");
    std::printf("  sessions %ld, chat entries %ld, leaves %ld, hang-ups %ld, kills %ld\n", c.sessions, c.entries,
                c.leaves, c.hangUps, c.kills);
    std::printf("  characters typed %ld (%ld words), subject changes %ld, one-liners %ld\n", c.characters, c.words,
                c.subjects, c.oneLiners);
    std::printf("  looks at the exchange files %ld, windows checked %ld, stalled callers %ld\n", c.looks,
                c.windowChecks, c.stalls);
    std::printf("  looks at a screen still being drawn (judged at the next look) %ld\n", c.midRedraw);
    if (c.kills > 0)
      std::printf("  left at the end by killed doors for the next claim to take back: %ld\n", c.leftByKilled);
    std::printf("  violations %ld\n", violations());
    for (const auto& [kind, count] : c.violations)
      std::printf("    %-40s %6ld   first: %s\n", kind.c_str(), count, c.firstDetail.at(kind).c_str());
  }
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--kill") {
      o.kill = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--doors" && value) {
      o.doors = std::atoi(argv[++i]);
    } else if (a == "--seconds" && value) {
      o.seconds = std::atoi(argv[++i]);
    } else if (a == "--churn" && value) {
      o.churn = std::atoi(argv[++i]);
    } else if (a == "--grace" && value) {
      o.grace = std::atof(argv[++i]);
    } else if (a == "--keep" && value) {
      o.keep = argv[++i];
    } else if (a == "--seed" && value) {
      o.seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
    } else {
      return false;
    }
  }
  return o.doors >= 2 && o.doors <= 250 && o.seconds > 0 && o.grace > 0 && o.churn >= 1 && o.churn <= 20;
}

// --check DIR: one look at the exchange files of an installation, with the members whose
// channel no running door holds counted as members without a live door.
int checkOnce(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  soak::Snapshot snapshot;
  if (!soak::readSnapshot(dir, snapshot)) {
    std::fprintf(stderr, "gbsoak: cannot read the exchange files in %s\n", dir.c_str());
    return 2;
  }
  const int chats = std::clamp(int(snapshot.chats.size() / 755), 1, 20);
  std::set<int> live;
  for (const soak::Member& m : soak::membersOf(snapshot.chats, chats))
    if (m.channel >= 1 && size_t(m.channel) <= snapshot.held.size() && snapshot.held[size_t(m.channel - 1)] == '1')
      live.insert(m.line);
  soak::CheckerState state;
  const std::vector<soak::Violation> found = soak::check(snapshot, chats, live, {}, state);
  for (const soak::Violation& v : found) std::printf("  %s: %s\n", soak::kindName(v.kind), v.detail.c_str());
  std::printf("Check of %s: %d chats, violations %zu\n", dir.c_str(), chats, found.size());
  return found.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--check") return checkOnce(argv[2]);
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: gbsoak [--doors 250] [--seconds 1800] [--grace 10] [--seed N] [--kill] [--churn 1] "
                 "[--verbose] [--keep DIR]\n"
                 "       gbsoak --check DIR\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  if (!o.keep.empty()) {
    std::error_code error;
    std::filesystem::create_directories(o.keep, error);
    if (error) {
      std::fprintf(stderr, "gbsoak: cannot create %s: %s\n", o.keep.c_str(), error.message().c_str());
      return 2;
    }
  }
  Soak soak(o);
  if (!soak.install()) return 1;
  const auto start = Clock::now();
  soak.run();
  soak.summary(secondsSince(start));
  if (!o.keep.empty()) soak.keepInstallation();
  return soak.violations() == 0 ? 0 : 1;
}
