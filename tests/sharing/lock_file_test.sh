#!/usr/bin/env bash
# The chip's lock file through the real tavix under chipsim: whatever stands
# at the lock file's path, and whoever holds the lock, the report comes out
# byte for byte as without, with at most one line on stderr, and the thing
# at the path is left as it was.
# Usage: lock_file_test.sh TAVIX CHIPSIM SCENARIO
set -u
tavix=$1
chipsim=$2
scenario=$3

work=$(mktemp -d)
holder=""
cleanup() {
  [[ -n "$holder" ]] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
passed=0 failed=0
fail() { echo "FAIL $case: $*"; failed=$((failed + 1)); }

# run DIR [ARG...]: tavix under chipsim with its lock in DIR; out and err in
# $work.
run() {
  local dir=$1
  shift
  TAVIX_LOCK_DIR=$dir LC_ALL=C "$chipsim" --scenario "$scenario" -- "$tavix" "$@" >"$work/out" 2>"$work/err"
}
lock_name="tavix-0x290.lock"

# The report of a run with a lock of its own and nobody else about.
mkdir "$work/clean"
case="a fresh folder"
run "$work/clean"
cp "$work/out" "$work/expected"
[[ -s "$work/expected" && ! -s "$work/err" ]] || fail "report '$(head -c 60 "$work/expected")', stderr '$(cat "$work/err")'"
run "$work/clean" --json
cp "$work/out" "$work/expected--json"
[[ -s "$work/expected--json" && ! -s "$work/err" ]] || fail "JSON '$(head -c 60 "$work/out")', stderr '$(cat "$work/err")'"

# check NAME DIR EXPECTED_STDERR [ARG]: one run with the lock in DIR.
check() {
  case=$1
  local dir=$2 expected_err=$3
  shift 3
  run "$dir" "$@"
  local before=$failed
  cmp -s "$work/out" "$work/expected${1-}" || fail "output differs: $(diff "$work/expected${1-}" "$work/out" | head -n4)"
  [[ "$(cat "$work/err")" == "$expected_err" ]] || fail "stderr '$(cat "$work/err")', expected '$expected_err'"
  ((failed == before)) && passed=$((passed + 1))
}
cannot() { printf "tavix: cannot open the chip's lock file %s/%s: %s; reading without it" "$1" "$lock_name" "$2"; }

# Created where missing, readable by every user whatever the umask, empty.
d=$work/create && mkdir "$d"
umask 077
check "created under umask 077" "$d" ""
umask 022
[[ "$(stat -c '%F %a %s' "$d/$lock_name")" == "regular empty file 644 0" ]] \
  || fail "lock file made as '$(stat -c '%F %a %s' "$d/$lock_name")', expected 'regular empty file 644 0'"

# An existing file is used as it stands: never truncated, never written, its
# mode kept.
d=$work/existing && mkdir "$d"
printf 'left alone\n' >"$d/$lock_name" && chmod 600 "$d/$lock_name"
check "an existing file with contents" "$d" ""
[[ "$(cat "$d/$lock_name")" == "left alone" && "$(stat -c %a "$d/$lock_name")" == 600 ]] \
  || fail "the file now holds '$(cat "$d/$lock_name")', mode $(stat -c %a "$d/$lock_name")"

# A planted symbolic link is not followed, whether its target exists or not.
d=$work/link && mkdir "$d"
printf 'target\n' >"$work/target"
ln -s "$work/target" "$d/$lock_name"
check "a symbolic link to a file" "$d" "$(cannot "$d" "Too many levels of symbolic links")"
[[ "$(cat "$work/target")" == "target" ]] || fail "the link's target changed"
d=$work/dangling && mkdir "$d"
ln -s "$work/nothing-here" "$d/$lock_name"
check "a dangling symbolic link" "$d" "$(cannot "$d" "Too many levels of symbolic links")"
[[ -e "$work/nothing-here" ]] && fail "the link's target was created"

# A FIFO, a folder, a device: no hang (the test's time limit would end
# it), not a lock file.
d=$work/fifo && mkdir "$d" && mkfifo "$d/$lock_name"
check "a FIFO" "$d" "$(cannot "$d" "not a regular file")"
check "a FIFO, JSON" "$d" "$(cannot "$d" "not a regular file")" --json
d=$work/folder && mkdir -p "$d/$lock_name"
check "a folder" "$d" "$(cannot "$d" "not a regular file")"
d=$work/device && mkdir "$d"
if mknod "$d/$lock_name" c 1 3 2>/dev/null; then
  check "a character device" "$d" "$(cannot "$d" "not a regular file")"
else
  echo "SKIP a character device: mknod is not allowed here"
fi

# No folder at all.
check "a missing folder" "$work/absent" "$(cannot "$work/absent" "No such file or directory")"

# Another user's file, opened by an ordinary user in a sticky folder that
# everybody can write, as /run/lock is.
if [[ $(id -u) -eq 0 ]]; then
  d=$work/shared && mkdir "$d" && chmod 1777 "$d" && chmod 755 "$work"
  : >"$d/$lock_name" && chmod 644 "$d/$lock_name"
  case="another user's file"
  TAVIX_LOCK_DIR=$d LC_ALL=C setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$chipsim" --scenario "$scenario" -- "$tavix" >"$work/out" 2>"$work/err"
  before=$failed
  cmp -s "$work/out" "$work/expected" || fail "report differs: $(diff "$work/expected" "$work/out" | head -n4)"
  [[ ! -s "$work/err" ]] || fail "stderr '$(cat "$work/err")'"
  ((failed == before)) && passed=$((passed + 1))
fi

# The machine's own folder, and /tmp where /run/lock is missing: each in a
# mount namespace of its own with empty folders mounted over the real ones,
# so no reader of the machine is met.
if [[ $(id -u) -eq 0 ]] && unshare -m true 2>/dev/null; then
  # default FOLDERS_TO_EMPTY... ; prints tavix's stderr, then the folder
  # where the lock should be.
  default() {
    local where=$1
    shift
    # shellcheck disable=SC2016
    unshare -m sh -c '
      mount --make-rprivate / || exit 1
      where=$1 chipsim=$2 scenario=$3 tavix=$4
      shift 4
      for d in "$@"; do mount -t tmpfs tavix-test "$d" || exit 1; done
      env -u TAVIX_LOCK_DIR LC_ALL=C "$chipsim" --scenario "$scenario" -- "$tavix" 2>&1 >/dev/null
      ls -A "$where"' sh "$where" "$chipsim" "$scenario" "$tavix" "$@"
  }
  case="no TAVIX_LOCK_DIR: /run/lock"
  got=$(default /run/lock /run/lock)
  [[ "$got" == "$lock_name" ]] && passed=$((passed + 1)) || fail "got '$got', expected '$lock_name'"
  case="no TAVIX_LOCK_DIR and no /run/lock: /tmp"
  got=$(default /tmp /run /tmp)
  [[ "$got" == "$lock_name" ]] && passed=$((passed + 1)) || fail "got '$got', expected '$lock_name'"
else
  echo "SKIP the machine's folder: needs root and a mount namespace"
fi

# A reader that takes the lock and never lets it go: the report still
# comes, after the wait, with one line saying so.
d=$work/held && mkdir "$d" && : >"$d/$lock_name"
(exec 9<"$d/$lock_name" && flock 9 && : >"$work/taken" && exec sleep 600) &
holder=$!
for _ in $(seq 200); do [[ -e "$work/taken" ]] && break; sleep 0.05; done
check "a holder that never lets go" "$d" \
  "tavix: another reader has held $d/$lock_name for over a second; reading without it"
check "a holder that never lets go, JSON" "$d" \
  "tavix: another reader has held $d/$lock_name for over a second; reading without it" --json
kill "$holder" && wait "$holder" 2>/dev/null
holder=""
check "after the holder has gone" "$d" ""

echo "$passed passed, $failed failed"
((failed == 0))
