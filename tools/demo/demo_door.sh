#!/usr/bin/env bash
# Starts one door of the demo installation $GABBLER on the first free line. Local doors: the
# first is the sysop on line 0, each further one (started while the others run) takes the next
# line and a name of its own, so that they can chat with each other. With --remote the door
# serves a caller on its standard input and output (a pseudo terminal socat or a BBS made),
# from line 1 on. A line is taken by a lock on <installation>/LINE<n>.LCK that the door
# holds as long as it runs.
#   usage: demo_door.sh BUILD_DIR [--remote]   (GABBLER names the installation, ending in /)
set -euo pipefail
build=${1:?usage: demo_door.sh BUILD_DIR [--remote]}
remote=${2:-}
home=${GABBLER:?GABBLER must name the demo installation}
line=0
if [ "$remote" = "--remote" ]; then line=1; fi
while :; do
  exec 9>"${home}LINE${line}.LCK"
  if flock -n 9; then break; fi
  exec 9>&-
  line=$((line + 1))
  if [ "$line" -gt 254 ]; then
    echo "Every demo line is taken." >&2
    exit 1
  fi
done
cd "$home"
if [ "$remote" = "--remote" ]; then
  # An ANSI caller at 38400 BPS with a 24-line screen; he is the line's caller, not the sysop.
  unset GABBLER_SYSOP_CONSOLE
  exec "$build/gabbler" /P1 /R38400 /G1 /S24 "/N$line" /FCaller "/LLine$line" /C100 /T60
fi
args=("/N$line")
if [ "$line" -gt 0 ]; then
  args+=("/FGuest" "/LLine$line" "/C100" "/T120")
fi
echo "Starting the door on line $line."
# This terminal is the sysop's own: his keys (ALT-J shell, time, view) work here.
export GABBLER_SYSOP_CONSOLE=1
exec "$build/gabbler" "${args[@]}"
