// The subject and privacy of a chat the caller has just created.
#pragma once

#include <cstdint>
#include <string>

#include "door/context.hpp"

namespace gabbler {

struct NewChat {
  std::string subject;
  int16_t openFlag = 1;
};
// Asks for them where needed (a fixed subject, a sysop chat and the configuration decide
// the rest).
NewChat decideNewChat(Door& door);

}  // namespace gabbler
