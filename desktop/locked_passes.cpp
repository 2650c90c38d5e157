// The window's chip accesses under the chip lock (chip_lock.h).
//
// The start-up presence test waits for the lock like the console does. A
// refresh pass only tries briefly, so that a reader that keeps the lock can
// never freeze the window: the pass is skipped, the fields keep the last
// readings, and the next tick tries again. A run of skipped passes is
// reported once, when it has lasted about a second.
#include "pmtavix.h"

#include "chip.h"
#include "chip_lock.h"

#include <time.h>

// How long one tick waits for the lock. Another pass over the chip takes
// well under a millisecond on a real board.
static const int REFRESH_LOCK_TRY_MS = 20;

static bool Missing = false;     // the last pass was skipped
static double MissingSince = 0;  // when the run of skipped passes began
static bool MissingWarned = false;

static double NowMs()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

bool ProbeChipLocked()
{
  TakeChipLock("testing for the chip without it");
  bool present = ProbeChip();
  UnlockChip();
  return present;
}

void RefreshReadouts(HWND hwnd)
{
  if (LockChip(REFRESH_LOCK_TRY_MS) == CHIP_LOCK_BUSY) {
    double now = NowMs();
    if (!Missing) {
      Missing = true;
      MissingSince = now;
    } else if (!MissingWarned && now - MissingSince >= CHIP_LOCK_WAIT_MS) {
      WarnChipLockBusy("the readings stay as they are until it is free");
      MissingWarned = true;
    }
    return;
  }
  Missing = false;
  MissingWarned = false;
  UpdateReadouts(hwnd);
  UnlockChip();
}
