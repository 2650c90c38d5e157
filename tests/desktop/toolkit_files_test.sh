#!/usr/bin/env bash
# pmtavix opens none of the toolkit's own preference files, neither the
# system's (/etc/fltk/...) nor the user's (~/.fltk/...), for reading or
# writing. Every open of the whole run is recorded (first_use_trace, which
# also keeps the ports out of reach, so the run is the no-chip one: the
# message box, closed with Return). Run under tests/with-xvfb.
# Usage: toolkit_files_test.sh FIRST_USE_TRACE PMTAVIX
set -u
trace=$1 pmtavix=$2
dir=$(mktemp -d)
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir "$dir/home"
export HOME=$dir/home USER_INI=$dir/profile.ini

wait_for() {  # SECONDS COMMAND...
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS >= end)) && return 1
    sleep 0.1
  done
}
viewable_toplevels() {
  local id
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  done
}
has_window() { [[ -n "$(viewable_toplevels)" ]]; }
exited() { ! kill -0 "$pid" 2>/dev/null; }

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
