// The user profile: raw binary values under application and key, kept in
// one small text file (the format is described in pm_profile_text.h).
//
// FLTK's Fl_Preferences was the first choice, but in FLTK 1.3 it names its
// file itself (<folder>/<application>.prefs), so it cannot use the exact file
// that USER_INI names, and it cannot tell how many bytes a stored binary
// value holds, which the query must report. The file is therefore our own.
//
// The file may be shared with other programs and edited by hand, and several
// of our programs may write it at once. Every write therefore takes an
// exclusive flock on "<file>.lock" (waiting about a second at most), reads
// the current file, changes the one entry, keeps every other line as it is,
// and writes a complete new file beside it (a fresh mkstemp name, the old
// file's mode), which is synced and renamed over the old one: a crash leaves
// either the old or the new profile, never a torn one. Readers need no lock:
// rename is atomic. A symbolic link as the profile is written through to its
// target. Only a regular file of at most 1 MiB is read, opened without
// blocking, so a FIFO or a device named as the profile cannot hang us; a file
// that is no profile at all is kept under another name before a new one is
// written.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "pm.h"
#include "pm_profile_text.h"
#include "replace_file.h"

namespace {

// A profile is a few hundred bytes; anything larger is not one.
constexpr off_t MAX_SIZE = 1 << 20;
// How long a save waits for another writer to let go of the lock.
constexpr std::chrono::milliseconds LOCK_WAIT{1000};

std::string ProfilePath()
{
  const char *userIni = std::getenv("USER_INI");
  if (userIni && *userIni) return userIni;
  const char *config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char *home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd *pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : "/";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/tavix/profile.ini";
}

// The file last read or written, as bytes and parsed: a load or a save of
// several entries parses the file once, not once per entry. The bytes are
// compared each time (a profile is small); the file's status is not enough,
// since a file written twice within one clock tick keeps its times.
struct Snapshot {
  std::string bytes;
  PmProfileText text;
};
std::optional<Snapshot> last;

struct Contents {
  enum State { Missing, Good, Unreadable, NotRegular, Failed } state = Missing;
  int error = 0;                        // Failed: why
  const char *why = nullptr;            // Unreadable: why
  struct stat st {};                    // all but Missing and Failed
  const PmProfileText *text = nullptr;  // Good
};

Contents Read(const std::string &path, bool followLink)
{
  Contents c;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    c.state = errno == ENOENT ? Contents::Missing : Contents::Failed;
    c.error = errno;
    return c;
  }
  if (fstat(fd, &c.st) != 0) {
    c.state = Contents::Failed;
    c.error = errno;
  } else if (!S_ISREG(c.st.st_mode)) {
    c.state = Contents::NotRegular;
  } else if (c.st.st_size > MAX_SIZE) {
    c.state = Contents::Unreadable;
  } else {
    std::string bytes;
    char buf[16384];
    ssize_t n = 0;
    while (bytes.size() <= static_cast<size_t>(MAX_SIZE)) {
      n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
    if (n < 0) {
      c.state = Contents::Failed;
      c.error = errno;
    } else if (bytes.size() > static_cast<size_t>(MAX_SIZE)) {
      c.state = Contents::Unreadable;  // grew while we read it
    } else if (last && last->bytes == bytes) {
      c.state = Contents::Good;
    } else if (!PmProfileText::Readable(bytes)) {
      c.state = Contents::Unreadable;
      c.why = "not a text file";
    } else {
      PmProfileText text(bytes);
      last = Snapshot{std::move(bytes), std::move(text)};
      c.state = Contents::Good;
    }
  }
  if (c.state == Contents::Unreadable && !c.why) c.why = "larger than 1 MiB";
  if (c.state == Contents::Good) c.text = &last->text;
  close(fd);
  return c;
}

bool MakeFolders(const std::string &path)
{
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string Folder(const std::string &path)
{
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string &path)
{
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary files of writers that were killed before their rename
// ("<file>.new.<six letters or digits>", or ".new.<pid>" from older
// versions). Called under the lock, when no other writer has one open.
void RemoveLeftovers(const std::string &target)
{
  DIR *dir = opendir(Folder(target).c_str());
  if (!dir) return;
  std::string prefix = BaseName(target) + ".new.";
  while (const dirent *e = readdir(dir)) {
    std::string_view name = e->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    bool temporary = true;
    for (char c : name.substr(prefix.size()))
      temporary = temporary && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if (temporary) unlinkat(dirfd(dir), e->d_name, 0);
  }
  closedir(dir);
}

// Gives the file that cannot be read a name of its own beside it; never
// replaces an earlier one. Empty when that fails.
std::string MoveAside(const std::string &target)
{
  for (int n = 0; n < 100; ++n) {
    std::string backup = target + ".damaged" + (n ? "." + std::to_string(n) : "");
    if (link(target.c_str(), backup.c_str()) == 0) return backup;
    if (errno != EEXIST) break;
  }
  return {};
}

// One line per failure: the entries saved one after another on a close all
// fail the same way and say so once.
std::string lastWarning;

void Warn(const std::string &line)
{
  if (line == lastWarning) return;
  lastWarning = line;
  std::fputs(line.c_str(), stderr);
}

std::string Warning(const char *what, const std::string &path, const std::string &reason)
{
  return std::string(program_invocation_short_name) + ": warning: " + what + " the user profile " + path + ": " +
         reason + "\n";
}

// The lock file whose lock did not come free in time: the saves that follow
// on the same close try it once instead of waiting again.
std::string gaveUpOn;

// Empty when the lock is ours, else why not. Between tries it waits for the
// holder to close the lock file (as our writers do to let go), so that a
// waiter gets its turn between two saves of a busy writer; a holder that
// lets go without closing is noticed at the next periodic try.
std::string TakeLock(int fd, const std::string &lockPath)
{
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + (gaveUpOn == lockPath ? std::chrono::milliseconds(0) : LOCK_WAIT);
  int closes = -1;
  std::string why;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      gaveUpOn.clear();
      break;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      why = std::strerror(errno);
      break;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      gaveUpOn = lockPath;
      why = "locked by another program";
      break;
    }
    if (closes == -1) {
      closes = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
      if (closes < 0) {
        closes = -2;  // plain periodic tries
      } else if (inotify_add_watch(closes, lockPath.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        close(closes);
        closes = -2;
      }
    }
    pollfd p{closes, POLLIN, 0};
    poll(&p, closes >= 0 ? 1 : 0, static_cast<int>(std::min<long long>(left, 10)));
    char events[4096];
    if (closes >= 0) while (read(closes, events, sizeof events) > 0) {}
  }
  if (closes >= 0) close(closes);
  return why;
}

// Read-modify-write of the file under the lock; empty when done, else why not.
template <typename Change>
std::string ModifyLocked(const std::string &path, const std::string &target, Change change)
{
  Contents c = Read(target, false);
  if (c.state == Contents::Failed) return std::strerror(c.error);
  if (c.state == Contents::NotRegular) return "not a regular file";
  mode_t mode = 0600;
  if (c.state != Contents::Missing) {
    // Permission bits do not stop root: a file nobody may write is left alone.
    if ((c.st.st_mode & 0222) == 0) return std::strerror(EACCES);
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
    mode = c.st.st_mode & 0777;
  }
  RemoveLeftovers(target);
  PmProfileText text;
  std::string before;
  if (c.state == Contents::Good) {
    // Taken over, not copied: the snapshot is replaced by what is written.
    before = std::move(last->bytes);
    text = std::move(last->text);
    last.reset();
  } else if (c.state == Contents::Unreadable) {
    std::string backup = MoveAside(target);
    if (backup.empty()) return std::string("cannot keep the unreadable file aside: ") + std::strerror(errno);
    Warn(Warning("cannot read", path, std::string(c.why) + "; kept as " + backup + ", writing a new one"));
  }
  change(text);
  std::string after = text.Text();
  if (c.state != Contents::Unreadable && after == before) {  // nothing to write
    last = Snapshot{std::move(after), std::move(text)};
    return {};
  }
  std::string temp = target + ".new.XXXXXX";
  if (!ReplaceFile(target.c_str(), temp.data(), after.data(), after.size(), mode)) return std::strerror(errno);
  last = Snapshot{std::move(after), std::move(text)};
  return {};
}

template <typename Change>
BOOL Modify(Change change)
{
  std::string path = ProfilePath();
  std::string why;
  std::string target = path;
  struct stat ls;
  if (!MakeFolders(path)) {
    why = std::strerror(errno);
  } else if (lstat(path.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
    // Written through to the file the link names.
    if (char *real = realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    } else {
      why = std::strerror(errno);
    }
  }
  struct stat ts;
  if (why.empty() && stat(target.c_str(), &ts) == 0 && !S_ISREG(ts.st_mode)) {
    why = "not a regular file";  // and no lock file beside a device either
  }
  if (why.empty()) {
    std::string lockPath = target + ".lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (lock < 0) {
      why = std::strerror(errno);
    } else {
      why = TakeLock(lock, lockPath);
      if (why.empty()) why = ModifyLocked(path, target, change);
      close(lock);  // also releases the lock
    }
  }
  if (!why.empty()) {
    Warn(Warning("cannot write", path, why));
    return FALSE;
  }
  lastWarning.clear();
  return TRUE;
}

}  // namespace

BOOL PrfQueryProfileData(HINI hini, const char *app, const char *key, PVOID buffer, ULONG *length)
{
  if (hini != HINI_USERPROFILE || !app || !key || !length) return FALSE;
  Contents c = Read(ProfilePath(), true);
  if (c.state != Contents::Good) return FALSE;
  std::optional<std::string> found = c.text->Find(app, key);
  if (!found) return FALSE;
  const std::string &value = *found;
  ULONG n = value.size() < *length ? static_cast<ULONG>(value.size()) : *length;
  if (buffer) {
    std::memcpy(buffer, value.data(), n);
  } else {
    n = static_cast<ULONG>(value.size());  // no buffer: the size it would need
  }
  *length = n;
  return TRUE;
}

BOOL PrfWriteProfileData(HINI hini, const char *app, const char *key, const void *data, ULONG length)
{
  if (hini != HINI_USERPROFILE || !app || !*app || (key && !*key)) return FALSE;
  return Modify([&](PmProfileText &profile) {
    if (!key) {
      profile.EraseApp(app);  // no key: the whole application goes
    } else if (!data) {
      profile.Erase(app, key);  // no data: the entry goes
    } else {
      profile.Set(app, key, std::string_view(static_cast<const char *>(data), length));
    }
  });
}
