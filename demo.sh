#!/usr/bin/env bash
# Builds everything, makes a demo installation in ./demo and starts the door there as the
# sysop's local session. Run it again to start another local door beside the first one
# (in a second terminal) and chat with yourself.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target gabbler gb386 gbsetup gbdemo >/dev/null

export GABBLER="$PWD/demo/"
mkdir -p demo
if [ ! -s demo/GABBLER.DAT ]; then
  build/gbdemo "$GABBLER"
  build/gbsetup /R
fi
build/gbsetup /?
echo
echo "Starting the door as the sysop (local session). ESC at the chat menu leaves it."
sleep 1
# This terminal is the sysop's own: his keys (ALT-J shell, time, view) work here.
export GABBLER_SYSOP_CONSOLE=1
cd demo && exec ../build/gabbler
