// Placeholder until the transfer protocol lands: frames are not read yet and there is no
// download to cancel.
#include "door/download/gbp_session.hpp"

namespace gabbler {

void receiveFrame(Door&) {}
void cancelDownload(Door&) {}
void endGbpSession(Door&) {}

}  // namespace gabbler
