#!/usr/bin/env bash
# A reader that takes the chip lock and never lets it go, beside the real
# pmtavix under chipsim: the window still opens (its presence test goes on
# after the wait, with one line on stderr), makes no pass while the lock is
# held, stays responsive (its menu opens), says so once and not once per
# tick, and refreshes as soon as the holder has gone. Run under
# tests/with-xvfb.
# Usage: lock_holder_test.sh PMTAVIX CHIPSIM
set -u
pmtavix=$1
chipsim=$2

. "$(dirname "$0")/../x_session.sh"
holder=""

export LC_ALL=C USER_INI=$work/profile.ini
lock=$work/tavix-0x290.lock
# Refresh every 500 ms (the profile holds the interval as a 32-bit word).
printf '[TAVIX]\nRefresh=F4010000\n' >"$USER_INI"

accesses() { grep -cE '^[0-9.]+ [0-9]+ [0-9]+ (in|out) ' "$work/trace"; }

note "the holder takes the lock; the window starts"
: >"$lock"
(exec 9<"$lock" && flock 9 && : >"$work/taken" && exec sleep 600) &
holder=$!
also_end+=("$holder")
taken() { [[ -e "$work/taken" ]]; }
wait_for 20 taken || { fail "the holder did not get the lock"; exit 1; }

"$chipsim" --chip w83782d --trace "$work/trace" -- "$pmtavix" 2>"$work/err" &
pid=$!
wait_for 30 have_main_window || { fail "no window while the lock is held"; cat "$work/err" >&2; exit 1; }
win=$(main_window)
busy="pmtavix: another reader has held $lock for over a second"
start_line="$busy; testing for the chip without it"
pass_line="$busy; the readings stay as they are until it is free"
warned() { grep -qxF "$pass_line" "$work/err"; }
wait_for 30 warned || fail "no line about the skipped passes: $(cat "$work/err")"
snapshot "$work/held.png"

note "the menu opens while the lock is held"
open_menu || fail "the right button opened no menu while the lock was held"
xdotool key Escape
# Several more ticks go by with the lock held: no pass fills the fields.
sleep 1.5
snapshot "$work/still-held.png"
pixels_differ "$work/held.png" "$work/still-held.png" && fail "the window changed while the lock was held"
[[ "$(cat "$work/err")" == "$start_line"$'\n'"$pass_line" ]] \
  || fail "stderr while the lock was held:"$'\n'"$(cat "$work/err")"

note "the holder goes; the window refreshes"
kill "$holder"
wait "$holder" 2>/dev/null
holder=""
changed() { snapshot "$work/free.png" && pixels_differ "$work/held.png" "$work/free.png"; }
wait_for 10 changed || fail "the window shows no readings after the holder had gone"
end_by_f3 || fail "F3 did not end the window"
((status == 0)) || fail "exit status $status"
[[ "$(cat "$work/err")" == "$start_line"$'\n'"$pass_line" ]] \
  || fail "stderr at the end:"$'\n'"$(cat "$work/err")"
# The trace (written out as the run ends): the presence test, then only
# whole passes, each beginning with the first fan's divisor.
n=$(accesses)
((n > 3)) || fail "$n port accesses in the trace: no pass after the holder had gone"
head -n 20 "$work/trace" | grep -E ' (in|out) ' | head -n 4 | awk '{print $4, $5, $6}' | tr '\n' ';' >"$work/first4"
[[ "$(cat "$work/first4")" == "out 0x295 0x20;in 0x296 0x00;in 0x295 0x20;out 0x295 0x47;" ]] \
  || fail "the trace starts '$(cat "$work/first4")', not with the presence test and then a pass"
grep -q '!' "$work/trace" && fail "the trace flags accesses: $(grep '!' "$work/trace" | head -n3)"

((failures == 0)) && echo "all lock-holder checks passed"
exit $((failures > 0))
