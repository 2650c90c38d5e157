#!/usr/bin/env bash
# Builds the Debian package, installs it into a scratch root with dpkg, runs
# the installed tavix there against the emulated chip, checks the installed
# desktop files, and removes the package again without leaving a file.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 src=$2
work=$(mktemp -d)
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
if dpkg-deb -c "$deb" | grep -q '/usr/bin/pmtavix$'; then
  [[ "$depends" == *libx11-6* ]] && ok || fail "Depends lacks libx11-6: $depends"
fi

# A scratch root with an empty dpkg database.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root=(dpkg --root="$root" --force-depends --force-not-root --log=/dev/null)
if "${dpkg_root[@]}" -i "$deb" >"$work/install.log" 2>&1; then ok; else fail "install: $(cat "$work/install.log")"; fi

# The installed program gives the same report as the one in the build tree.
scenario=$src/tools/chipsim/scenarios/w83782d.scn
expected=$(LC_ALL=C "$build/tools/chipsim/chipsim" --scenario "$scenario" -- "$build/console/tavix")
got=$(LC_ALL=C "$build/tools/chipsim/chipsim" --scenario "$scenario" -- "$root/usr/bin/tavix")
[[ -n "$got" && "$got" == "$expected" ]] && ok || fail "installed tavix report differs: $got"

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

if "${dpkg_root[@]}" -r tavix >"$work/remove.log" 2>&1; then ok; else fail "remove: $(cat "$work/remove.log")"; fi
left=$(find "$root/usr" -type f 2>/dev/null)
[[ -z "$left" ]] && ok || fail "files left after removal: $left"

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
