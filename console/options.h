// The command line of tavix.
//
// Without arguments the program prints its console report. The options ask
// for the same reading pass in a form for programs: JSON, or the Prometheus
// text exposition format, on standard output or written into a file.
#pragma once

enum OutputFormat { FORMAT_REPORT, FORMAT_JSON, FORMAT_PROMETHEUS };

enum OptionsOutcome { OPTIONS_RUN, OPTIONS_HELP, OPTIONS_VERSION, OPTIONS_USAGE };

struct TavixOptions {
  int format;              // an OutputFormat
  const char *outputPath;  // --output FILE, or nullptr for standard output
  int outcome;             // an OptionsOutcome
  char problem[160];       // with OPTIONS_USAGE: what is wrong
};

// Exit statuses besides 0.
const int EXIT_NO_CHIP = 1;  // also: the output could not be written
const int EXIT_USAGE = 2;

// Reads argv into *options and prints nothing, so that it may run while the
// process is still privileged (it opens no file and uses no port; the C
// library's parser only checks whether POSIXLY_CORRECT is set, which changes
// nothing here). Returns -1 when the program is to go on; any other value is
// the exit status of a run that ends at FinishOptions: --help and --version
// (0) or a bad command line (EXIT_USAGE).
int ParseOptions(int argc, char *argv[], TavixOptions *options);

// For a run that ends at its command line, once the privileges are given
// up: the help or the version on stdout, or what is wrong and the usage line
// on stderr. Returns the exit status.
int FinishOptions(const TavixOptions *options, int status);
