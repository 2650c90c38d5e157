#!/usr/bin/env bash
# chipsim as a program: exit statuses, signals, threads and children, the
# trace, bad scenarios and a scenario changed while the program runs.
# Usage: runner_test.sh CHIPSIM PORT_HELPER
set -u
chipsim=$1
helper=$2
work=$(mktemp -d)
bg=""
trap '[[ -n "$bg" ]] && kill "$bg" 2>/dev/null; rm -rf "$work"' EXIT
passed=0 failed=0

check() {  # NAME ACTUAL EXPECTED
  if [[ "$2" == "$3" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL: %s\n  expected: %q\n  actual:   %q\n' "$1" "$3" "$2"
  fi
}

# run ARGS...: chipsim with stdout, stderr and status in $out, $err, $rc.
run() {
  "$chipsim" "$@" >"$work/out" 2>"$work/err"
  rc=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# Access lines of a trace without time, process and thread: "in 0x296 0x28 ...".
accesses() { awk '$1 !~ /^#/ {$1 = $2 = $3 = ""; sub(/^   /, ""); print}' "$1"; }

printf '%s\n' "chip w83782d" "reg 0x27 40" "reg 0x28 150" "reg 0x29 225" "reg 0x2A 250" >"$work/board.scn"

# --- exit statuses and signals
while read -r name expected args; do
  run --scenario "$work/board.scn" -- "$helper" $args
  check "$name: status" "$rc" "$expected"
done <<'CASES'
exit-0            0    exit 0
exit-7            7    exit 7
exit-255          255  exit 255
sigterm           143  signal 15
sigkill           137  signal 9
sigabrt           134  signal 6
sigusr1           138  signal 10
handled-signals   3    handled
CASES

run --scenario "$work/board.scn" -- "$helper" segv
check "real segfault: status" "$rc" 139
check "real segfault: ports answered before it" "$out" "read 0x28"

# Port instructions the runner does not answer: named with their place and
# bytes, then the program gets its SIGSEGV (never silently).
while IFS='|' read -r bytes name; do
  run --scenario "$work/board.scn" --trace "$work/trace" -- "$helper" bytes $bytes
  read -r _ pid _ at <<<"$out"
  where="process $pid thread $pid: port instruction $name ($bytes) at $at is not emulated"
  check "$name: SIGSEGV delivered" "$rc" 139
  check "$name: said so" "$err" "chipsim: $where; the program gets SIGSEGV"
  check "$name: noted in the trace" "$(grep '^# process' "$work/trace")" "# $where, SIGSEGV delivered"
done <<'CASES'
ed|in eax,dx
66 ed|in ax,dx
48 ed|in eax,dx
ef|out dx,eax
66 ef|out dx,ax
e5 96|in eax,0x96
66 e7 80|out 0x80,ax
6c|insb
66 6d|insw
6f|outsd
f3 6c|rep insb
f3 66 6f|rep outsw
f3 ec|rep in al,dx
CASES

run -- "$work/no-such-program"
check "missing program: status" "$rc" 127

# --- the argument vector reaches the program whole, however long it is
# (MALLOC_PERTURB_ fills fresh heap memory, so a vector without its closing
# null pointer shows as "Bad address" rather than by luck as a clean end).
while IFS='|' read -r args expected; do
  MALLOC_PERTURB_=165 run -- /bin/sh -c 'echo $# "$@"' $args
  check "argv '$args': output" "$out" "$expected"
  check "argv '$args': stderr" "$err" ""
done <<'CASES'
|0
x|0
x 1|1 1
x 1 2|2 1 2
x 1 2 3|3 1 2 3
x 1 2 3 4 5 6 7|7 1 2 3 4 5 6 7
CASES

# --- threads, children, prefixes, imm8 forms, the trace
run --scenario "$work/board.scn" --trace "$work/trace" -- "$helper" threads
check "threads: status" "$rc" 0
check "threads: output" "$out" "ioperm 0
iopl 0
thread 0x96 mismatches 0
main 0x28 mismatches 0
prefixed 0x28
imm8 0xff
written 0x55
fork 0xe1
spawn 0xfa"
check "threads: stderr" "$err" ""
check "threads: requests traced" "$(grep -E ' (ioperm|iopl) ' "$work/trace" | cut -d' ' -f4-)" "ioperm 0x290 7 1
iopl 3
ioperm 0x290 7 1"
check "threads: flagged accesses" "$(accesses "$work/trace" | grep '!')" "in 0x080 0xff ! outside 0x290-0x296
out 0x080 0x12 ! outside 0x290-0x296
out 0x296 0x55 ! data write to register 0x27"
# Columns 2 and 3 name the process and the thread: main and its thread share
# a process, the fork and the spawn are processes of their own.
ports() { awk -v cols="$2" '$4 == "in" || $4 == "out" {split(cols, c, " "); line = ""
          for (i in c) line = line " " $c[i]; print line}' "$1" | sort -u | wc -l; }
check "threads: accesses from main, thread, fork and spawn" "$(ports "$work/trace" "2 3")" 4
check "threads: from three processes" "$(ports "$work/trace" 2)" 3
check "threads: the thread traced under its process" \
  "$(awk '($4 == "in" || $4 == "out") && $2 != $3 {print $2}' "$work/trace" | sort -u)" \
  "$(awk '$4 == "iopl" {print $2}' "$work/trace")"
check "threads: every access traced" "$(accesses "$work/trace" | grep -c '^in 0x296')" \
  $((1 + 300 + 1 + 300 + 1 + 1 + 1 + 1))
check "threads: trace ends with the exit" "$(tail -n1 "$work/trace")" "# exit 0"

# --- one chip for the whole run: a register selected in one process is read
# in another
run --scenario "$work/board.scn" --trace "$work/trace" -- "$helper" shared
check "shared chip: values" "$out" "child 0x28
parent 0x96"
check "shared chip: two processes in the trace" "$(ports "$work/trace" 2)" 2

# --- int 0x80 from a 64-bit program: the i386 calls, traced by their names
run --scenario "$work/board.scn" --trace "$work/trace" -- "$helper" int80
check "int 0x80: output" "$out" "ioperm 0
iopl 0
read 0x28"
check "int 0x80: requests traced" "$(grep -E ' (ioperm|iopl) ' "$work/trace" | cut -d' ' -f4-)" "ioperm 0x290 7 1
iopl 3"

# --- no way out to a real port: not through another process (a root one
# outside chipsim, when run as root), a module or the devices
sleep 1000 </dev/null &
outside=$!
run -- "$helper" reach "$outside"
kill "$outside"
# Another user's process is out of reach anyway; the caller's own only
# through the calls the filter refuses.
mem=refused
((EUID == 0)) || mem=granted
port="No such file or directory"
[[ -e /dev/port ]] && port=refused
check "reach another process" "$out" "ptrace refused
ptrace (int 0x80) refused
process_vm_writev refused
/proc/PID/mem $mem
/proc/PID/fd $mem
pidfd_getfd refused
finit_module refused
/dev/port $port"
# CAP_SYS_MODULE, CAP_SYS_RAWIO, CAP_SYS_PTRACE, CAP_SYS_BOOT: in no set
# (an ordinary user cannot narrow the bounding set, and gains nothing from it
# behind no_new_privs).
run -- grep '^Cap' /proc/self/status
sets=$(while read -r set bits; do
  [[ $set == CapBnd: ]] && ((EUID != 0)) && continue
  echo "$set $((0x$bits & 0x4B0000))"
done <<<"$out")
bounding="CapBnd: 0
"
((EUID == 0)) || bounding=""
check "capabilities dropped" "$sets" "CapInh: 0
CapPrm: 0
CapEff: 0
${bounding}CapAmb: 0"
# Typing into the terminal chipsim runs in (a shell outside, as a rule).
if command -v script >/dev/null; then
  out=$(script -qec "$chipsim -- $helper tiocsti" /dev/null </dev/null | tr -d '\r')
  check "TIOCSTI refused" "$out" "tiocsti refused"
fi

# --- the chip kinds without a scenario
run --chip absent --trace "$work/trace" -- "$helper" read 0x27
check "absent chip reads 0xFF" "$out" "spawn 0xff"
run --chip lm78 --scenario "$work/board.scn" -- "$helper" read 0x27
check "--chip overrides the scenario's chip, keeps its registers" "$out" "spawn 0x28"

# --- command line and scenario errors: exit 2, the program never starts
while IFS='|' read -r name line message; do
  printf '%s\n' "# board" "chip w83782d" "$line" >"$work/bad.scn"
  rm -f "$work/started"
  run --scenario "$work/bad.scn" -- touch "$work/started"
  check "bad scenario ($name): status" "$rc" 2
  check "bad scenario ($name): message" "$err" "$work/bad.scn:3: $message"
  check "bad scenario ($name): not started" "$([[ -e "$work/started" ]] && echo started)" ""
done <<'CASES'
unknown chip|chip z80|unknown chip 'z80' (absent, lm78 or w83782d)
value too big|reg 0x27 256|bad value '256' (a byte: 0..255, 0x00..0xFF, or -128..-1)
bank register|reg 1:0x27 5|register 0x27 is not banked: banks 1-7 hold only 0x50-0x5F
CASES
rm -f "$work/started"
run --scenario "$work/missing.scn" -- touch "$work/started"
check "missing scenario: status" "$rc" 2
check "missing scenario: message" "$err" "$work/missing.scn: cannot read: No such file or directory"
check "missing scenario: not started" "$([[ -e "$work/started" ]] && echo started)" ""
# Anything but a plain file is refused before it is opened for reading: a
# FIFO would hang the runner, a device answer forever, a folder read as an
# empty board.
mkdir "$work/folder.scn"
mkfifo "$work/fifo.scn"
for scenario in "$work/folder.scn" "$work/fifo.scn" /dev/null /dev/zero; do
  rm -f "$work/started"
  run --scenario "$scenario" -- touch "$work/started"
  check "scenario $scenario: status" "$rc" 2
  check "scenario $scenario: message" "$err" "$scenario: not a regular file"
  check "scenario $scenario: not started" "$([[ -e "$work/started" ]] && echo started)" ""
done
for args in "--chip z80 -- true" "--frobnicate -- true" "--scenario" "--" "--chip lm78 true"; do
  run $args
  check "usage error '$args': status" "$rc" 2
done

# --- the scenario changes while the program runs
wait_line() {  # FILE LINE: until FILE holds LINE (10 s at most)
  local end=$((SECONDS + 10))
  until grep -qx "$2" "$1" 2>/dev/null; do
    ((SECONDS >= end)) && return 1
    sleep 0.02
  done
}
printf '%s\n' "chip w83782d" "reg 0x27 40" >"$work/live.scn"
"$chipsim" --scenario "$work/live.scn" --trace "$work/live.trace" -- "$helper" poll 0x27 0x4e \
  >"$work/live.out" 2>"$work/live.err" &
bg=$!
wait_line "$work/live.out" 0x28
# Replaced by rename ...
printf '%s\n' "chip w83782d" "reg 0x27 77" >"$work/live.new" && mv "$work/live.new" "$work/live.scn"
wait_line "$work/live.out" 0x4d
# ... by a FIFO for a while (refused, never waited on; the previous contents
# stay in force) ...
fifo_line="chipsim: $work/live.scn: not a regular file (keeping the previous scenario)"
mkfifo "$work/live.new" && mv "$work/live.new" "$work/live.scn"
wait_line "$work/live.err" "$fifo_line"
# ... broken for a while (likewise) ...
broken_line="chipsim: $work/live.scn:2: bad value '7x' (a byte: 0..255, 0x00..0xFF, or -128..-1) (keeping the previous scenario)"
printf '%s\n' "chip w83782d" "reg 0x27 7x" >"$work/live.new" && mv "$work/live.new" "$work/live.scn"
wait_line "$work/live.err" "$broken_line"
# ... and overwritten in place, same size, so only the file's times change
# (no truncation: a half-rewritten file would be a race of the test's own).
printf '%s\n' "chip w83782d" "reg 0x27 78" 1<>"$work/live.scn"
wait "$bg"
rc=$?
bg=""
check "live change: status" "$rc" 0
check "live change: values the program saw" "$(cat "$work/live.out")" "0x28
0x4d
0x4e"
check "live change: FIFO and broken scenario reported" "$(cat "$work/live.err")" "$fifo_line
$broken_line"
check "live change: reloads noted in the trace" "$(grep -c '^# scenario reloaded' "$work/live.trace")" 2

# --- job control: kill -STOP stops the program (the first process, or one
# it started) until kill -CONT, as without the runner
state() { awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null; }
lines() { wc -l <"$work/tick.out"; }
wait_for() {  # COMMAND...: until it succeeds (10 s at most)
  local end=$((SECONDS + 10))
  until "$@"; do
    ((SECONDS >= end)) && return 1
    sleep 0.02
  done
}
stopped() { [[ "$(state "$1")" == [tT] ]]; }
grown() { (($(lines) > $1)); }
while IFS='|' read -r name command; do
  : >"$work/tick.out"
  "$chipsim" --scenario "$work/board.scn" -- sh -c "$command" >"$work/tick.out" 2>/dev/null &
  bg=$!
  wait_for grown 1
  pid=$(awk 'NR == 1 {print $2}' "$work/tick.out")
  kill -STOP "$pid"
  wait_for stopped "$pid"
  before=$(lines)
  sleep 0.3
  check "job control ($name): no line while stopped" "$(lines)" "$before"
  check "job control ($name): stays stopped" "$(stopped "$pid" && echo yes)" yes
  kill -CONT "$pid"
  wait_for grown "$before"
  check "job control ($name): going on after SIGCONT" "$(grown "$before" && echo yes)" yes
  kill -TERM "$pid"
  wait "$bg"
  bg=""
done <<CASES
the program itself|exec $helper tick
a process it started|$helper tick & wait
CASES

echo "$passed passed, $failed failed"
((failed == 0))
