// One reading sequence at a time at the chip, across every process of ours.
//
// The chip has one index register for everybody: a second reader that
// selects its register between our index write and our data read makes us
// read the wrong register, and its bank switch moves the banked registers
// under us. So each reader holds an advisory lock (flock) on a file named
// after the chip's base port for the whole of a sequence whose register
// state must stay put. Any local user can open and lock that file, so a
// reader never waits for it long; see LockChip.
#pragma once

// Folder of the lock file, and the folder used where it is missing.
#define CHIP_LOCK_DIR "/run/lock"
#define CHIP_LOCK_FALLBACK_DIR "/tmp"
// Names another folder (for test runs that must not meet the machine's own
// readers). Read only after the privileges are given up, like every other
// path the programs open on a user's behalf.
#define CHIP_LOCK_DIR_ENV "TAVIX_LOCK_DIR"

// The longest wait for the lock, in milliseconds, before a reader goes on
// without it.
const int CHIP_LOCK_WAIT_MS = 1000;

enum ChipLockState {
  CHIP_LOCKED,     // held: no reader of ours is at the chip
  CHIP_LOCK_BUSY,  // another reader held it for the whole wait
  CHIP_LOCK_NONE   // no lock file (warned once): read without
};

// Opens the lock file of the chip, creating it when missing; once per run,
// after the privileges are given up. When it cannot be opened, one line on
// stderr says so and the functions below do nothing.
void OpenChipLock();

// Takes the lock, trying for at most waitMs milliseconds (0: one try).
ChipLockState LockChip(int waitMs);

// The start of a whole reading sequence: opens the lock file if need be and
// takes the lock, waiting at most CHIP_LOCK_WAIT_MS. When another reader
// held it all that time, one line on stderr ends in `then` (what the caller
// does now: it goes on without the lock).
void TakeChipLock(const char *then);

// Lets the lock go, if held.
void UnlockChip();

// One line on stderr: another reader held the lock for the whole wait;
// `then` says what the program does about it.
void WarnChipLockBusy(const char *then);
