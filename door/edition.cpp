/*
 * Fixes is386Edition at build time: true only where GABBLER_386 is defined.
 */
#include "door/context.hpp"

namespace gabbler {
#ifdef GABBLER_386
const bool is386Edition = true;
#else
const bool is386Edition = false;
#endif
}  // namespace gabbler
