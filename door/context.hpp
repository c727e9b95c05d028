// The door context: the machine seams and every record of one door instance.
// Subsystems are plain functions taking `Door&`.
#pragma once

#include <functional>
#include <memory>

#include "common/configuration.hpp"
#include "door/download/transfer_state.hpp"
#include "door/exchange/chat_state.hpp"
#include "door/exchange/exchange_state.hpp"
#include "door/exchange/one_liner_state.hpp"
#include "door/exchange/text_flow_state.hpp"
#include "door/paging/paging_state.hpp"
#include "door/screen/input_state.hpp"
#include "door/screen/macro_state.hpp"
#include "door/screen/terminal_state.hpp"
#include "door/screen/window_state.hpp"
#include "door/serial/serial_state.hpp"
#include "door/session/background_state.hpp"
#include "door/session/effective_settings.hpp"
#include "door/session/session_state.hpp"
#include "platform/console.hpp"
#include "platform/posix_line.hpp"
#include "platform/signals.hpp"

namespace gabbler {

namespace platform {
class Clock;
class Files;
class Console;
class Line;
class Environment;
class Idle;
class Shell;
class Speaker;
}  // namespace platform

// The machine underneath. Every pointer is set before the door starts; tests point them
// at fakes.
struct DoorPlatform {
  platform::Clock* clock = nullptr;
  platform::Files* files = nullptr;
  platform::Console* console = nullptr;
  platform::Line* line = nullptr;
  platform::Environment* environment = nullptr;
  platform::Idle* idle = nullptr;
  platform::Shell* shell = nullptr;
  platform::Speaker* speaker = nullptr;
  // Opens the local console once the line is known (given the line's descriptor, -1 for
  // none); unset in tests, which keep their fake console.
  std::function<std::unique_ptr<platform::Console>(int lineDescriptor)> openLocalConsole;
  std::unique_ptr<platform::Console> ownedConsole;
  // Open the caller's line (openComm): the connection the BBS handed over, and a serial
  // device of the door's own. The POSIX ones unless a test points them elsewhere.
  std::function<std::unique_ptr<platform::Line>(int input, int output)> openConnectionLine =
      platform::openConnectionLine;
  std::function<std::unique_ptr<platform::Line>(const std::string& path,
                                                platform::DeviceError& error)>
      openSerialDevice = platform::openSerialDevice;
  // A socket handed over by number, or one the door opens to a local port.
  std::function<std::unique_ptr<platform::Line>(int handle, int port, std::string& error)>
      openSocketLine = platform::openSocketLine;
  // True once a hang-up or shutdown signal arrived.
  bool (*lineSignalReceived)() = platform::lineSignalReceived;
};

// The usual set of seams; the console factory and the owned console stay unset, the line
// factories and the signal flag are the POSIX ones.
inline DoorPlatform makeDoorPlatform(platform::Clock* clock, platform::Files* files,
                                     platform::Console* console, platform::Line* line,
                                     platform::Environment* environment, platform::Idle* idle,
                                     platform::Shell* shell, platform::Speaker* speaker) {
  DoorPlatform p;
  p.clock = clock;
  p.files = files;
  p.console = console;
  p.line = line;
  p.environment = environment;
  p.idle = idle;
  p.shell = shell;
  p.speaker = speaker;
  return p;
}

struct Door {
  DoorPlatform os;
  Configuration config;        // as loaded; never changed afterwards
  EffectiveSettings settings;  // what the session works by
  SessionState session;
  SerialState serial;
  TerminalState terminal;
  ExchangeState exchange;
  ChatState chat;
  TextFlowState flow;
  OneLinerState oneLiner;
  WindowState windows;
  InputState input;
  MacroState macros;
  TransferState transfer;
  PagingState paging;
  BackgroundState background;
};

// Thrown by exitDoor (and so by fatalError) once the door has finished its way out;
// main() turns it into the process exit status.
struct DoorExit {
  int errorlevel;
};

// True in the gb386 build.
extern const bool is386Edition;

}  // namespace gabbler
