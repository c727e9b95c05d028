// Input poll, line editor and menu bar state.
#pragma once

#include <cstdint>
#include <string>

namespace gabbler {

struct InputState {
  bool sysopTyping = false;      // the sysop types into the caller's window
  bool lineInputActive = false;  // readLine runs
  bool menuBarShown = false;     // the ESC menu bar covers the top of the own window
  int16_t promptRow = 0;         // where prompts in the chat screen are read
  bool inputUndisturbed = false; // set before each poll of readLine; drawing clears it
  int16_t inputColumn = 0;       // column after the prompt and the answer so far
  int32_t lastTimeCheck = 0;     // tick count of the last time check of pollInput
  bool keyWaiting = false;       // waitKey runs
  // The open input line as drawn (the sysop's view toggle draws it again locally).
  int16_t lineRow = 0;
  int16_t lineMaxLength = 0;
  std::string linePrompt;
  std::string lineAnswer;
};

}  // namespace gabbler
