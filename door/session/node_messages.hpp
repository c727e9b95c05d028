// Messages to callers on other lines through the BBS's own node message files: NODEn.RA
// for Remote Access, TOLINEn for SuperBBS. The BBS on that line shows them (or, for a
// forced caller, runs the command in them).
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

enum class NodeAction { send, ask, force };

enum class Delivery {
  sent,
  waiting,  // a message for that line is there already (it was never overwritten)
  failed,   // the file could not be made
};

// The node message file for line n of this installation ("" for BBS types without one).
std::string nodeMessagePath(const Door& door, int line);

// The bytes of the message files, exactly as the BBS reads them. `message` is the typed
// text of a send; the caller's typed text never becomes a control line.
std::string remoteAccessMessage(const Door& door, NodeAction action, const std::string& message);
std::string superBbsMessage(const Door& door, NodeAction action, const std::string& message);

// Creates the message file for line n (only when none exists: exclusive create) and
// writes the message in one go.
Delivery deliverNodeMessage(Door& door, int line, NodeAction action, const std::string& message);

// The status text after a delivery to `name`.
std::string deliveryStatus(const Door& door, Delivery delivery, NodeAction action,
                           const std::string& name);

}  // namespace gabbler
