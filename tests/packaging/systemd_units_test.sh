#!/usr/bin/env bash
# The metrics service and timer as cmake --install puts them: the service
# runs the installed tavix as an unprivileged user with the one capability
# and systemd's sandbox, the timer every 15 seconds; systemd-analyze verify
# accepts both. As root, in a mount namespace of the test's own (a copy of
# /etc, a scratch /var/lib laid out as Debian's node exporter leaves it):
# the user and folder that sysusers.d and tmpfiles.d make, the link the
# install puts into the textfile folder, and that user, and no other,
# writing the metrics there.
# Usage: systemd_units_test.sh BUILD_DIR CHIPSIM SCENARIO
set -u
build=$1 chipsim=$2 scenario=$3
textfiles=/var/lib/prometheus/node-exporter

if [[ $(id -u) -eq 0 && -z "${TAVIX_UNITS_TEST_NS:-}" ]] && unshare --mount --propagation private true 2>/dev/null; then
  export TAVIX_UNITS_TEST_NS=1
  exec unshare --mount --propagation private "$0" "$@"
fi

passed=0 failed=0 skipped=0
ok() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL $*"; }
skip() { skipped=$((skipped + 1)); echo "SKIP $*"; }
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

# Staged under DESTDIR; the prefix itself links to its staged copy, so the
# paths the service names exist.
prefix=$work/prefix dest=$work/dest
if ! DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "0 passed, 1 failed"
  exit 1
fi
ln -s "$dest$prefix" "$prefix"
service=$prefix/lib/systemd/system/tavix-metrics.service
timer=$prefix/lib/systemd/system/tavix-metrics.timer

# Each line the service and the timer must hold.
service_lines=(
  "Type=oneshot"
  "ExecStart=$prefix/bin/tavix --prometheus --output /var/lib/tavix-metrics/tavix.prom"
  "User=tavix-metrics"
  "StateDirectory=tavix-metrics"
  "StateDirectoryMode=0755"
  "AmbientCapabilities=CAP_SYS_RAWIO"
  "CapabilityBoundingSet=CAP_SYS_RAWIO"
  "NoNewPrivileges=yes"
  "ProtectSystem=strict"
  "ReadWritePaths=-/run/lock"
  "PrivateTmp=yes"
  "ProtectHome=yes"
  "PrivateNetwork=yes"
)
for line in "${service_lines[@]}"; do
  grep -qxF -- "$line" "$service" && ok || fail "service lacks: $line"
done
# PrivateDevices would take CAP_SYS_RAWIO out of the bounding set.
! grep -q '^PrivateDevices=' "$service" && ok || fail "service sets PrivateDevices"
[[ "$(readlink "$dest$textfiles/tavix.prom")" == ../../tavix-metrics/tavix.prom ]] && ok \
  || fail "no link in the textfile folder: $(ls -l "$dest$textfiles" 2>&1)"
for line in "OnUnitActiveSec=15s" "AccuracySec=1s" "WantedBy=timers.target"; do
  grep -qxF -- "$line" "$timer" && ok || fail "timer lacks: $line"
done

if command -v systemd-analyze >/dev/null; then
  # The manual page the units name comes from this install.
  out=$(MANPATH=$prefix/share/man systemd-analyze verify "$service" "$timer" 2>&1)
  rc=$?
  [[ $rc -eq 0 && -z "$out" ]] && ok || fail "systemd-analyze verify: status $rc: $out"
else
  skip "systemd-analyze verify: systemd-analyze is not installed"
fi

if [[ -z "${TAVIX_UNITS_TEST_NS:-}" ]]; then
  skip "user and textfile folder: needs root and a mount namespace"
elif ! command -v systemd-sysusers >/dev/null || ! command -v systemd-tmpfiles >/dev/null; then
  skip "user and textfile folder: systemd-sysusers or systemd-tmpfiles is missing"
else
  mkdir -p "$work/etc-upper" "$work/etc-work"
  mount -t overlay tavix-etc -o "lowerdir=/etc,upperdir=$work/etc-upper,workdir=$work/etc-work" /etc
  mount -t tmpfs -o mode=755 tavix-var-lib /var/lib
  # Debian's layout: the exporter's user owns /var/lib/prometheus, root the
  # textfile folder in it.
  mkdir -p "$textfiles"
  chown "$(id -u prometheus 2>/dev/null || echo 102)" /var/lib/prometheus
  cp -P "$dest$textfiles/tavix.prom" "$textfiles/"
  systemd-sysusers "$prefix/lib/sysusers.d/tavix-metrics.conf" >"$work/sysusers.log" 2>&1 && ok \
    || fail "systemd-sysusers: $(cat "$work/sysusers.log")"
  [[ "$(id -nG tavix-metrics 2>&1)" == "tavix-metrics tavix" ]] && ok || fail "groups: $(id -nG tavix-metrics 2>&1)"
  systemd-tmpfiles --create "$prefix/lib/tmpfiles.d/tavix-metrics.conf" >"$work/tmpfiles.log" 2>&1 && ok \
    || fail "systemd-tmpfiles: $(cat "$work/tmpfiles.log")"
  [[ "$(stat -c '%U %a' /var/lib/tavix-metrics /var/lib/tavix-metrics/tavix.prom)" == $'tavix-metrics 755\ntavix-metrics 644' ]] \
    && ok || fail "folder and first file: $(ls -la /var/lib/tavix-metrics 2>&1)"
  # Before the first run the link leads to an empty file: no scrape error.
  [[ -f $textfiles/tavix.prom && ! -s $textfiles/tavix.prom ]] && ok || fail "link before the first run"
  # As that user (what the service's User= gives; the capability matters
  # only on a real board, chipsim answers the ports here).
  as_user() {
    setpriv --reuid="$1" --regid="$(id -g "$1")" --init-groups \
      env LC_ALL=C "$chipsim" --scenario "$scenario" -- "$prefix/bin/tavix" --prometheus --output "$2"
  }
  as_user tavix-metrics /var/lib/tavix-metrics/tavix.prom >"$work/out" 2>"$work/err"
  rc=$?
  [[ $rc -eq 0 && ! -s "$work/err" ]] && ok || fail "as tavix-metrics: status $rc: $(cat "$work/err")"
  [[ "$(stat -c '%U %a' /var/lib/tavix-metrics/tavix.prom)" == "tavix-metrics 644" ]] \
    && grep -qx 'tavix_chip_present 1' "$textfiles/tavix.prom" && ok \
    || fail "written file: $(ls -l /var/lib/tavix-metrics; head -3 "$textfiles/tavix.prom")"
  # Anybody else is refused, in the service's folder and in the textfile
  # folder, and the file stays.
  cp /var/lib/tavix-metrics/tavix.prom "$work/before"
  for target in /var/lib/tavix-metrics/tavix.prom "$textfiles/tavix.prom"; do
    as_user nobody "$target" >"$work/out" 2>"$work/err"
    rc=$?
    [[ $rc -eq 1 ]] && grep -qx "tavix: cannot write $target: Permission denied" "$work/err" && ok \
      || fail "as nobody into $target: status $rc: $(cat "$work/err")"
  done
  cmp -s "$work/before" /var/lib/tavix-metrics/tavix.prom && ok || fail "the file changed under nobody"
fi

echo "$passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
