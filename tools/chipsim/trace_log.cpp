/*
 * Writes the runner's events to the trace file, one line each, stamped with the time since the log
 * was constructed. Until open() succeeds there is no file and the event methods print nothing.
 * Port accesses must be passed in the order they happen, because the register named for a data
 * write comes from the index write before it.
 */
#include "trace_log.h"

#include "chip_model.h"

#include <cerrno>
#include <cstring>

namespace chipsim {

TraceLog::TraceLog() { clock_gettime(CLOCK_MONOTONIC, &start_); }

TraceLog::~TraceLog()
{
  if (file_)
    std::fclose(file_);
}

bool TraceLog::open(const std::string &path, std::string &error)
{
  // The "e" closes the file on exec, so the traced program does not inherit it.
  file_ = std::fopen(path.c_str(), "we");
  if (!file_) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  return true;
}

double TraceLog::seconds() const
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond difference may be negative: from 1.9 s to 3.1 s gives 2 - 0.8 = 1.2.
  return static_cast<double>(now.tv_sec - start_.tv_sec) + (now.tv_nsec - start_.tv_nsec) / 1e9;
}

void TraceLog::access(pid_t pid, pid_t tid, bool write, std::uint16_t port, std::uint8_t value)
{
  // The latch is followed here rather than asked of the model: with no chip
  // present the model keeps none, but the write still says which register
  // the program meant.
  bool dataWrite = write && port == chipmodel::kDataPort;
  std::uint8_t target = indexLatch_;
  if (write && port == chipmodel::kIndexPort)
    indexLatch_ = value;
  if (!file_)
    return;
  std::fprintf(file_, "%.6f %d %d %s 0x%03x 0x%02x", seconds(), static_cast<int>(pid), static_cast<int>(tid),
               write ? "out" : "in", port, value);
  // An index write of 0x28 followed by a data write flags the second line with register 0x28.
  if (port < chipmodel::kFirstPort || port > chipmodel::kLastPort)
    std::fprintf(file_, " ! outside 0x%03x-0x%03x", chipmodel::kFirstPort, chipmodel::kLastPort);
  else if (dataWrite && target != chipmodel::kRegBankSelect)
    std::fprintf(file_, " ! data write to register 0x%02x", target);
  std::fputc('\n', file_);
}

void TraceLog::ioperm(pid_t pid, pid_t tid, unsigned long from, unsigned long num, long turnOn)
{
  if (file_)
    std::fprintf(file_, "%.6f %d %d ioperm 0x%03lx %lu %ld\n", seconds(), static_cast<int>(pid), static_cast<int>(tid),
                 from, num, turnOn);
}

void TraceLog::iopl(pid_t pid, pid_t tid, long level)
{
  if (file_)
    std::fprintf(file_, "%.6f %d %d iopl %ld\n", seconds(), static_cast<int>(pid), static_cast<int>(tid), level);
}

void TraceLog::note(const std::string &text)
{
  if (file_)
    std::fprintf(file_, "# %s\n", text.c_str());
}

} // namespace chipsim
