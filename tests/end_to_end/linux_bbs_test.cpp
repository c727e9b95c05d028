// The door as Linux BBS packages run it: callers through the demo line server on raw
// sockets that speak telnet, a door on a socket handle its parent accepted, DOOR32.SYS.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/telnet.hpp"
#include "tests/support/door_processes.hpp"
#include "tests/support/process.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using test::TempDir;
namespace telnet = platform::telnet;

std::string b(std::initializer_list<int> bytes) {
  std::string out;
  for (int c : bytes) out += char(c);
  return out;
}

// gbserve on any free port; gives the port.
int startServer(Caller& server, const TempDir& home) {
  caller::StartOptions o;
  o.program = test::buildPath("gbserve");
  o.args = {"--port", "0", "--home", home.path(), "--hangup-wait", "1"};
  o.workingDir = home.path();
  o.rawTerminal = false;
  if (!server.start(o)) {
    ADD_FAILURE() << server.error();
    return 0;
  }
  const std::string marker = "listening on 127.0.0.1:";
  if (!server.waitForRaw(marker, test::processWaitMs)) {
    ADD_FAILURE() << server.raw();
    return 0;
  }
  return std::atoi(server.raw().c_str() + server.raw().find(marker) + marker.size());
}

// A caller on a raw socket who speaks telnet: he gives his name, answers the door's
// request for his window size, and is at the chat menu.
std::unique_ptr<Caller> telnetCaller(int port, const std::string& name) {
  auto c = std::make_unique<Caller>(24, 80);
  if (!c->connectTcp("127.0.0.1", port)) {
    ADD_FAILURE() << c->error();
    return nullptr;
  }
  if (!c->waitFor("Your name: ", test::processWaitMs)) return nullptr;
  c->send(name + "\r\n");
  if (!c->waitFor("[Y/n]", test::processWaitMs)) return nullptr;
  c->send("n\r\n");
  const std::string doNaws = b({telnet::IAC, telnet::DO, telnet::NAWS});
  if (!c->waitForRaw(doNaws, test::processWaitMs)) {
    ADD_FAILURE() << "no window-size request";
    return nullptr;
  }
  c->send(b({telnet::IAC, telnet::WILL, telnet::NAWS, telnet::IAC, telnet::SB, telnet::NAWS, 0, 80,
             0, 24, telnet::IAC, telnet::SE}));
  return c;
}

TEST(LinuxBbs, TwoTelnetCallersThroughTheLineServerChatAndOneDrops) {
  TempDir home;
  test::installChats(home);
  Caller server;
  const int port = startServer(server, home);
  ASSERT_GT(port, 0);

  auto ann = telnetCaller(port, "Ann Smith");
  ASSERT_TRUE(ann);
  ASSERT_TRUE(test::createChat(*ann, home, 'A', "Telnet"));
  auto bob = telnetCaller(port, "Bob Jones");
  ASSERT_TRUE(bob);
  ASSERT_TRUE(test::joinChat(*bob, home, 'A', 2));

  // Telnet commands in the middle of typing are no text; CR NUL is one Enter.
  bob->send("hi " + b({telnet::IAC, 241, telnet::IAC, telnet::SB, 24, 0, 'V', 'T', telnet::IAC, telnet::SE}) +
            "ann" + b({'\r', 0}));
  ASSERT_TRUE(test::shows(*ann, "hi ann"));

  ann->hangUp();
  ASSERT_TRUE(test::shows(*bob, "Ann Smith has hung up"));
  ASSERT_TRUE(server.waitForRaw(" ended", test::processWaitMs)) << server.raw();
  bob->type("\x1b");
  server.kill(SIGTERM);
  EXPECT_NE(server.waitExit(test::processWaitMs), caller::stillRunning);
}

// A parent that owns the listening socket accepts the caller and starts the door on the
// socket as an inherited handle, as a Linux BBS does.
TEST(LinuxBbs, DoorOnASocketHandleInheritedFromItsParent) {
  TempDir home;
  test::installChats(home);
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

  Caller caller(24, 80);
  ASSERT_TRUE(caller.connectTcp("127.0.0.1", ntohs(address.sin_port)));
  const int accepted = accept(listener, nullptr, nullptr);  // inherited: no close-on-exec
  ASSERT_GE(accepted, 0);
  close(listener);
  home.write("NODE/door32.sys", "2\r\n" + std::to_string(accepted) +
                                    "\r\n38400\r\nTest BBS\r\n7\r\nCarl Berg\r\ncb\r\n100\r\n30\r\n1\r\n4\r\n");
  const pid_t door = fork();
  if (door == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir((home / "NODE").c_str()) != 0) _exit(127);
    test::execProgram(test::buildPath("gabbler"), {}, {{"GABBLER", home.path()}});
  }
  close(accepted);
  ASSERT_TRUE(test::shows(caller, test::chatMenuPromptEnd));
  // The DOOR32.SYS of a remote caller is gone once read; the door is on line 4.
  EXPECT_FALSE(home.exists("NODE/door32.sys"));
  caller.type("\x1b");
  int status = 0;
  for (int i = 0; i < 300 && waitpid(door, &status, WNOHANG) == 0; ++i) caller.pump(100);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The log lies where the configuration says (a relative name: the node directory).
  std::string log;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
    if (entry.path().extension() == ".LOG") log += home.read(entry.path().string().substr(home.path().size()));
  EXPECT_NE(log.find("Carl Berg entered Gabbler"), std::string::npos) << log;
}

TEST(LinuxBbs, BrokenDoor32SysStopsTheDoorWithItsLine) {
  TempDir home;
  test::installChats(home);
  home.write("NODE/DOOR32.SYS", "2\r\nfive\r\n38400\r\nBBS\r\n1\r\nA B\r\nab\r\n1\r\n1\r\n1\r\n1\r\n");
  const auto run = test::runProgram(test::buildPath("gabbler"), {}, {{"GABBLER", home.path()}},
                                    home / "NODE", 30);
  EXPECT_EQ(run.exitCode, 99) << run.output;
  const std::string log = home.exists("NODE/GABBLER.ERR") ? home.read("NODE/GABBLER.ERR") : "";
  EXPECT_NE((run.output + log).find("DOOR32.SYS line 2"), std::string::npos) << run.output << log;
}

}  // namespace
}  // namespace gabbler
