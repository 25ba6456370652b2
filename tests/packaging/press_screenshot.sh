#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Presses a decoder's "S" button the way a user does and waits for the picture.
#
#   press_screenshot.sh PNG COMMAND [ARG...]
#
# Runs inside an X server (xvfb-run): starts COMMAND, a decoder with a file to
# open, waits for its window, clicks the "S" button with the mouse and waits
# until the converter has written PNG and removed the bitmap it came from.
# Exit status 0 when it has, 1 otherwise (with the program's output).
set -euo pipefail

png=$1
shift
bmp=${png%.png}.bmp
log=$(mktemp "${TMPDIR:-/tmp}/k2-press-XXXXXX")
"$@" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$log"' EXIT

failed() {
  echo "$*" >&2
  sed 's/^/  program: /' "$log" >&2
  exit 1
}

window=$(timeout 30 xdotool search --sync --onlyvisible --name "Telemetry Decoder" | head -n 1) ||
  failed "no window of: $*"
[[ -n $window ]] || failed "no window of: $*"
sleep 2  # the file is loaded and the chart drawn once the window is up

# The "S" button is the first control of the bottom row: 8 px from the left
# edge, its middle 19 px above the window's bottom edge in every program.
height=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p')
xdotool mousemove --window "$window" 24 $((height - 19)) click 1

for _ in $(seq 150); do
  if [[ -s $png && ! -e $bmp ]]; then
    exit 0
  fi
  sleep 0.2
done
if [[ -e $bmp ]]; then
  failed "$bmp was saved, but no converter turned it into $png"
fi
failed "no $png after pressing S in: $*"
