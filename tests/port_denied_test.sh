#!/usr/bin/env bash
# Without the right to the ports the layer says so once on stderr, reads the
# bus as empty and the presence test fails; nothing crashes.
set -u
probe=$1
run=("$probe")
if [[ $(id -u) -eq 0 ]]; then
  # Root would be granted the ports: run as nobody with no capabilities.
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --bounding-set=-all "$probe")
fi
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"${run[@]}" >"$out" 2>"$err"
rc=$?
fail=0
[[ $rc -eq 0 ]] || { echo "exit status $rc"; fail=1; }
expected_out="request -1 index 0xff data 0xff present 0"
[[ "$(cat "$out")" == "$expected_out" ]] || { echo "stdout: $(cat "$out")"; fail=1; }
[[ $(wc -l <"$err") -eq 1 ]] || { echo "stderr has $(wc -l <"$err") lines"; fail=1; }
grep -qE '^port_denied_probe: no access to I/O ports 0x290-0x296: .+ \(run as root or grant CAP_SYS_RAWIO\)$' "$err" \
  || { echo "stderr: $(cat "$err")"; fail=1; }
[[ $fail -eq 0 ]] && echo "1 passed, 0 failed"
exit $fail
