// The page command of the shell variant, built from the configured template.
#pragma once

#include <string>

namespace gabbler {

struct PageCommandValues {
  std::string tunePath;  // "*S"
  std::string name;      // "*N": the caller's name
  int line = 0;          // "*L"
  std::string reason;    // "*R": the reason for the chat, may be empty
};

// The reason as the command gets it: blanks as "_", "[No_Reason_Specified]" when empty.
std::string pageCommandReason(const std::string& reason);

// Replaces the first "*S", "*N", "*L" and "*R" of the template, each once and only in
// the template's own text (never inside a value put in before). The tune path, the name
// and the reason go in shell-quoted, blanks of the name and reason as "_": whatever the
// caller typed reaches the command as one literal argument.
std::string buildPageCommand(const std::string& commandTemplate, const PageCommandValues& values);

}  // namespace gabbler
