#!/usr/bin/env bash
# One emulated chip shared by a pmtavix refreshing every 500 ms and three
# loops of tavix runs for about ten seconds, all under one chipsim: every
# report byte for byte as alone, every tavix run and every refresh pass in
# one piece in the trace (no access of another process inside it), and the
# window's readings at the end as before the crowd came. Run under
# tests/with-xvfb.
# Usage: shared_chip_test.sh PMTAVIX TAVIX CHIPSIM
set -u
pmtavix=$1
tavix=$2
chipsim=$3
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../x_session.sh"

export LC_ALL=C USER_INI=$work/profile.ini
# Refresh every 500 ms (the profile holds the interval as a 32-bit word).
printf '[TAVIX]\nRefresh=F4010000\n' >"$USER_INI"
scenario=$work/board.scn
printf '%s\n' "chip w83782d" "chipid 0x30" "reg 0x47 0x50" "reg 0x4B 0x80" \
  "reg 0x28 150" "reg 0x29 135" "reg 0x2A 100" "reg 0x27 40" "reg 1:0x50 35" "reg 2:0x50 38" \
  "reg 0x20 125" "reg 0x22 206" "reg 0x23 188" "reg 0x24 197" "reg 0x25 213" "reg 0x26 207" >"$scenario"

same_pixels() { ! pixels_differ "$1" "$2"; }
accesses() { grep -cE '^[0-9.]+ [0-9]+ [0-9]+ (in|out) ' "$1"; }

note "each program alone"
"$chipsim" --scenario "$scenario" --trace "$work/solo-tavix.trace" -- "$tavix" >"$work/expected" 2>"$work/err"
[[ -s "$work/expected" && ! -s "$work/err" ]] || fail "tavix alone: '$(head -c 80 "$work/expected")', stderr '$(cat "$work/err")'"
# The window alone: the presence test and a few passes.
"$chipsim" --scenario "$scenario" --trace "$work/solo-window.trace" -- "$pmtavix" 2>"$work/err" &
pid=$!
wait_for 20 have_main_window || { fail "no window alone"; exit 1; }
win=$(main_window)
three_passes() { (($(accesses "$work/solo-window.trace") >= 3 + 3 * 40)); }
wait_for 20 three_passes || fail "the window alone made no passes"
snapshot "$work/alone.png"
# Closed between two passes (F3), so the trace ends with a whole one.
end_by_f3 || fail "F3 did not end the window alone"

note "a shared chip: the window beside three loops of tavix for ten seconds"
# Inside one chipsim: the window first; once the test says go, three loops
# run tavix back to back for ten seconds, then the script waits for the
# window, which the test closes.
crowd='
  "$0" &
  window=$!
  while [ ! -e "$W/go" ]; do sleep 0.05; done
  end=$(($(date +%s) + 10))
  for loop in 1 2 3; do
    (
      i=0
      while [ "$(date +%s)" -lt "$end" ]; do
        i=$((i + 1))
        "$1" >"$W/out.$loop.$i" 2>"$W/err.$loop.$i"
      done
    ) &
  done
  while [ "$(jobs -p | wc -l)" -gt 1 ]; do wait -n 2>/dev/null || sleep 0.05; done
  : >"$W/done"
  wait "$window"
'
W=$work "$chipsim" --scenario "$scenario" --trace "$work/shared.trace" -- \
  /bin/bash -c "$crowd" "$pmtavix" "$tavix" 2>"$work/window.err" &
pid=$!
wait_for 20 have_main_window || { fail "no window in the shared run"; exit 1; }
win=$(main_window)
: >"$work/go"
finished() { [[ -e "$work/done" ]]; }
wait_for 120 finished || fail "the tavix loops did not end"
# A pass after the crowd has gone.
before=$(accesses "$work/shared.trace")
one_more_pass() { (($(accesses "$work/shared.trace") >= before + 40)); }
wait_for 20 one_more_pass || fail "no pass after the tavix loops"
# The panel as the window alone showed it; under load the pass's repaint
# may reach the screen a little after the pass's accesses.
settled() { snapshot "$work/end.png" && same_pixels "$work/alone.png" "$work/end.png"; }
wait_for 10 settled || fail "the window's readings at the end differ from the window alone"
end_by_f3 || fail "F3 did not end the window"
((status == 0)) || fail "the shared run ended with status $status"

reports=("$work"/out.*)
runs=${#reports[@]}
bad=0
for out in "${reports[@]}"; do
  cmp -s "$out" "$work/expected" || { ((bad++ < 3)) && fail "$(basename "$out") differs: $(diff "$work/expected" "$out" | head -n3)"; }
  err=${out/out./err.}
  [[ ! -s "$err" ]] || { ((bad++ < 3)) && fail "$(basename "$err"): $(cat "$err")"; }
done
((bad == 0)) || fail "$bad of $runs reports or their stderr differ from tavix alone"
note "$runs tavix reports"

result=$(python3 "$here/passes.py" "$work/shared.trace" "$work/solo-tavix.trace" "$work/solo-window.trace") \
  || fail "the trace: $result"
note "$result"
[[ "$result" == "$runs tavix runs, "* ]] || fail "the trace shows other tavix runs than the $runs reports: $result"
grep -q '!' "$work/shared.trace" && fail "the trace flags accesses: $(grep '!' "$work/shared.trace" | head -n3)"

((failures == 0)) && echo "all shared-chip checks passed"
exit $((failures > 0))
