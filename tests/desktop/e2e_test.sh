#!/usr/bin/env bash
# The real pmtavix in front of the emulated chip (chipsim), driven through
# the X server with xdotool as a user would. Run under tests/with-xvfb.
# Usage: e2e_test.sh PMTAVIX CHIPSIM PROFILE_ENTRY
set -u
pmtavix=$1
chipsim=$2
profile_entry=$3

. "$(dirname "$0")/../x_session.sh"
# pmtavix's home: it must stay empty (the profile is USER_INI, elsewhere), so
# the toolkit keeps no files of its own there.
mkdir "$work/home"

geometry() { xdotool getwindowgeometry --shell "$1"; }  # WINDOW X Y WIDTH HEIGHT
height_of() { geometry "$1" | sed -n 's/^HEIGHT=//p'; }
x_of() { geometry "$1" | sed -n 's/^X=//p'; }

# A board whose readings the test knows; the second version changes the
# mainboard temperature, the chassis fan and +5V.
board() {  # TEMP1 FAN1 V5
  printf '%s\n' "chip w83782d" "chipid 0x30" "reg 0x47 0x50" "reg 0x4B 0x80" \
    "reg 0x28 $2" "reg 0x29 135" "reg 0x2A 100" "reg 0x27 $1" "reg 1:0x50 35" "reg 2:0x50 38" \
    "reg 0x20 125" "reg 0x22 206" "reg 0x23 $3" "reg 0x24 197" "reg 0x25 213" "reg 0x26 207"
}

# ------------------------------------------------------- with a W83782D
note "W83782D: window, readings, refresh, keys, menu, drag, exit"
board 40 150 188 >"$work/board.scn"
export USER_INI=$work/profile.ini
HOME=$work/home "$chipsim" --scenario "$work/board.scn" --trace "$work/trace" -- "$pmtavix" &
pid=$!

if ! wait_for 15 have_main_window; then
  fail "no window named 'LM78 monitor' appeared"
  exit 1
fi
win=$(main_window)
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1

# A changed board shows at one of the next refreshes (every 2 s).
snapshot "$work/before.png"
board 77 90 201 >"$work/board.scn"
changed() { snapshot "$work/after.png" && pixels_differ "$work/before.png" "$work/after.png"; }
wait_for 8 changed || fail "the window did not change after the board changed"

# Ctrl+B hides the title bar: the frame loses its height.
h0=$(height_of "$win")
xdotool key ctrl+b
shorter() { (($(height_of "$win") < h0)); }
wait_for 5 shorter || fail "Ctrl+B did not lower the window (height $h0 -> $(height_of "$win"))"
# Ctrl+A: always on top.
xdotool key ctrl+a
sleep 0.3

# Dragging the body moves the window.
x0=$(x_of "$win")
xdotool mousemove --window "$win" 10 30 mousedown 1
sleep 0.2
xdotool mousemove_relative --sync 40 25
sleep 0.2
xdotool mouseup 1
sleep 0.3
(($(x_of "$win") != x0)) || fail "dragging the body did not move the window"

# The second button opens the pop-up menu: a new override-redirect window.
open_menu || fail "the right button opened no menu window"
xdotool key Escape
sleep 0.3

# F3 ends the program with status 0 and saves the options.
end_by_f3 || fail "F3 did not end the program"
((status == 0)) || fail "exit status $status after F3, expected 0"
# Default 5 (Celsius, title bar) with the title bar off and on top on: 3.
options=$("$profile_entry" Options) || options="none"
[[ "$options" == "4 3" ]] || fail "stored Options '$options', expected length 4 value 3"
refresh=$("$profile_entry" Refresh) || refresh="none"
[[ "$refresh" == "4 2000" ]] || fail "stored Refresh '$refresh', expected length 4 value 2000"

# The trace: the first pass read the first board, a pass after the reload
# the second (mainboard 77 = 0x4d).
if ! grep -q 'out 0x295 0x27' "$work/trace"; then
  fail "the trace shows no reading of the mainboard temperature"
else
  temps=$(awk '$4 == "out" && $5 == "0x295" {reg = $6; next}
               $4 == "in" && $5 == "0x296" && reg == "0x27" {print $6}' "$work/trace" | uniq | tr '\n' ' ')
  [[ "$temps" == "0x28 0x4d " ]] || fail "mainboard readings in the trace: '$temps', expected '0x28 0x4d '"
fi
grep -q '!' "$work/trace" && fail "the trace flags accesses: $(grep '!' "$work/trace" | head -n3)"

# ------------------------------------------------------------ no chip
note "no chip: one message box, status 255, no profile"
export USER_INI=$work/absent.ini
HOME=$work/home "$chipsim" --chip absent -- "$pmtavix" &
pid=$!
has_window() { [[ -n "$(viewable_toplevels)" ]]; }
if wait_for 15 has_window; then
  sleep 0.5
  boxes=$(viewable_toplevels | wc -l)
  ((boxes == 1)) || fail "$boxes windows instead of one message box"
  have_main_window && fail "the main window appeared without a chip"
  box=$(viewable_toplevels | head -n1)
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_for 10 exited || { xdotool windowclose "$box" 2>/dev/null; wait_for 5 exited; }
else
  fail "no message box appeared"
fi
wait_for 5 exited || fail "the program did not end after its message box"
kill "$pid" 2>/dev/null
wait "$pid"
status=$?
pid=""
((status == 255)) || fail "exit status $status without a chip, expected 255"
[[ -e "$work/absent.ini" ]] && fail "the profile was created without a chip"

left=$(find "$work/home" -mindepth 1 | head -n3)
[[ -z "$left" ]] && note "nothing was written to the home folder" || fail "files in the home folder: $left"

((failures == 0)) && echo "all end-to-end checks passed"
exit $((failures > 0))
