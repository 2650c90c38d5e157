#!/usr/bin/env bash
# Both programs give up their privileges before they touch anything of the
# user's: at every file they open, every socket they connect (the X
# server's included) after the dynamic loader's work and every write to
# standard output or error (a help text or a usage error too), the ids are the user's
# own, no capability is left and no_new_privs is set. Started as root, from a
# setuid-root file and from a file with cap_sys_rawio. Run under
# tests/with-xvfb.
# Usage: first_use_test.sh FIRST_USE_TRACE TAVIX PMTAVIX [FROM]
# FROM "request": judge only from the port request on (the sanitizer build,
# whose runtime reads /proc before main; such a build is never installed
# privileged).
set -u
trace=$1 tavix=$2 pmtavix=$3
from=()
[[ ${4:-start} == request ]] && from=(--after-request)
passed=0 failed=0 skipped=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
mkdir -m 777 "$dir/home"
export HOME=$dir/home USER_INI=$dir/home/profile.ini
# The chip lock of this run, away from the machine's readers; every user's.
mkdir -m 1777 "$dir/lock"
export TAVIX_LOCK_DIR=$dir/lock
# A locale name without a codeset is looked up in the locale files: tavix
# opens files of its own.
export LC_ALL=en_US

fail() { failed=$((failed + 1)); printf 'FAIL %s: %s\n' "$1" "$2"; cat "$dir/events"; }
skip() { echo "SKIP $1: $2"; skipped=$((skipped + 1)); }

# check NAME UID GID [--until-display] PROGRAM [--user UID:GID]
check() {
  local name=$1 uid=$2 gid=$3
  shift 3
  "$trace" --out "$dir/events" "${from[@]}" "$@" >"$dir/stdout" 2>"$dir/stderr"
  local rc=$?
  # 2 is also the trace's own failure, except where the program's bad command
  # line ends with it.
  if [[ ($rc -eq 2 && $name != tavix-usage*) || $rc -gt 128 ]]; then
    fail "$name" "the trace ended with status $rc: $(cat "$dir/stderr")"
    return
  fi
  local own
  own="| Uid $uid $uid $uid $uid | Gid $gid $gid $gid $gid | CapInh 0000000000000000 | CapPrm 0000000000000000 | CapEff 0000000000000000 | CapAmb 0000000000000000 | NoNewPrivs 1"
  # A run that ends at its command line opens no file; it writes.
  local first=open
  [[ $name == tavix-help* || $name == tavix-usage* ]] && first=write
  if ! grep -q "^$first " "$dir/events"; then
    fail "$name" "no $first was seen"
    return
  fi
  if [[ " $* " == *" --until-display "* ]] && ! grep -q '^connect @\?/tmp/.X11-unix/X' "$dir/events"; then
    fail "$name" "no connection to the X server"
    return
  fi
  local bad
  bad=$(grep -vF -- "$own" "$dir/events")
  if [[ -n "$bad" ]]; then
    fail "$name" "privileged at: $(head -n1 <<<"$bad")"
    return
  fi
  passed=$((passed + 1))
}

# tavix-output: the metrics written with --output, whose scratch file is
# made and renamed in the user's folder.
# tavix-help and tavix-usage: runs that end at the command line.
programs=(tavix "$tavix" pmtavix "$pmtavix" tavix-output "$tavix" tavix-help "$tavix" tavix-usage "$tavix")
for ((i = 0; i < ${#programs[@]}; i += 2)); do
  name=${programs[i]} program=${programs[i + 1]}
  extra=() args=()
  [[ $name == pmtavix ]] && extra=(--until-display)
  [[ $name == tavix-output ]] && args=(--prometheus --output "$dir/home/tavix.prom")
  [[ $name == tavix-help ]] && args=(--help)
  [[ $name == tavix-usage ]] && args=(--bogus)
  if [[ $(id -u) -ne 0 ]]; then
    check "$name, unprivileged start" "$(id -u)" "$(id -g)" "${extra[@]}" -- "$program" "${args[@]}"
    continue
  fi
  check "$name, root start" 0 0 "${extra[@]}" -- "$program" "${args[@]}"

  cp "$program" "$dir/setuid-$name"
  chmod 4755 "$dir/setuid-$name"
  if findmnt -n -o OPTIONS -T "$dir" | tr ',' '\n' | grep -qx nosuid; then
    skip "$name, setuid-root start" "the file system ignores the setuid bit"
  else
    check "$name, setuid-root start" 65534 65534 --user 65534:65534 "${extra[@]}" -- "$dir/setuid-$name" "${args[@]}"
  fi

  cp "$program" "$dir/cap-$name"
  if setcap cap_sys_rawio+ep "$dir/cap-$name" 2>/dev/null; then
    check "$name, cap_sys_rawio file" 65534 65534 --user 65534:65534 "${extra[@]}" -- "$dir/cap-$name" "${args[@]}"
  else
    skip "$name, cap_sys_rawio file" "file capabilities are not supported here"
  fi
done

echo "$passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
