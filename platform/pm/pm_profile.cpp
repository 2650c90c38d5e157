// The user profile: raw binary values under application and key, kept in
// one small text file.
//
// FLTK's Fl_Preferences was the first choice, but in FLTK 1.3 it names its
// file itself (<folder>/<application>.prefs), so it cannot use the exact file
// that USER_INI names, and it cannot tell how many bytes a stored binary
// value holds, which the query must report. The file is therefore our own
// format, one entry a line, values in hexadecimal:
//
//   # tavix user profile
//   [TAVIX]
//   Options=05000000
//
// Names are kept printable by escaping every byte outside '!'..'~' and the
// characters "%[]=#" as %XX.
//
// Every write reads the current file, changes the one entry and writes a
// complete new file beside it, which is synced and renamed over the old one,
// so a crash leaves either the old or the new profile, never a torn one. The
// read-modify-write runs under an exclusive flock on "<file>.lock", so two
// programs writing at once keep each other's entries. Readers need no lock:
// rename is atomic.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "pm.h"

namespace {

using Section = std::map<std::string, std::string>;
using Profile = std::map<std::string, Section>;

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

bool Plain(unsigned char c)
{
  return c > ' ' && c <= '~' && !std::strchr("%[]=#", c);
}

std::string EscapeName(const std::string &name)
{
  static const char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (Plain(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool HexByte(const std::string &s, size_t at, char &byte)
{
  if (at + 1 >= s.size()) return false;
  int hi = HexDigit(s[at]), lo = HexDigit(s[at + 1]);
  if (hi < 0 || lo < 0) return false;
  byte = static_cast<char>(hi * 16 + lo);
  return true;
}

bool UnescapeName(const std::string &s, std::string &out)
{
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      char byte;
      if (!HexByte(s, i + 1, byte)) return false;
      out += byte;
      i += 2;
    } else if (Plain(static_cast<unsigned char>(s[i]))) {
      out += s[i];
    } else {
      return false;
    }
  }
  return !out.empty();
}

// False when the text is not a profile; nothing of it is then used.
bool Parse(const std::string &text, Profile &profile)
{
  Section *section = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) return false;  // every line ends in \n
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::string name;
    if (line[0] == '[') {
      if (line.back() != ']' || !UnescapeName(line.substr(1, line.size() - 2), name)) return false;
      section = &profile[name];
      continue;
    }
    size_t eq = line.find('=');
    if (!section || eq == std::string::npos || !UnescapeName(line.substr(0, eq), name)) return false;
    std::string value;
    for (size_t i = eq + 1; i < line.size(); i += 2) {
      char byte;
      if (!HexByte(line, i, byte)) return false;
      value += byte;
    }
    (*section)[name] = value;
  }
  return true;
}

std::string Format(const Profile &profile)
{
  static const char HEX[] = "0123456789ABCDEF";
  std::string out = "# tavix user profile\n";
  for (const auto &[app, section] : profile) {
    if (section.empty()) continue;
    out += '[' + EscapeName(app) + "]\n";
    for (const auto &[key, value] : section) {
      out += EscapeName(key) + '=';
      for (unsigned char c : value) {
        out += HEX[c >> 4];
        out += HEX[c & 15];
      }
      out += '\n';
    }
  }
  return out;
}

// A missing, unreadable or damaged file reads as an empty profile.
Profile Load(const std::string &path)
{
  Profile profile;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return profile;
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  if (n < 0 || !Parse(text, profile)) profile.clear();
  return profile;
}

bool MakeFolders(const std::string &path)
{
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string &text)
{
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces the file with `text` atomically; errno tells why when false.
bool Replace(const std::string &path, const std::string &text)
{
  std::string tmp = path + ".new." + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(tmp.c_str());
    errno = saved;
    return false;
  }
  // Make the rename itself durable.
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

// Read-modify-write of the whole profile under the lock.
template <typename Change>
BOOL Modify(Change change)
{
  std::string path = ProfilePath();
  int lock = -1;
  bool ok = MakeFolders(path);
  if (ok) {
    lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ok = lock >= 0;
  }
  while (ok && flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) ok = false;
  }
  if (ok) {
    Profile profile = Load(path);
    change(profile);
    ok = Replace(path, Format(profile));
  }
  int saved = errno;
  if (lock >= 0) close(lock);  // also releases the lock
  if (!ok) {
    std::fprintf(stderr, "%s: warning: cannot write the user profile %s: %s\n", program_invocation_short_name,
                 path.c_str(), std::strerror(saved));
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL PrfQueryProfileData(HINI hini, const char *app, const char *key, PVOID buffer, ULONG *length)
{
  if (hini != HINI_USERPROFILE || !app || !key || !length) return FALSE;
  Profile profile = Load(ProfilePath());
  auto section = profile.find(app);
  if (section == profile.end()) return FALSE;
  auto entry = section->second.find(key);
  if (entry == section->second.end()) return FALSE;
  const std::string &value = entry->second;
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
  if (hini != HINI_USERPROFILE || !app) return FALSE;
  return Modify([&](Profile &profile) {
    if (!key) {
      profile.erase(app);  // no key: the whole application goes
    } else if (!data) {
      profile[app].erase(key);  // no data: the entry goes
    } else {
      profile[app][key] = std::string(static_cast<const char *>(data), length);
    }
  });
}
