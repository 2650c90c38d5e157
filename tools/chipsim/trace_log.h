// The --trace file: one line per event, in the order the runner saw them.
//
//   SECONDS PID TID in|out PORT VALUE [! why]     a port access
//   SECONDS PID TID ioperm FROM NUM TURN_ON       an access request
//   SECONDS PID TID iopl LEVEL
//   # ...                                         notes (start, reloads, exit)
//
// SECONDS counts from the runner's start, with microseconds. PID is the
// process (thread group) that made the access, TID the thread within it
// (equal to PID for a process's first thread), so the accesses of one
// process can be told from those of another sharing the chip. An access is
// flagged with "!" when it lies outside 0x290-0x296, or when it is a data
// write to a register other than the bank select register 0x4E (the
// programs write nothing else).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <time.h>

namespace chipsim {

class TraceLog {
public:
  TraceLog();
  ~TraceLog();
  TraceLog(const TraceLog &) = delete;
  TraceLog &operator=(const TraceLog &) = delete;

  bool open(const std::string &path, std::string &error);
  bool enabled() const { return file_ != nullptr; }

  void access(pid_t pid, pid_t tid, bool write, std::uint16_t port, std::uint8_t value);
  void ioperm(pid_t pid, pid_t tid, unsigned long from, unsigned long num, long turnOn);
  void iopl(pid_t pid, pid_t tid, long level);
  void note(const std::string &text);

private:
  double seconds() const;

  std::FILE *file_ = nullptr;
  timespec start_{};
  std::uint8_t indexLatch_ = 0;
};

} // namespace chipsim
