// The user's side of GBP, as gbterm speaks it: picks the door's frames out of the chat
// stream, answers them, and writes the files it receives into its download directory.
//
// Everything the door sends that is not a frame is chat output for the user's terminal
// (Avatar or ANSI, code page 437); an Avatar sequence is passed whole, so a byte 3 inside
// one (cursor up is 22 3) never starts a frame. File names from the door are used only
// when they are plain names: no "/", "\", control characters, "." or "..". The files are
// opened relative to the download directory without following symbolic links, so nothing
// is ever written outside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gabbler::gbterm {

struct ReceiverOptions {
  std::string downloadDir = ".";
  std::string versions = "A";  // offered in the hello
};

// What one call hands back: bytes for the door, bytes for the user's terminal (still code
// page 437 and Avatar; see avatar.hpp), and messages (progress, files done, refusals).
struct ReceiverOutput {
  std::string toDoor;
  std::string toScreen;
  std::vector<std::string> messages;
  std::vector<std::pair<int, int>> tones;  // frequency, duration in ticks
  std::vector<int> macroBytes;
};

struct ReceivedFile {
  std::string name;
  int64_t size = 0;
  bool resumed = false;
};

struct Receiver {
  ReceiverOptions options;
  bool connected = false;    // the door accepted our hello
  int dirFd = -1;            // the download directory, opened once

  // Frame parsing.
  enum class Parse { text, avatar, frame } parse = Parse::text;
  std::string pending;       // bytes of an Avatar sequence or a frame not yet whole
  int64_t lastByteMs = 0;    // when the last byte of an unfinished frame arrived
  std::string helloWindow;   // the last few text bytes, to spot the door's hello

  // The file being received.
  bool inFile = false;
  std::string fileName;
  int64_t fileSize = 0;
  int64_t fileTime = -1;     // seconds since 1970, local time of the header
  int fileFd = -1;
  int64_t written = 0;       // bytes in the file so far (resumed part included)
  int64_t startOffset = 0;   // where this transfer of the file began
  int64_t startMs = 0;
  uint32_t windowNumber = 999;
  std::vector<std::string> window;  // blocks of the current window
  std::vector<char> blockState;     // 0 missing, 1 good, 2 damaged
  bool blocksSinceAnswer = false;
  bool endOfFileSeen = false;

  std::string lastAnswer;    // our last frame, for the door's 17
  std::vector<ReceivedFile> done;
  int64_t nowMs = 0;
};

// The frame bytes (start 3, type, length, payload, check value).
std::string frame(int type, std::string_view payload);

// Opens the download directory (creating it when missing); false when it cannot be used.
bool openReceiver(Receiver& r, const ReceiverOptions& options);
void closeReceiver(Receiver& r);

// Bytes from the door, at time `nowMs` (milliseconds, any monotonic origin).
void feedReceiver(Receiver& r, std::string_view bytes, int64_t nowMs, ReceiverOutput& out);
// Time passing without bytes: an unfinished frame silent for a second is dropped.
void tickReceiver(Receiver& r, int64_t nowMs, ReceiverOutput& out);

// The progress line of the file being received ("" when none).
std::string progressLine(const Receiver& r);

// True for a name the receiver writes: plain, no path parts, no control characters.
bool safeFileName(std::string_view name);

}  // namespace gabbler::gbterm
