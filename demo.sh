#!/usr/bin/env bash
# Builds everything, makes a demo installation in ./demo and starts the door there as the
# sysop's local session, with the demo line server for telnet callers beside it
# (telnet 127.0.0.1 2323). Run it again in a second terminal while the first door runs: that
# door takes the next line and another name, so you can chat with yourself.
set -euo pipefail
cd "$(dirname "$0")"
echo "Building the door and the setup (a few minutes the first time; log in build/demo-build.log)..."
mkdir -p build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >build/demo-build.log
set +o pipefail
cmake --build build -j "$(nproc)" --target gabbler gb386 gbsetup gbdemo gbserve 2>&1 | tee -a build/demo-build.log |
  { grep --line-buffered -E '^\[ *[0-9]+%\] (Building|Linking)' |
    sed -u -E 's#^\[ *([0-9]+)%\] ([A-Za-z]+) .* ([^ ]*/)?([^ /]+)$#  \1%  \2 \4#; s/\.o$//'; true; }
status=${PIPESTATUS[0]}
set -o pipefail
if [ "$status" != 0 ]; then
  echo "The build failed; see build/demo-build.log" >&2
  exit 1
fi

export GABBLER="$PWD/demo/"
mkdir -p demo
if [ ! -s demo/GABBLER.DAT ]; then
  build/gbdemo "$GABBLER"
  build/gbsetup /R
fi
build/gbsetup /?
echo
# Telnet callers beside the sysop: the demo line server gives each connection a line and a
# door of its own. A second demo.sh finds the port taken and leaves the first one serving.
build/gbserve --port 2323 >build/gbserve.log 2>&1 &
serve=$!
sleep 0.5
if kill -0 "$serve" 2>/dev/null; then
  trap 'kill "$serve" 2>/dev/null' EXIT
  echo "Callers (in other terminals):  telnet 127.0.0.1 2323"
else
  echo "No line server started (port 2323 taken?); see build/gbserve.log"
fi
echo "Starting the door as the sysop (local session). ESC at the chat menu leaves it."
sleep 2
tools/demo/demo_door.sh "$PWD/build"
