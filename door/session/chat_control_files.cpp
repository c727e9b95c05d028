// Placeholder until the chat control files land.
#include "door/session/chat_control_files.hpp"

namespace gabbler {

void readFixedSubjects(Door& door) {
  door.session.fixedSubject.assign(size_t(door.config.chatCount > 0 ? door.config.chatCount : 0), "");
}
int checkChatAccess(Door&, int) { return 1; }
int checkFlags(Door&, const std::array<std::string, 4>&, const std::array<std::string, 4>&) {
  return 1;
}

}  // namespace gabbler
