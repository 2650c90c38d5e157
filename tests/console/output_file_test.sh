#!/usr/bin/env bash
# tavix --output FILE under chipsim: the file is replaced in one step with
# what standard output would get, with an ordinary file's mode, and no
# scratch file stays behind. A folder it cannot write and a full disk give
# one line on stderr and status 1, and the old file stays as it was.
# Usage: output_file_test.sh CHIPSIM TAVIX SCENARIO
set -u
chipsim=$(realpath "$1") tavix=$(realpath "$2") scenario=$(realpath "$3")
passed=0 failed=0 skipped=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ok() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL $*"; }
skip() { skipped=$((skipped + 1)); echo "SKIP $*"; }

run() {  # run OPTION FILE: tavix under chipsim, stderr into $work/err
  LC_ALL=C "$chipsim" --scenario "$scenario" -- "$tavix" "$1" --output "$2" 2>"$work/err"
}
mask() { sed -E 's/^(tavix_scrape_duration_seconds) [0-9.]+$/\1 DURATION/'; }
# Files in a folder other than the ones named.
strays() { find "$1" -mindepth 1 -maxdepth 1 ! -name "$2" ! -name filler -printf '%f\n'; }

# The file gets exactly what standard output gets; an old file is replaced.
for option in --json --prometheus; do
  dir=$work/ok$option
  mkdir -p "$dir"
  file=$dir/tavix.prom
  echo old >"$file"
  chmod 600 "$file"
  expected=$(LC_ALL=C "$chipsim" --scenario "$scenario" -- "$tavix" "$option" | mask)
  (umask 022 && run "$option" "$file")
  rc=$?
  [[ $rc -eq 0 && ! -s $work/err ]] && ok || fail "$option: status $rc, stderr $(cat "$work/err")"
  [[ "$(mask <"$file")" == "$expected" ]] && ok || fail "$option: file holds $(cat "$file")"
  [[ "$(stat -c %a "$file")" == 644 ]] && ok || fail "$option: mode $(stat -c %a "$file")"
  left=$(strays "$dir" tavix.prom)
  [[ -z "$left" ]] && ok || fail "$option: left behind: $left"
done

# A relative name lands in the current folder.
mkdir -p "$work/here"
(cd "$work/here" && umask 027 && run --prometheus metrics.prom)
[[ $? -eq 0 && -s "$work/here/metrics.prom" && "$(stat -c %a "$work/here/metrics.prom")" == 640 ]] && ok \
  || fail "relative name: $(ls -la "$work/here")"

# failing NAME OPTION FILE EXPECTED-STDERR-REGEX: status 1, that one line,
# the old file untouched, nothing left beside it.
failing() {
  local name=$1 option=$2 file=$3 pattern=$4
  run "$option" "$file" >/dev/null
  local rc=$?
  [[ $rc -eq 1 ]] && ok || fail "$name: status $rc"
  [[ $(wc -l <"$work/err") -eq 1 ]] && grep -qE "$pattern" "$work/err" && ok || fail "$name: stderr $(cat "$work/err")"
}

mkdir -p "$work/missing-parent"
failing "folder missing" --json "$work/missing-parent/no/such/t.json" \
  "^tavix: cannot write $work/missing-parent/no/such/t.json: No such file or directory$"
mkdir -p "$work/isdir/t.prom"
failing "a folder in the way" --prometheus "$work/isdir/t.prom" \
  "^tavix: cannot write $work/isdir/t.prom: Is a directory$"
[[ -z "$(strays "$work/isdir" t.prom)" && -d "$work/isdir/t.prom" ]] && ok || fail "a folder in the way: $(ls -la "$work/isdir")"

# The rows below need a folder the program cannot write, and a full disk.
# As root, permissions do not stop a write: a read-only mount and a small
# tmpfs in a mount namespace of the test's own do (gone when it ends).
in_namespace() { unshare --mount --propagation private "$@"; }
if [[ $(id -u) -eq 0 ]] && in_namespace true 2>/dev/null; then
  for option in --json --prometheus; do
    dir=$work/ro$option
    mkdir -p "$dir"
    echo old >"$dir/tavix.prom"
    export -f run failing ok fail
    export chipsim tavix scenario work
    out=$(in_namespace bash -c '
      set -u
      passed=0 failed=0
      mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || { echo "MOUNT-FAILED"; exit 0; }
      failing "read-only folder, $2" "$2" "$1/tavix.prom" \
        "^tavix: cannot write $1/tavix.prom: Read-only file system$"
      echo "$passed $failed"' _ "$dir" "$option")
    if [[ "$out" == *MOUNT-FAILED* ]]; then
      skip "read-only folder, $option: no bind mount here"
    else
      echo "$out" | grep -v '^[0-9]* [0-9]*$'
      read -r p f < <(echo "$out" | tail -n1)
      passed=$((passed + p)) failed=$((failed + f))
      [[ "$(cat "$dir/tavix.prom")" == old && -z "$(strays "$dir" tavix.prom)" ]] && ok \
        || fail "read-only folder, $option: $(ls -la "$dir")"
    fi

    # A tmpfs of a few pages: the old file in one, a filler in the rest.
    dir=$work/full$option
    mkdir -p "$dir"
    out=$(in_namespace bash -c '
      set -u
      passed=0 failed=0
      mount -t tmpfs -o size=16k,mode=755 tavix-full "$1" || { echo "MOUNT-FAILED"; exit 0; }
      echo old >"$1/tavix.prom"
      dd if=/dev/zero of="$1/filler" bs=1k count=64 2>/dev/null
      failing "full disk, $2" "$2" "$1/tavix.prom" \
        "^tavix: cannot write $1/tavix.prom: No space left on device$"
      [[ "$(cat "$1/tavix.prom")" == old ]] && ok || fail "full disk, $2: old file now $(head -c 80 "$1/tavix.prom")"
      left=$(find "$1" -mindepth 1 ! -name tavix.prom ! -name filler)
      [[ -z "$left" ]] && ok || fail "full disk, $2: left behind: $left"
      echo "$passed $failed"' _ "$dir" "$option")
    if [[ "$out" == *MOUNT-FAILED* ]]; then
      skip "full disk, $option: no tmpfs can be mounted here"
    else
      echo "$out" | grep -v '^[0-9]* [0-9]*$'
      read -r p f < <(echo "$out" | tail -n1)
      passed=$((passed + p)) failed=$((failed + f))
    fi
  done
elif [[ $(id -u) -ne 0 ]]; then
  for option in --json --prometheus; do
    dir=$work/ro$option
    mkdir -p "$dir"
    echo old >"$dir/tavix.prom"
    chmod 555 "$dir"
    failing "folder without write permission, $option" "$option" "$dir/tavix.prom" \
      "^tavix: cannot write $dir/tavix.prom: Permission denied$"
    chmod 755 "$dir"
    [[ "$(cat "$dir/tavix.prom")" == old && -z "$(strays "$dir" tavix.prom)" ]] && ok \
      || fail "folder without write permission, $option: $(ls -la "$dir")"
  done
  skip "full disk: mounting a small tmpfs needs root"
else
  skip "read-only folder and full disk: no mount namespace can be made here"
fi

echo "$passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
