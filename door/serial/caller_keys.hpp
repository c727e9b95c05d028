// The caller's keys as today's terminals send them, turned into the forms the door reads:
// DEL as backspace, the xterm cursor, Home and End keys as their ANSI-BBS sequences, and
// UTF-8 characters as their code page 437 bytes. Pure, over the bytes that arrived.
#pragma once

#include <string>
#include <string_view>

namespace gabbler {

enum class KeyFront { ready, needMore };

// Rewrites the front of `pending` (bytes from the caller, oldest first) so that its first
// byte is the next key as the door reads it. Gives needMore when the front is the start of
// a UTF-8 character whose rest has not arrived yet (nothing is taken then). An invalid
// UTF-8 byte is dropped; a character code page 437 has no glyph for becomes "?".
// Escape sequences are rewritten only when whole in `pending`: a lone ESC is a key.
KeyFront normalizeKeyFront(std::string& pending, bool utf8);

// How many bytes the front of `pending` needs before normalizeKeyFront can decide on it:
// more than pending holds while an escape sequence or a UTF-8 character may go on. The key
// reader takes no byte from the line beyond these.
size_t bytesToDecide(std::string_view pending, bool utf8);

// Code page 437 text for a UTF-8 terminal: bytes 127 to 255 as their characters, control
// codes (ESC, CR, LF, the ANSI sequences) as they are.
std::string cp437ToUtf8Text(std::string_view text);

// One UTF-8 character (its whole bytes) as code page 437; 0 when it has no glyph there
// that is not a control code.
unsigned char utf8CharacterToCp437(std::string_view character);

}  // namespace gabbler
