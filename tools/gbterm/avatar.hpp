// The door's screen output for the user's terminal: Avatar codes become ANSI, code page
// 437 becomes UTF-8; ANSI sequences pass as they are.
#pragma once

#include <string>
#include <string_view>

namespace gabbler::gbterm {

struct AvatarDecoder {
  std::string pending;  // an Avatar or ANSI sequence not yet whole
};

// Translates the bytes (sequences may be split across calls).
std::string avatarToAnsi(AvatarDecoder& d, std::string_view bytes);

}  // namespace gabbler::gbterm
