// The help file of the demo installation, shown by "?" in the chat menu and ESC ? in a
// chat. A sysop writes his own; this one says what the keys do.
#pragma once

namespace gabbler::demo {

inline constexpr const char* chatInfoText =
    "Welcome to the chat of the Gabbler Demo BBS\r\n"
    "\r\n"
    "In the chat menu:\r\n"
    "  A..T      join a chat (an empty one asks you for its subject)\r\n"
    "  V         see who is in which chat\r\n"
    "  U         see who is on the other lines of the BBS (Remote Access, SuperBBS)\r\n"
    "  ?         this text\r\n"
    "  ESC       back to the BBS\r\n"
    "\r\n"
    "While chatting, just type: everybody in the chat sees your keys as you type\r\n"
    "them, each chatter in a window of his own, yours at the bottom. ESC opens the\r\n"
    "menu bar:\r\n"
    "  V         users on other lines: send a message, ask them in, or force them\r\n"
    "  P         page the sysop          D   download files while chatting\r\n"
    "  M         one-liners to a chatter, save your window as a message\r\n"
    "  W         redraw or empty your window\r\n"
    "  A         chat settings: private chat, new subject\r\n"
    "  I         information about this chat\r\n"
    "  L         leave the chat\r\n"
    "\r\n"
    "Be kind to each other. Have fun!\r\n";

}  // namespace gabbler::demo
