// Runs the real tavix binary under chipsim with a scenario, an exact
// environment and arguments, and collects its exit status, output and port
// trace.
#pragma once

#include <string>
#include <vector>

std::string ReadFile(const std::string &path);

// A fresh folder under /tmp, removed with its contents at the end of scope.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::string &path() const { return path_; }

private:
  std::string path_;
};

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::string> trace;  // "in 0x296 0x28" ..., request lines, no notes
};

// Where tavix's standard output goes.
enum class Stdout {
  File,                // a file the test reads back
  DevFull,             // /dev/full: every write fails with ENOSPC
  Closed,              // no descriptor 1 at all
  GonePipe,            // a pipe whose reader has gone, SIGPIPE as inherited
  GonePipeSigpipeIgnored,
};

// Runs tavix under chipsim with exactly the environment given. The scenario
// is the text given, or the file scenarioFile when that is not empty.
Outcome RunTavix(const std::string &scenarioText, const std::vector<std::string> &env = {"LC_ALL=C"},
                 const std::vector<std::string> &args = {}, const std::string &scenarioFile = "",
                 Stdout where = Stdout::File);
