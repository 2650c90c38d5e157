# Shell helpers of the end-to-end tests that drive pmtavix through the X
# server; sourced, after `set -u`, by the scripts under tests/desktop and
# tests/sharing (each runs under tests/with-xvfb).
#
# Sets up $work (a scratch folder, removed at the end), $pid (the program
# the script starts; ended at the end, as is every process in $also_end),
# $failures with fail() and note(), and the chip lock of the run inside
# $work, away from the machine's readers.

work=$(mktemp -d)
pid=""
also_end=()
failures=0
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  local p
  for p in "${also_end[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export TAVIX_LOCK_DIR=$work

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "-- $*"; }

# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS >= end)) && return 1
    sleep 0.1
  done
}

exited() { ! kill -0 "$pid" 2>/dev/null; }

main_window() { xdotool search --onlyvisible --name '^LM78 monitor$' 2>/dev/null | head -n1; }
have_main_window() { [[ -n "$(main_window)" ]]; }
# Top-level windows, topmost first, as the X server stacks them.
stacking() { xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
viewable_toplevels() {
  local id
  for id in $(stacking); do
    viewable "$id" && echo "$id"
  done
}
override_redirect() { xwininfo -id "$1" | grep -q 'Override Redirect State: yes'; }

# The readout panel of window $win, as pixels: its lower part, away from the
# title bar, whose colours follow the activation.
snapshot() {
  import -window "$win" "$work/whole.png" 2>/dev/null &&
    convert "$work/whole.png" -gravity South -crop 100%x60%+0+0 +repage "$1"
}
pixels_differ() {  # A B: some pixel differs
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1 >/dev/null)
  [[ "${n%% *}" != 0 ]]
}

# open_menu: the second button on window $win; true once a new
# override-redirect window (the pop-up menu) is on screen.
open_menu() {
  viewable_toplevels | sort >"$work/windows.before"
  xdotool mousemove --window "$win" 30 20 click 3
  menu_shown() {
    local id
    for id in $(viewable_toplevels | sort | comm -13 "$work/windows.before" -); do
      override_redirect "$id" && return 0
    done
    return 1
  }
  wait_for 10 menu_shown
}

# end_by_f3: F3 in window $win; waits for $pid to end and sets $status to
# its exit status (false when it did not end within 20 s).
end_by_f3() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key F3
  wait_for 20 exited || return 1
  wait "$pid"
  status=$?
  pid=""
}
