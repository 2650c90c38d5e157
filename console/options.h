// The command line of tavix.
//
// Without arguments the program prints its console report. The options ask
// for the same reading pass in a form for programs: JSON, or the Prometheus
// text exposition format, on standard output or written into a file.
#pragma once

enum OutputFormat { FORMAT_REPORT, FORMAT_JSON, FORMAT_PROMETHEUS };

struct TavixOptions {
  int format;              // an OutputFormat
  const char *outputPath;  // --output FILE, or nullptr for standard output
};

// Exit statuses besides 0.
const int EXIT_NO_CHIP = 1;  // also: the output could not be written
const int EXIT_USAGE = 2;

// Reads argv into *options. Returns -1 when the program is to go on; any
// other value is the exit status of a run that ends here: --help and
// --version (printed on stdout, 0) or a bad command line (a message and the
// usage line on stderr, EXIT_USAGE). Looks at nothing but argv: no port, no
// file, no environment, so it may run before the port request.
int ParseOptions(int argc, char *argv[], TavixOptions *options);
