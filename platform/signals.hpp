// Signals that end a call: a lost connection arrives as SIGHUP, a shutdown as SIGTERM.
// Both only raise a flag that the door's carrier test reads, so the door leaves through
// its normal carrier-loss path (user record written back, chat left) instead of dying.
#pragma once

namespace gabbler::platform {

// SIGHUP and SIGTERM set the flag; SIGPIPE is ignored (a write to a closed connection
// fails with EPIPE instead). Interrupted waits return at once.
void installLineSignals();

// True once SIGHUP or SIGTERM arrived. Async-signal-safe flag, read without a system call.
bool lineSignalReceived();

// Tests: forget an earlier signal.
void clearLineSignal();

// For a child process about to run another program: the default dispositions again (an
// ignored SIGPIPE would otherwise be inherited through exec).
void restoreDefaultSignals();

}  // namespace gabbler::platform
