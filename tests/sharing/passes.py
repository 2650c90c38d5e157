#!/usr/bin/env python3
"""Checks a chipsim trace of one chip shared by a pmtavix and many tavix runs.

Every tavix run must make exactly the port accesses of a run alone, all in
one piece: no access of another process between its first and its last.
Every refresh pass of the pmtavix must likewise be whole and in one piece.

Usage: passes.py TRACE SOLO_TAVIX_TRACE SOLO_PMTAVIX_TRACE
Prints what it found; exit status 1 on any fault.
"""
import sys


def accesses(path):
    """(pid, 'in 0x296 0x28') for each port access, in trace order."""
    out = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            # SECONDS PID TID in|out PORT VALUE
            if len(fields) >= 6 and fields[3] in ("in", "out"):
                out.append((int(fields[1]), " ".join(fields[3:6])))
    return out


def runs(trace):
    """Maximal pieces of consecutive accesses by one process: [(pid, [access])]."""
    pieces = []
    for pid, access in trace:
        if pieces and pieces[-1][0] == pid:
            pieces[-1][1].append(access)
        else:
            pieces.append((pid, [access]))
    return pieces


def period(seq):
    """The shortest prefix whose repetition makes up seq."""
    for p in range(1, len(seq) + 1):
        if len(seq) % p == 0 and seq == seq[:p] * (len(seq) // p):
            return seq[:p]
    return seq


def main():
    trace, solo_tavix, solo_window = sys.argv[1:4]
    tavix_run = [a for _, a in accesses(solo_tavix)]
    window = [a for _, a in accesses(solo_window)]
    presence = window[:3]
    one_pass = period(window[3:])
    if not tavix_run or not one_pass or tavix_run[:3] != presence:
        print("the solo traces are not as expected")
        return 1

    shared = accesses(trace)
    window_pid = shared[0][0]  # the window starts before any tavix
    faults = 0

    def fault(text):
        nonlocal faults
        faults += 1
        if faults <= 5:
            print(text)
    passes = 0
    tavix_runs = 0
    seen_presence = False
    for pid, piece in runs(shared):
        if pid == window_pid:
            if not seen_presence:
                if piece[:3] != presence:
                    fault(f"window: starts with {piece[:3]}, not the presence test")
                piece = piece[3:]
                seen_presence = True
            n = len(one_pass)
            if len(piece) % n or piece != one_pass * (len(piece) // n):
                fault(f"window: a piece of {len(piece)} accesses is no whole number of passes: {piece[:8]}...")
            passes += len(piece) // n
        else:
            # A run cut in two by another process shows as two pieces, each
            # unlike a whole run.
            tavix_runs += 1
            if piece != tavix_run:
                fault(f"tavix {pid}: {len(piece)} accesses unlike a run alone: {piece[:8]}...")
    print(f"{tavix_runs} tavix runs, {passes} window passes, {faults} faults")
    return 1 if faults or passes < 2 else 0


sys.exit(main())
