#include "chip_lock.h"

#include "chip.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Every user must be able to open the file for reading, which is all that
// flock needs; nobody ever writes it.
static const mode_t LOCK_FILE_MODE = 0644;
// Pause between two tries while the lock is held by another reader.
static const long LOCK_RETRY_NS = 1000000;

static int LockFd = -1;
static bool LockHeld = false;
static char LockPath[PATH_MAX];

static const char *LockFolder()
{
  const char *dir = getenv(CHIP_LOCK_DIR_ENV);
  if (dir && *dir)
    return dir;
  struct stat st;
  if (stat(CHIP_LOCK_DIR, &st) == 0 && S_ISDIR(st.st_mode))
    return CHIP_LOCK_DIR;
  return CHIP_LOCK_FALLBACK_DIR;
}

// Opens without following a planted symbolic link, without blocking on a
// planted FIFO and without taking a terminal as the controlling one; never
// truncates. An existing file is opened without O_CREAT: in a sticky
// world-writable folder the kernel may refuse O_CREAT on another user's
// file (fs.protected_regular). Returns the descriptor, or -1 with the
// reason in *why.
static int OpenLockFile(const char *path, const char **why)
{
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = open(path, flags);
  if (fd < 0 && errno == ENOENT) {
    fd = open(path, flags | O_CREAT | O_EXCL, LOCK_FILE_MODE);
    if (fd >= 0)
      fchmod(fd, LOCK_FILE_MODE);  // whatever the umask took away
    else if (errno == EEXIST)
      fd = open(path, flags);      // another reader made it first
  }
  if (fd < 0) {
    *why = strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *why = "not a regular file";
    return -1;
  }
  return fd;
}

void OpenChipLock()
{
  if (LockFd >= 0)
    return;
  snprintf(LockPath, sizeof LockPath, "%s/tavix-%#x.lock", LockFolder(), LM_BASE_PORT);
  const char *why = "";
  LockFd = OpenLockFile(LockPath, &why);
  if (LockFd < 0)
    fprintf(stderr, "%s: cannot open the chip's lock file %s: %s; reading without it\n",
            program_invocation_short_name, LockPath, why);
}

static double NowMs()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

ChipLockState LockChip(int waitMs)
{
  if (LockFd < 0)
    return CHIP_LOCK_NONE;
  double end = -1;  // set at the first refusal: an uncontended lock costs no clock read
  for (;;) {
    // Never a blocking flock: whoever holds the lock must not be able to
    // hold us.
    if (flock(LockFd, LOCK_EX | LOCK_NB) == 0) {
      LockHeld = true;
      return CHIP_LOCKED;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      fprintf(stderr, "%s: cannot lock %s: %s; reading without it\n", program_invocation_short_name,
              LockPath, strerror(errno));
      close(LockFd);
      LockFd = -1;
      return CHIP_LOCK_NONE;
    }
    if (end < 0)
      end = NowMs() + waitMs;
    double left = end - NowMs();
    if (left <= 0)
      return CHIP_LOCK_BUSY;
    timespec pause = {0, LOCK_RETRY_NS};
    if (left * 1e6 < LOCK_RETRY_NS)
      pause.tv_nsec = (long)(left * 1e6);
    nanosleep(&pause, nullptr);
  }
}

void TakeChipLock(const char *then)
{
  OpenChipLock();
  if (LockChip(CHIP_LOCK_WAIT_MS) == CHIP_LOCK_BUSY)
    WarnChipLockBusy(then);
}

void UnlockChip()
{
  if (LockFd >= 0 && LockHeld)
    flock(LockFd, LOCK_UN);
  LockHeld = false;
}

void WarnChipLockBusy(const char *then)
{
  fprintf(stderr, "%s: another reader has held %s for over a second; %s\n", program_invocation_short_name,
          LockPath, then);
}
