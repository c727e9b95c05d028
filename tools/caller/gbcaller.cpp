// gbcaller: a scripted caller from the shell. Starts a program on a pseudo terminal (or
// connects to a line), runs the steps of its command line in order, and prints what the
// caller's screen shows at the end.
#include <signal.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "tools/caller/caller.hpp"

namespace {

using gabbler::caller::Caller;

const char* usage =
    "usage: gbcaller [options] [steps] [-- program [arguments]]\n"
    "options:\n"
    "  --rows N, --columns N    screen size (24 x 80)\n"
    "  --env NAME=VALUE         environment of the program (repeatable)\n"
    "  --cd DIR                 working directory of the program\n"
    "  --ansi-term              TERM=ansi in a UTF-8 locale, for curses programs\n"
    "  --utf8                   decode UTF-8 output into code page 437\n"
    "  --connect-unix PATH      use a Unix socket as the line instead of a program\n"
    "  --connect-tcp HOST:PORT  use a TCP connection as the line\n"
    "  --timeout S              time-out of every wait (10)\n"
    "  --exit-timeout S         wait this long for the program to end (10)\n"
    "  --raw                    print the bytes received instead of the screen\n"
    "steps, in order:\n"
    "  --wait TEXT              until the screen shows TEXT\n"
    "  --type KEYS              type KEYS (\\r \\n \\e \\b \\t \\\\ \\xHH)\n"
    "  --delay MS               delay between the keys of later --type steps (20)\n"
    "  --pause MS               read output for MS milliseconds\n"
    "  --quiet MS               until no output came for MS milliseconds\n"
    "  --hangup                 drop the line (carrier loss)\n"
    "  --screen                 print the screen now\n"
    "A missed wait hangs up. Exit status: 0 when every wait was met, 1 otherwise, 2 on a\n"
    "usage error.\n";

// Turns the escapes of a --type value into bytes. A backslash before an unlisted character yields
// that character, which is also how a doubled backslash becomes one; a lone backslash at the end
// stays.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    switch (c) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 'e': out += '\x1b'; break;
      case 'b': out += '\b'; break;
      case 't': out += '\t'; break;
      case 'x':
        // Both hex digits are required. In \x1b[A the digits 1 and b give byte 27 and i skips
        // them; in \x4 the text stays as it was, since the 4 is then copied as an ordinary
        // character.
        if (i + 2 < s.size() && isxdigit(uint8_t(s[i + 1])) && isxdigit(uint8_t(s[i + 2]))) {
          out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      default: out += c; break;
    }
  }
  return out;
}

// Makes received bytes printable: 27 followed by [H comes out as \x1B[H. A line feed is shown as
// an escape and also breaks the line, so long output stays readable. Backslashes are doubled to
// tell them from escapes.
std::string escapeBytes(const std::string& s) {
  std::string out;
  char hex[8];
  for (char ch : s) {
    uint8_t c = uint8_t(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c >= 32 && c < 127) {
      out += char(c);
    } else {
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Converts the model's code page 437 rows to UTF-8, blank rows included. The flush puts a --screen
// step's output out at once, even when standard output is a pipe.
void printScreen(const Caller& caller) {
  const auto& screen = caller.screen();
  for (int r = 1; r <= screen.rows(); ++r)
    std::printf("%s\n", gabbler::platform::cp437ToUtf8(screen.rowTrimmed(r)).c_str());
  std::fflush(stdout);
}

// kind holds the option as typed and value its unparsed text; numbers and key escapes are
// converted when the step runs.
struct Step {
  std::string kind;
  std::string value;
};

}  // namespace

// Works in two passes: the command line is read to its end first, so an unknown option or missing
// value stops with status 2 before a program is started. Then the line is opened, the steps run in
// order, and the program's end is awaited.
int main(int argc, char** argv) {
  int rows = 24, columns = 80, timeoutMs = 10000, exitTimeoutMs = 10000;
  bool utf8 = false, raw = false;
  std::string unixPath, tcpTarget;
  gabbler::caller::StartOptions start;
  std::vector<Step> steps;

  std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  // Advances the shared index i past the value, so the parsing loop goes on with the next option.
  // It takes the next argument whatever it looks like, even one that begins with dashes.
  auto value = [&](const std::string& option) -> std::string {
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "gbcaller: %s needs a value\n%s", option.c_str(), usage);
      std::exit(2);
    }
    return args[++i];
  };
  auto number = [&](const std::string& option) {
    std::string v = value(option);
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // *end is not zero when characters follow the digits, so "10s" is refused. The upper limit
    // keeps the time-outs within an int: 1000000 seconds times 1000 is 1000000000 ms.
    if (v.empty() || *end != '\0' || n < 0 || n > 1000000) {
      std::fprintf(stderr, "gbcaller: %s wants a number, not \"%s\"\n", option.c_str(), v.c_str());
      std::exit(2);
    }
    return int(n);
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // What follows the dashes belongs to the program, even words that look like options here.
      // With nothing after them the program stays empty, and the check after the loop asks for
      // some other line.
      if (i + 1 < args.size()) {
        start.program = args[i + 1];
        start.args.assign(args.begin() + long(i) + 2, args.end());
      }
      break;
    }
    if (a == "--rows") rows = number(a);
    else if (a == "--columns") columns = number(a);
    else if (a == "--env") {
      std::string v = value(a);
      size_t eq = v.find('=');
      // The first equals sign splits, so A=b=c sets A to b=c. An empty value is accepted, an empty
      // name is not.
      if (eq == std::string::npos || eq == 0) {
        std::fprintf(stderr, "gbcaller: --env wants NAME=VALUE\n");
        return 2;
      }
      start.env[v.substr(0, eq)] = v.substr(eq + 1);
    } else if (a == "--cd") start.workingDir = value(a);
    else if (a == "--ansi-term") {
      // Options apply in order: an --env TERM=... after this one wins, one before it is
      // overwritten.
      for (const auto& [k, v] : gabbler::caller::ansiTerminalEnvironment()) start.env[k] = v;
      utf8 = true;
    } else if (a == "--utf8") utf8 = true;
    else if (a == "--connect-unix") unixPath = value(a);
    else if (a == "--connect-tcp") tcpTarget = value(a);
    else if (a == "--timeout") timeoutMs = number(a) * 1000;
    else if (a == "--exit-timeout") exitTimeoutMs = number(a) * 1000;
    else if (a == "--raw") raw = true;
    else if (a == "--wait" || a == "--type" || a == "--delay" || a == "--pause" || a == "--quiet")
      steps.push_back({a, value(a)});
    else if (a == "--hangup" || a == "--screen") steps.push_back({a, {}});
    else if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "gbcaller: unknown option %s\n%s", a.c_str(), usage);
      return 2;
    }
  }
  if (rows < 1 || columns < 1 || (start.program.empty() && unixPath.empty() && tcpTarget.empty())) {
    std::fputs(usage, stderr);
    return 2;
  }

  signal(SIGPIPE, SIG_IGN);
  Caller caller(rows, columns);
  // Set before any step reads, since the model decodes bytes as they arrive and does not go back
  // over them.
  caller.screen().utf8 = utf8;
  bool ok = false;
  if (!unixPath.empty()) {
    ok = caller.connectUnix(unixPath);
  } else if (!tcpTarget.empty()) {
    // The last colon separates the port, so a host that has colons itself works: ::1:23 gives host
    // ::1 and port 23.
    size_t colon = tcpTarget.rfind(':');
    ok = colon != std::string::npos &&
         caller.connectTcp(tcpTarget.substr(0, colon), std::atoi(tcpTarget.c_str() + colon + 1));
  } else {
    ok = caller.start(start);
  }
  if (!ok) {
    std::fprintf(stderr, "gbcaller: %s\n", caller.error().c_str());
    return 1;
  }

  int result = 0;
  int delayMs = 20;
  for (const Step& step : steps) {
    if (step.kind == "--wait") {
      if (!caller.waitFor(step.value, timeoutMs)) {
        std::fprintf(stderr, "gbcaller: \"%s\" did not appear\n", step.value.c_str());
        result = 1;
        break;
      }
    } else if (step.kind == "--type") {
      caller.type(unescape(step.value), delayMs);
    } else if (step.kind == "--delay") {
      delayMs = std::atoi(step.value.c_str());
    } else if (step.kind == "--pause") {
      caller.pumpFor(std::atoi(step.value.c_str()));
    } else if (step.kind == "--quiet") {
      // Unlike a missed --wait, a missed quiet period marks the run as failed but lets the
      // following steps run.
      if (!caller.waitQuiet(std::atoi(step.value.c_str()), timeoutMs)) result = 1;
    } else if (step.kind == "--hangup") {
      caller.hangUp();
    } else if (step.kind == "--screen") {
      printScreen(caller);
    }
  }

  if (result != 0) caller.hangUp();  // a missed wait ends the call: no point waiting more
  // A process exists only when start() was used. Its status goes to standard error, leaving
  // standard output to the screen or raw bytes, and does not change this tool's own result.
  if (caller.pid() > 0) {
    int status = caller.waitExit(exitTimeoutMs);
    if (status == gabbler::caller::stillRunning) {
      std::fprintf(stderr, "gbcaller: the program is still running; killing it\n");
      caller.kill(SIGKILL);
      // The second wait reaps the killed program and reads what it had still written, so that the
      // final screen shows it.
      caller.waitExit(exitTimeoutMs);
      result = 1;
    } else {
      std::fprintf(stderr, "gbcaller: exit status %d\n", status);
    }
  } else {
    // A time of 0 still makes one pass, picking up what has arrived since the last step.
    caller.pumpFor(0);
  }
  if (raw)
    std::printf("%s\n", escapeBytes(caller.raw()).c_str());
  else
    printScreen(caller);
  return result;
}
