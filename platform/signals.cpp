/*
 * Turns hang-up and termination signals into one flag that is polled, and switches the
 * dispositions between the door's own and the defaults.
 */
#include "platform/signals.hpp"

#include <signal.h>

namespace gabbler::platform {

namespace {

// Written by the handler while ordinary code reads it, hence volatile sig_atomic_t.
volatile sig_atomic_t lineSignal = 0;

extern "C" void onLineSignal(int) { lineSignal = 1; }

void setDisposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting poll() returns with EINTR
  sigaction(signal, &action, nullptr);
}

}  // namespace

void installLineSignals() {
  setDisposition(SIGHUP, onLineSignal);
  setDisposition(SIGTERM, onLineSignal);
  setDisposition(SIGPIPE, SIG_IGN);
}

bool lineSignalReceived() { return lineSignal != 0; }

void clearLineSignal() { lineSignal = 0; }

// Called between fork and exec, so it must stay limited to async-signal-safe calls.
void restoreDefaultSignals() {
  setDisposition(SIGHUP, SIG_DFL);
  setDisposition(SIGTERM, SIG_DFL);
  setDisposition(SIGPIPE, SIG_DFL);
}

}  // namespace gabbler::platform
