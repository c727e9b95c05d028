// A read without the lock question, for the text poll's quick look.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.hpp"

namespace gabbler::platform {

// Reads like Files::read but does not ask whether another open holds a lock over the range:
// for a look whose answer is trusted only when it shows that nothing changed. Asking costs
// a walk over every lock on the file, and a shared exchange file has one for every open
// of it, so with many doors the question costs more than the read. Files other than the
// POSIX ones are read the ordinary way.
int peekFile(Files& files, Handle handle, int64_t position, void* buffer, size_t count, size_t& got);

}  // namespace gabbler::platform
