#!/usr/bin/env bash
# Without the right to the ports the layer says so once on stderr, with the
# way out that fits the case, reads the bus as empty and the presence test
# fails; nothing crashes. The kernel's answers are set up (a seccomp filter
# for ioperm, a /dev of the test's own in a private mount namespace), so
# every case is the same on every machine, and no real port is opened.
# Usage: port_denied_test.sh PROBE WITHOUT_IOPERM
set -u
probe=$1
without_ioperm=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

privilege="(run as root or grant CAP_SYS_RAWIO)"
kernel="(the kernel does not allow port access)"
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --bounding-set=-all)
# DEV: none (no /dev/port) or other (a /dev/port that is root's 0600 file).
in_dev() {  # DEV COMMAND...
  local dev=$1
  shift
  unshare -m sh -c 'mount -t tmpfs tmpfs /dev && { [ "$0" = none ] || { : >/dev/port && chmod 600 /dev/port; }; } && exec "$@"' "$dev" "$@"
}

# name | ioperm's answer | /dev/port | who | the way out
CASES=(
  "unprivileged, ioperm refused|EPERM|as is|nobody|$privilege: Operation not permitted"
  "unprivileged, no ioperm, no /dev/port|ENOSYS|none|nobody|$kernel: Function not implemented"
  "unprivileged, no ioperm, a /dev/port not for it|ENOSYS|other|nobody|$privilege: Function not implemented"
  "root, no ioperm, no /dev/port|ENOSYS|none|root|$kernel: Function not implemented"
  "root, ioperm refused (locked down), no /dev/port|EPERM|none|root|$kernel: Operation not permitted"
)

fail=0
passed=0
for row in "${CASES[@]}"; do
  IFS='|' read -r name answer dev who want <<<"$row"
  hint=${want%%: *}
  reason=${want#*: }
  if [[ $(id -u) -ne 0 && ($who == root || $dev != "as is") ]]; then
    echo "-- $name: needs root for its own /dev and start, not run"
    continue
  fi
  run=("$without_ioperm")
  [[ $answer == ENOSYS ]] && run+=(--enosys)
  [[ $who == nobody && $(id -u) -eq 0 ]] && run+=("${nobody[@]}")
  run+=("$probe")
  [[ $dev != "as is" ]] && run=(in_dev "$dev" "${run[@]}")
  "${run[@]}" >"$work/out" 2>"$work/err"
  rc=$?
  expected_err="port_denied_probe: no access to I/O ports 0x290-0x296: $reason $hint"
  ok=true
  [[ $rc -eq 0 ]] || { echo "   exit status $rc"; ok=false; }
  [[ "$(cat "$work/out")" == "request -1 index 0xff data 0xff present 0" ]] || { echo "   stdout: $(cat "$work/out")"; ok=false; }
  [[ "$(cat "$work/err")" == "$expected_err" ]] || { echo "   stderr: $(cat "$work/err")"; echo "   wanted: $expected_err"; ok=false; }
  if $ok; then
    passed=$((passed + 1))
  else
    echo "FAIL: $name"
    fail=1
  fi
done
[[ $fail -eq 0 ]] && echo "$passed passed, 0 failed"
exit $fail
