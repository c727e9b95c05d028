// The telnet input filter on whatever a client sends: the first byte picks the size of
// the pieces the stream arrives in, and any split must give the same data and answers.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_door.hpp"
#include "platform/telnet.hpp"

using namespace gabbler;
namespace telnet = gabbler::platform::telnet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view stream = fuzz::bytesOf(data + 1, size - 1);
  telnet::State whole;
  std::string wholeReplies;
  telnet::greeting(whole);
  const std::string wholeData = telnet::filterInput(whole, stream, wholeReplies);

  telnet::State pieces;
  std::string pieceReplies;
  telnet::greeting(pieces);
  std::string pieceData;
  const size_t piece = size_t(data[0]) % 13 + 1;
  for (size_t at = 0; at < stream.size(); at += piece)
    pieceData += telnet::filterInput(pieces, stream.substr(at, piece), pieceReplies);

  if (pieceData != wholeData || pieceReplies != wholeReplies) abort();
  if (wholeData.size() > stream.size()) abort();  // data out of nothing
  if (whole.sub.size() > telnet::maxSubnegotiation) abort();
  // What the door sends back is escaped so that the client reads it unchanged.
  const std::string out = telnet::filterOutput(wholeData);
  if (out.size() < wholeData.size()) abort();
  return 0;
}
