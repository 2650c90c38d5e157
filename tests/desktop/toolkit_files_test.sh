#!/usr/bin/env bash
# pmtavix opens none of the toolkit's own preference files, neither the
# system's (/etc/fltk/...) nor the user's (~/.fltk/...), for reading or
# writing. Every open of the whole run is recorded (first_use_trace, which
# also keeps the ports out of reach, so the run is the no-chip one: the
# message box, closed with Return). Run under tests/with-xvfb.
# Usage: toolkit_files_test.sh FIRST_USE_TRACE PMTAVIX
set -u
trace=$1 pmtavix=$2
. "$(dirname "$0")/../x_session.sh"
dir=$work
mkdir "$dir/home"
export HOME=$dir/home USER_INI=$dir/profile.ini

has_window() { [[ -n "$(viewable_toplevels)" ]]; }

"$trace" --out "$dir/events" -- "$pmtavix" 2>"$dir/stderr" &
pid=$!
if ! wait_for 20 has_window; then
  echo "FAIL: no message box appeared"; cat "$dir/stderr"; exit 1
fi
box=$(viewable_toplevels | head -n1)
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
wait_for 10 exited || { xdotool windowclose "$box" 2>/dev/null; wait_for 5 exited; }
wait "$pid"
status=$?
pid=""

fail=0
[[ $status -eq 255 ]] || { echo "FAIL: exit status $status, expected 255 (no chip)"; fail=1; }
grep -q '^connect .*/tmp/.X11-unix/X' "$dir/events" || { echo "FAIL: no connection to the X server was recorded"; fail=1; }
touched=$(grep -E '^(open|mkdir) [^|]*(fltk\.prefs|/\.fltk(/| )|/etc/fltk)' "$dir/events" | cut -d'|' -f1)
[[ -z "$touched" ]] || { echo "FAIL: toolkit preference files opened:"; echo "$touched"; fail=1; }
left=$(find "$dir/home" -mindepth 1 | head -n3)
[[ -z "$left" ]] || { echo "FAIL: files in the home folder: $left"; fail=1; }
[[ $fail -eq 0 ]] && echo "1 passed, 0 failed"
exit $fail
