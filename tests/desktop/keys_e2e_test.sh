#!/usr/bin/env bash
# The keyboard, the stacking and the window manager's view of the real
# pmtavix in front of the emulated chip (chipsim), as a table of cases. Every
# key goes through the X server (xdotool's XTEST), into the window that has
# the X focus, which the test gives explicitly: there is no window manager.
# Run under tests/with-xvfb.
# Usage: keys_e2e_test.sh PMTAVIX CHIPSIM PROFILE_ENTRY [PATTERN]
# With PATTERN (an extended regular expression) only the cases whose names
# match it run.
set -u
pmtavix=$1
chipsim=$2
profile_entry=$3
only=${4:-}
scenario=$(dirname "$0")/../../tools/chipsim/scenarios/w83782d.scn

. "$(dirname "$0")/../x_session.sh"

# Each case is one start of the program with a fresh profile, then its steps
# in order; a step that fails ends the case. Steps:
#   store KEY VALUE      profile word before the start (Options, Refresh)
#   open menu|setup|about  the pop-up menu of the second mouse button, and
#                        the item
#   focus WINDOW         the X keyboard focus to main, setup or about
#   key KEY...           keys, one after another (xdotool names)
#   gone WINDOW          the window goes away
#   shown WINDOW         the window (main, setup, about, menu) appears
#   menu-at-corner       the open menu's upper left corner is the window's
#   refreshes N          N more refresh passes happen at the chip
#   above A B            A is above B in the X stacking order
#   title WINDOW on|off  its title bar is drawn active or inactive
#   in-tasklist WINDOW   no _NET_WM_STATE_SKIP_TASKBAR on it
#   transient WINDOW     out of the task list, a transient of the main window
#   class WINDOW         WM_CLASS "pmtavix", "Pmtavix"
#   exits STATUS         the program ends with that status
#   stored KEY VALUE     after the end, the profile word
CASES=(
  # ---- Enter presses the focused push button, else the default one
  "Enter on the slider is Ok|open setup; focus setup; key End Return; gone setup; focus main; key F3; exits 0; stored Refresh 5500"
  "keypad Enter on the slider is Ok|open setup; focus setup; key End KP_Enter; gone setup; focus main; key F3; exits 0; stored Refresh 5500"
  "Enter on a focused Ok|open setup; focus setup; key End Tab Return; gone setup; focus main; key F3; exits 0; stored Refresh 5500"
  "Enter on a focused Cancel|open setup; focus setup; key End Tab Tab Return; gone setup; focus main; key F3; exits 0; stored Refresh 2000"
  "Enter in About|open about; focus about; key Return; gone about; focus main; key F3; exits 0"
  # ---- Escape: Cancel, or DID_CANCEL for a dialog without one; not the main window
  "Escape in Setup cancels|open setup; focus setup; key End Escape; gone setup; focus main; key F3; exits 0; stored Refresh 2000"
  "Escape ends About|open about; focus about; key Escape; gone about; focus main; key F3; exits 0"
  "the main window ignores Escape|focus main; key Escape ctrl+b F3; exits 0; stored Options 1"
  # ---- the slider's keys, and the arm of the longest interval
  "Home is the first increment|open setup; focus setup; key Home Return; gone setup; focus main; key F3; exits 0; stored Refresh 500"
  "Page Down and Page Up step|store Refresh 5000; open setup; focus setup; key Page_Down Page_Up Return; gone setup; focus main; key F3; exits 0; stored Refresh 5500"
  "5500 ms opens at the far right|store Refresh 5500; open setup; focus setup; key Left Right Return; gone setup; focus main; key F3; exits 0; stored Refresh 5500"
  # ---- the context-menu keys
  "Shift+F10 opens the menu at the corner|focus main; key shift+F10; shown menu; menu-at-corner; key s; shown setup; focus setup; key Escape; gone setup; focus main; key F3; exits 0"
  "the Menu key opens the menu at the corner|focus main; key Menu; shown menu; menu-at-corner; key Escape; focus main; key F3; exits 0"
  # ---- Alt+F4 with and without the title bar
  "Alt+F4 closes the window|focus main; key alt+F4; exits 0; stored Options 5"
  "Alt+F4 closes it without its title bar|focus main; key ctrl+b alt+F4; exits 0; stored Options 1"
  # ---- always on top (Ctrl+A) keeps the owned windows above their owner
  "on top: the menu stays above|store Refresh 500; focus main; key ctrl+a; open menu; refreshes 2; above menu main; key Escape; focus main; key F3; exits 0"
  "on top: Setup stays above|store Refresh 500; focus main; key ctrl+a; open setup; refreshes 2; above setup main; focus setup; key Escape; gone setup; focus main; key F3; exits 0"
  "on top: About stays above|store Refresh 500; focus main; key ctrl+a; open about; refreshes 2; above about main; focus about; key Escape; gone about; focus main; key F3; exits 0"
  # ---- the window manager's view, and the active title bar
  "task list and class|in-tasklist main; class main; open setup; transient setup; class setup; focus setup; key Escape; gone setup; open about; transient about; focus about; key Escape; gone about; focus main; key F3; exits 0"
  "a modal dialog is the active one|focus main; title main on; open setup; title setup on; title main off; key Escape; gone setup; title main on; key F3; exits 0"
)

declare -A TITLES=([main]='^LM78 monitor$' [setup]='^Setup$' [about]='^About$')
window_id() {  # NAME: the visible window, or nothing
  if [[ $1 == menu ]]; then
    menu_window
  else
    local id
    id=$(xdotool search --onlyvisible --name "${TITLES[$1]}" 2>/dev/null | head -n1)
    [[ -n $id ]] && printf '0x%x\n' "$id"
  fi
}
has_window() { [[ -n "$(window_id "$1")" ]]; }
no_window() { [[ -z "$(window_id "$1")" ]]; }
# The open pop-up menu: a viewable override-redirect window.
menu_window() {
  local id
  for id in $(stacking); do
    viewable "$id" && override_redirect "$id" && { echo "$id"; return; }
  done
}
corner() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x "," y}'; }
# Refresh passes so far: selections of the mainboard temperature register.
passes() { awk '$4 == "out" && $5 == "0x295" && $6 == "0x27" {n++} END {print n + 0}' "$work/trace" 2>/dev/null || echo 0; }
passes_at_least() { (($(passes) >= $1)); }
# The colour of the title bar between the system menu button and the
# title, as 0xRRGGBB.
title_colour() {
  import -window "$1" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -format "0x%[hex:p{30,6}]" info: 2>/dev/null
}
title_is() { [[ "$(title_colour "$1")" == "$2" ]]; }
net_wm_state() { xprop -id "$1" _NET_WM_STATE; }

step() {  # WORDS...: one step of a case; 1 when it failed
  local what=$1
  shift
  local id
  case $what in
  store) "$profile_entry" "$1" "$2" ;;
  open)
    local item=""
    [[ $1 == setup ]] && item=s
    [[ $1 == about ]] && item="Up Up Return"
    id=$(window_id main)
    xdotool mousemove --window "$id" 30 20 click 3 && wait_for 10 has_window menu || return 1
    [[ -z $item ]] || { xdotool key $item && wait_for 10 has_window "$1"; } ;;
  focus)
    id=$(window_id "$1") && [[ -n $id ]] && xdotool windowfocus --sync "$id" ;;
  key) xdotool key --delay 50 "$@" ;;
  gone) wait_for 10 no_window "$1" ;;
  shown) wait_for 10 has_window "$1" ;;
  menu-at-corner) [[ "$(corner "$(window_id menu)")" == "$(corner "$(window_id main)")" ]] ;;
  refreshes)
    local want=$(($(passes) + $1))
    wait_for 20 passes_at_least "$want" ;;
  above)
    local a b order
    a=$(window_id "$1") b=$(window_id "$2")
    order=$(stacking | grep -n -x -e "$a" -e "$b" | cut -d: -f2 | tr '\n' ' ')
    [[ -n $a && "$order" == "$a $b " ]] || { echo "   stacking, top first: $order($1 $a, $2 $b)"; return 1; } ;;
  title)
    local want
    [[ $2 == on ]] && want=0x003090 || want=0x909090
    wait_for 5 title_is "$(window_id "$1")" "$want" ||
      { echo "   title bar of $1: $(title_colour "$(window_id "$1")"), expected $want"; return 1; } ;;
  in-tasklist) ! net_wm_state "$(window_id "$1")" | grep -q SKIP_TASKBAR ;;
  transient)
    id=$(window_id "$1")
    net_wm_state "$id" | grep -q SKIP_TASKBAR &&
      [[ "$(xprop -id "$id" WM_TRANSIENT_FOR | awk '{print $NF}')" == "$(window_id main)" ]] ;;
  class) [[ "$(xprop -id "$(window_id "$1")" WM_CLASS)" == 'WM_CLASS(STRING) = "pmtavix", "Pmtavix"' ]] ;;
  exits)
    wait_for 10 exited || return 1
    wait "$pid"
    local status=$?
    pid=""
    ((status == $1)) || { echo "   exit status $status"; return 1; } ;;
  stored)
    local got
    got=$("$profile_entry" "$1") || got=none
    [[ "$got" == "4 $2" ]] || { echo "   stored $1: '$got'"; return 1; } ;;
  *) echo "   unknown step $what"; return 1 ;;
  esac
}

for row in "${CASES[@]}"; do
  name=${row%%|*}
  steps=${row#*|}
  [[ -n $only ]] && ! grep -qE -- "$only" <<<"$name" && continue
  echo "-- $name"
  rm -f "$work/profile.ini" "$work/trace"
  export USER_INI=$work/profile.ini
  # The profile words come before the start.
  IFS=';' read -ra list <<<"$steps"
  started=false
  ok=true
  for s in "${list[@]}"; do
    read -ra words <<<"$s"
    if [[ ${words[0]} != store ]] && ! $started; then
      "$chipsim" --scenario "$scenario" --trace "$work/trace" -- "$pmtavix" &
      pid=$!
      started=true
      wait_for 15 has_window main || { echo "   no main window"; ok=false; break; }
    fi
    if ! step "${words[@]}"; then
      echo "   step failed: ${words[*]}"
      ok=false
      break
    fi
  done
  if [[ -n "$pid" ]]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
  fi
  $ok || { echo "FAIL: $name" >&2; failures=$((failures + 1)); }
done

((failures == 0)) && echo "all keyboard and stacking cases passed"
exit $((failures > 0))
