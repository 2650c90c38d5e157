#!/usr/bin/env bash
# After the port request nothing runs privileged: a start as root, from a
# setuid-root file and from a file with cap_sys_rawio all end with the real
# user's ids, empty capability sets and no_new_privs set, so that nothing it
# runs later can regain a privilege.
set -u
probe=$1
passed=0 failed=0 skipped=0

check() {  # name expected-uid expected-gid command...
  local name=$1 uid=$2 gid=$3
  shift 3
  local out
  out=$("$@" 2>/dev/null)
  local expected
  expected=$(printf 'uid %s %s %s\ngid %s %s %s\nCapInh:\t0000000000000000\nCapPrm:\t0000000000000000\nCapEff:\t0000000000000000\nCapAmb:\t0000000000000000\nNoNewPrivs:\t1' \
    "$uid" "$uid" "$uid" "$gid" "$gid" "$gid")
  if [[ "$out" == "$expected" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s\n--- expected\n%s\n--- got\n%s\n' "$name" "$expected" "$out"
  fi
}

skip() { echo "SKIP $1: $2"; skipped=$((skipped + 1)); }

if [[ $(id -u) -ne 0 ]]; then
  check "unprivileged start" "$(id -u)" "$(id -g)" "$probe"
else
  check "root start" 0 0 "$probe"

  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  chmod 755 "$dir"
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)

  cp "$probe" "$dir/setuid-probe"
  chmod 4755 "$dir/setuid-probe"
  if findmnt -n -o OPTIONS -T "$dir" | tr ',' '\n' | grep -qx nosuid; then
    skip "setuid-root start" "the file system ignores the setuid bit"
  else
    check "setuid-root start" 65534 65534 "${as_nobody[@]}" "$dir/setuid-probe"
  fi

  cp "$probe" "$dir/cap-probe"
  if setcap cap_sys_rawio+ep "$dir/cap-probe" 2>/dev/null; then
    check "cap_sys_rawio file" 65534 65534 "${as_nobody[@]}" --inh-caps=-all "$dir/cap-probe"
  else
    skip "cap_sys_rawio file" "file capabilities are not supported here"
  fi
fi

echo "$passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
