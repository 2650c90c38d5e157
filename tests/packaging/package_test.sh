#!/usr/bin/env bash
# Builds the Debian package, installs it into a scratch root with dpkg, runs
# the installed tavix there against the emulated chip, checks the installed
# desktop files, lints the package, its manual pages and maintainer scripts,
# walks the group-access question through install, reconfigure, upgrade and
# purge, and removes the package again without leaving a file.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 src=$2

# As root the maintainer scripts run for real (dpkg runs them outside the
# scratch root, with DPKG_ROOT naming it). The system group they create goes
# into an overlay of /etc in a mount namespace of this test's own, so the
# machine's /etc stays untouched.
if [[ $(id -u) -eq 0 && -z "${TAVIX_PACKAGE_TEST_NS:-}" ]]; then
  export TAVIX_PACKAGE_TEST_NS=1
  exec unshare --mount --propagation private "$0" "$@"
fi

work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
ok() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL $*"; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "0 passed, 1 failed"
  exit 1
fi
deb=$(ls "$work"/out/*.deb)

# Dependencies are computed from the linked libraries, not listed by hand.
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libc6* ]] && ok || fail "Depends lacks libc6: $depends"
if dpkg-deb -c "$deb" | grep '/usr/bin/pmtavix$' >/dev/null; then
  [[ "$depends" == *libx11-6* ]] && ok || fail "Depends lacks libx11-6: $depends"
fi

# Lint: the package, the manual pages, the maintainer scripts.
lint=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -E '^[EW]: ')
[[ -z "$lint" ]] && ok || fail "lintian: $lint"
for page in "$build"/packaging/*.1; do
  lint=$(mandoc -Tlint -W warning "$page" 2>&1)
  [[ -z "$lint" ]] && ok || fail "mandoc: $lint"
done
shellcheck -s sh "$src"/packaging/debian/{config,postinst,prerm,postrm} && ok || fail "shellcheck of the maintainer scripts"

# A scratch root with an empty dpkg database and a debconf of its own.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc" "$root/var/cache/debconf"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
cp /etc/debconf.conf "$root/etc/"
export DEBIAN_FRONTEND=noninteractive
answer() { echo "tavix tavix/group-access boolean $1" | DPKG_ROOT=$root debconf-set-selections; }
dpkg_root=(dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null)
as_root=0
if [[ -n "${TAVIX_PACKAGE_TEST_NS:-}" ]]; then
  as_root=1
  mkdir -p "$work/etc-upper" "$work/etc-work"
  mount -t overlay tavix-etc -o "lowerdir=/etc,upperdir=$work/etc-upper,workdir=$work/etc-work" /etc
else
  dpkg_root+=(--force-not-root)
  echo "not root: the maintainer scripts' grant and revoke are not walked through"
fi
# Owner, group, mode and capability of both programs, one line.
access() {
  local p
  for p in tavix pmtavix; do
    printf '%s %s;' "$(stat -c '%U:%G %a' "$root/usr/bin/$p")" "$(getcap "$root/usr/bin/$p" | sed 's/.* //')"
  done
}

if "${dpkg_root[@]}" -i "$deb" >"$work/install.log" 2>&1; then ok; else fail "install: $(cat "$work/install.log")"; fi
# Default no: the programs stay as the package ships them.
if (( as_root )); then
  [[ "$(access)" == "root:root 755 ;root:root 755 ;" ]] && ok || fail "access after a default install: $(access)"
fi

# The installed program gives the same report as the one in the build tree
# (with a chip lock of its own, away from the machine's readers).
export TAVIX_LOCK_DIR=$work
scenario=$src/tools/chipsim/scenarios/w83782d.scn
expected=$(LC_ALL=C "$build/tools/chipsim/chipsim" --scenario "$scenario" -- "$build/console/tavix")
got=$(LC_ALL=C "$build/tools/chipsim/chipsim" --scenario "$scenario" -- "$root/usr/bin/tavix")
[[ -n "$got" && "$got" == "$expected" ]] && ok || fail "installed tavix report differs: $got"

# The metrics timer and service, the service naming the installed program,
# and the link from the textfile folder to the file it writes; the postinst
# made their user and that file (as root, where the scripts run).
unit=$root/usr/lib/systemd/system/tavix-metrics.service
grep -qx 'ExecStart=/usr/bin/tavix --prometheus --output /var/lib/tavix-metrics/tavix.prom' "$unit" \
  && [[ -f $root/usr/lib/systemd/system/tavix-metrics.timer && -f $root/usr/lib/sysusers.d/tavix-metrics.conf \
        && -f $root/usr/lib/tmpfiles.d/tavix-metrics.conf ]] && ok || fail "metrics units: $(ls -R "$root/usr/lib")"
[[ "$(readlink "$root/var/lib/prometheus/node-exporter/tavix.prom")" == ../../tavix-metrics/tavix.prom ]] && ok \
  || fail "textfile link: $(ls -l "$root/var/lib/prometheus/node-exporter" 2>&1)"
if [[ -n "${TAVIX_PACKAGE_TEST_NS:-}" ]]; then
  grep -q '^tavix-metrics:' "$root/etc/passwd" && grep -q '^tavix:.*tavix-metrics' "$root/etc/group" && ok \
    || fail "no user tavix-metrics in the group tavix: $(cat "$root/etc/passwd" "$root/etc/group" 2>&1)"
  [[ -f $root/var/lib/prometheus/node-exporter/tavix.prom && ! -s $root/var/lib/prometheus/node-exporter/tavix.prom ]] \
    && ok || fail "no empty metrics file behind the link: $(ls -la "$root/var/lib/tavix-metrics" 2>&1)"
fi

# Description section survives stripping.
readelf -p .tavix.description "$root/usr/bin/tavix" | grep -q 'Fan/temp/voltage monitor for TAVIX mainboards' \
  && ok || fail "module description missing from the installed tavix"

desktop-file-validate "$root/usr/share/applications/org.example.tavix.pmtavix.desktop" && ok \
  || fail "desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.tavix.pmtavix.metainfo.xml" >"$work/as.log" 2>&1 \
  && ok || fail "metainfo does not validate: $(cat "$work/as.log")"
for page in tavix pmtavix; do
  file=$root/usr/share/man/man1/$page.1.gz
  warnings=$(zcat "$file" | groff -man -ww -z 2>&1)
  [[ -f "$file" && -z "$warnings" ]] && ok || fail "manual page $page: ${warnings:-missing}"
  zcat "$file" | grep -q '^\(tavix\|pmtavix\) \\- Fan/temp/voltage monitor for TAVIX mainboards$' \
    && ok || fail "manual page $page lacks the NAME line"
done
# The icon in the sizes of the hicolor theme, each a PNG of its size.
for size in 16 22 24 32 48 64 128; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/pmtavix.png
  [[ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" == "PNG ${size}x${size}" ]] && ok \
    || fail "icon ${size}x${size}: $(identify "$icon" 2>&1)"
done

if (( as_root )); then
  answer true
  "${dpkg_root[@]}" -i "$deb" >"$work/upgrade.log" 2>&1 || fail "configure with yes: $(cat "$work/upgrade.log")"
  # Yes at the next configure (here an upgrade): the group exists, both
  # programs are root:tavix 0750 with the one capability, kept as
  # statoverrides.
  [[ "$(access)" == "root:tavix 750 cap_sys_rawio=ep;root:tavix 750 cap_sys_rawio=ep;" ]] && ok \
    || fail "granted access: $(access)"
  [[ "$(dpkg-statoverride --root="$root" --list | sort)" == $'root tavix 750 /usr/bin/pmtavix\nroot tavix 750 /usr/bin/tavix' ]] && ok \
    || fail "statoverrides: $(dpkg-statoverride --root="$root" --list)"
  gid=$(getent group tavix | cut -d: -f3)
  # A member runs it (the capability is granted; this kernel may still refuse
  # the ports, which the program then reports).
  if [[ -n "$gid" ]]; then
    setpriv --reuid=65534 --regid=65534 --groups="$gid" "$root/usr/bin/tavix" >"$work/member.out" 2>/dev/null
    grep -q '^LMxx/Winbond W83782d monitor$' "$work/member.out" && ok || fail "a member of tavix cannot run it"
  else
    fail "no group tavix after a yes"
  fi
  # An upgrade (the same package unpacked again) keeps owner and mode through
  # the statoverride and sets the capability again.
  "${dpkg_root[@]}" -i "$deb" >"$work/upgrade.log" 2>&1 || fail "upgrade: $(cat "$work/upgrade.log")"
  [[ "$(access)" == "root:tavix 750 cap_sys_rawio=ep;root:tavix 750 cap_sys_rawio=ep;" ]] && ok \
    || fail "access after an upgrade: $(access)"
  # Reconfigured to no, as dpkg-reconfigure runs the postinst: all taken back.
  answer false
  DPKG_ROOT=$root "$root/var/lib/dpkg/info/tavix.postinst" configure 0.05 >"$work/reconf.log" 2>&1 \
    || fail "reconfigure: $(cat "$work/reconf.log")"
  [[ "$(access)" == "root:root 755 ;root:root 755 ;" ]] && ok || fail "access after no: $(access)"
  [[ -z "$(dpkg-statoverride --root="$root" --list)" ]] && ok || fail "statoverrides left after no"
  answer true
  DPKG_ROOT=$root "$root/var/lib/dpkg/info/tavix.postinst" configure 0.05 >"$work/reconf.log" 2>&1 \
    || fail "reconfigure: $(cat "$work/reconf.log")"
fi


if "${dpkg_root[@]}" -r tavix >"$work/remove.log" 2>&1; then ok; else fail "remove: $(cat "$work/remove.log")"; fi
left=$(find "$root/usr" -type f 2>/dev/null)
[[ -z "$left" ]] && ok || fail "files left after removal: $left"
if (( as_root )); then
  [[ -z "$(dpkg-statoverride --root="$root" --list)" ]] && ok || fail "statoverrides left after removal"
  "${dpkg_root[@]}" -P tavix >"$work/purge.log" 2>&1 || fail "purge: $(cat "$work/purge.log")"
  [[ -z "$(DPKG_ROOT=$root debconf-show tavix 2>/dev/null)" ]] && ok || fail "debconf answer left after purge"
fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
