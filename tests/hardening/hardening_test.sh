#!/usr/bin/env bash
# The installed programs carry the hardening of programs that start
# privileged, read from their ELF headers, dynamic section, symbols, code and
# debug information: a position-independent executable, full RELRO (the
# relocations resolved at start, then read-only), the stack protector,
# fortified C library calls and control-flow protection (endbr64 at the
# entry of main; every compilation unit of this source tree built with
# -fstack-protector-strong, -fcf-protection and optimisation).
# Usage: hardening_test.sh BUILD_DIR SOURCE_DIR FORTIFIED(0|1)
set -u
build=$1 source=$2 fortified=$3
passed=0 failed=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

DESTDIR=$dir cmake --install "$build" --prefix /usr >/dev/null || { echo "cmake --install failed"; exit 1; }

check() {  # PROGRAM PROPERTY COMMAND...
  local program=$1 property=$2
  shift 2
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $program: $property"
  fi
}

pie() { readelf -hW "$1" | grep -Eq 'Type: +DYN' && readelf -dW "$1" | grep -Eq 'FLAGS_1.*\bPIE\b'; }
relro() { readelf -lW "$1" | grep -q GNU_RELRO; }
bind_now() { readelf -dW "$1" | grep -Eq '\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b'; }
imports() { readelf --dyn-syms -W "$1" | grep -Eq " UND +$2(@|$)"; }
stack_protector() { imports "$1" __stack_chk_fail; }
fortify() { readelf --dyn-syms -W "$1" | grep -Eq ' UND +__[a-z_]+_chk(@|$)'; }
endbr_at_main() {
  objdump -d --no-show-raw-insn --disassemble=main "$1" | grep -A1 '<main>:' | tail -n1 | grep -q endbr64
}
# The producer string of every compilation unit from this source tree.
producers() {
  readelf --debug-dump=info "$1" 2>/dev/null | awk -v src="$source/" '
    /DW_TAG_compile_unit/ { producer = ""; name = "" }
    /DW_AT_producer/ { sub(/.*\): /, ""); producer = $0 }
    /DW_AT_name/ && name == "" { sub(/.*\): /, ""); name = $0
      if (index(name, src) == 1) print name ": " producer }'
}
units_built_with() {  # PROGRAM FLAG
  local units
  units=$(producers "$1")
  [[ -n "$units" ]] || { echo "  no compilation unit of $source in $1"; return 1; }
  local missing
  missing=$(grep -v -- "$2" <<<"$units")
  [[ -z "$missing" ]] || { echo "  without $2: $(head -n1 <<<"$missing")"; return 1; }
}

for program in tavix pmtavix; do
  file=$dir/usr/bin/$program
  check $program "installed" test -x "$file" || continue
  check $program "position-independent executable" pie "$file"
  check $program "RELRO segment" relro "$file"
  check $program "bind now (full RELRO)" bind_now "$file"
  check $program "stack protector (__stack_chk_fail)" stack_protector "$file"
  check $program "stack protector in every unit" units_built_with "$file" -fstack-protector-strong
  check $program "control-flow protection: endbr64 at main" endbr_at_main "$file"
  check $program "control-flow protection in every unit" units_built_with "$file" -fcf-protection
  if [[ $fortified == 1 ]]; then
    check $program "fortified calls (__*_chk)" fortify "$file"
    check $program "optimised units (fortify needs it)" units_built_with "$file" ' -O[1-3s]'
  fi
done

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
