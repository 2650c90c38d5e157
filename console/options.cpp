/*
 * Turns the command line into a TavixOptions and later writes whatever a run that ends there has
 * to say. ParseOptions prints nothing itself: it records an outcome, and a message if the line is
 * bad, then returns -1 to go on or the exit status to end with. FinishOptions takes that record
 * and status, prints the matching text, and returns the final status.
 */
#include "options.h"

#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>

static const char VERSION_TEXT[] = "tavix " TAVIX_VERSION " (" TAVIX_VERSION_DATE ")\n"
                                   "Copyright (c) 2026 the tavix developers\n"
                                   "License MIT: this is free software; you are free to change and redistribute it.\n"
                                   "There is NO WARRANTY, to the extent permitted by law.\n";

// A printf format whose one %s takes the program name; HELP_TEXT goes through fputs instead, so a
// percent sign there would print as it stands.
static const char USAGE_LINE[] = "Usage: %s [--json | --prometheus] [--output FILE]\n";

static const char HELP_TEXT[] =
    "Read the LM78 / Winbond W83782D hardware monitor at port 0x290 once and\n"
    "report its fans, temperatures and supply rails.\n"
    "\n"
    "Without options, print the console report.\n"
    "\n"
    "  -j, --json          one JSON object for the reading pass\n"
    "  -p, --prometheus    the readings in the Prometheus text exposition format\n"
    "  -o, --output=FILE   write the JSON or metrics to FILE, replacing it in one\n"
    "                        step (for the node exporter's textfile collector)\n"
    "      --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Exit status: 0 when the readings were written (the console report: always);\n"
    "1 with --json or --prometheus when no chip answered or the port access was\n"
    "denied (the output is still written), or when the output could not be\n"
    "written; 2 for a bad command line.\n";

// Values from 256 up lie beyond every character code, so an option without a short form cannot
// collide with a letter such as 'j' (106) in the switch.
enum { OPT_HELP = 256, OPT_VERSION };

static const struct option LONG_OPTIONS[] = {
    {"json", no_argument, nullptr, 'j'},
    {"prometheus", no_argument, nullptr, 'p'},
    {"output", required_argument, nullptr, 'o'},
    {"help", no_argument, nullptr, OPT_HELP},
    {"version", no_argument, nullptr, OPT_VERSION},
    {nullptr, 0, nullptr, 0},
};

// Lets UsageError reach the caller's structure; ParseOptions must set it before the first error
// can occur.
static TavixOptions *g_options;

// Stores the message, cut to the size of problem, and returns the status so that a caller can
// record and leave in one statement. The format must hold exactly one %s.
static int UsageError(const char *format, const char *what)
{
  g_options->outcome = OPTIONS_USAGE;
  snprintf(g_options->problem, sizeof g_options->problem, format, what);
  return EXIT_USAGE;
}

// Options take effect in order and the first help, version or error ends the scan: "--help
// --bogus" gives help, "--bogus --help" a usage error.
int ParseOptions(int argc, char *argv[], TavixOptions *options)
{
  options->format = FORMAT_REPORT;
  options->outputPath = nullptr;
  options->outcome = OPTIONS_RUN;
  options->problem[0] = '\0';
  g_options = options;

  // getopt_long's own messages would go through the message catalogue; ours
  // are written below. The leading '+' stops at the first operand, and ':'
  // tells a missing value apart from an unknown option.
  opterr = 0;
  optind = 1;
  int c;
  while ((c = getopt_long(argc, argv, "+:jpo:", LONG_OPTIONS, nullptr)) != -1) {
    switch (c) {
    case 'j':
    case 'p': {
      int format = c == 'j' ? FORMAT_JSON : FORMAT_PROMETHEUS;
      // Repeating the same format is accepted; only a switch to the other one fails.
      if (options->format != FORMAT_REPORT && options->format != format)
        return UsageError("%s", "--json and --prometheus exclude each other");
      options->format = format;
      break;
    }
    case 'o':
      if (optarg[0] == '\0')
        return UsageError("%s", "--output needs a file name");
      // Points into argv, which must therefore outlive the options; the last --output wins.
      options->outputPath = optarg;
      break;
    case OPT_HELP:
      options->outcome = OPTIONS_HELP;
      return 0;
    case OPT_VERSION:
      options->outcome = OPTIONS_VERSION;
      return 0;
    case ':':
    default: {
      // A long option is named as given; a short one by its letter.
      const char *given = argv[optind - 1];
      bool isLong = strncmp(given, "--", 2) == 0;
      char letter[2] = {(char)optopt, '\0'};
      if (c == ':')
        return isLong ? UsageError("option '%s' requires an argument", given)
                      : UsageError("option requires an argument -- '%s'", letter);
      // getopt_long leaves the option's value in optopt for "--json=x", but 0 for a name it does
      // not know.
      if (isLong)
        return optopt != 0 ? UsageError("option '%s' doesn't allow an argument", given)
                           : UsageError("unrecognized option '%s'", given);
      return UsageError("invalid option -- '%s'", letter);
    }
    }
  }
  if (optind < argc)
    return UsageError("extra operand '%s'", argv[optind]);
  // Checked only after the loop, because --output may come before the format, as in "-o FILE -j".
  if (options->outputPath && options->format == FORMAT_REPORT)
    return UsageError("%s", "--output needs --json or --prometheus");
  return -1;
}

int FinishOptions(const TavixOptions *options, int status)
{
  switch (options->outcome) {
  case OPTIONS_HELP:
    printf(USAGE_LINE, program_invocation_short_name);
    fputs(HELP_TEXT, stdout);
    // Flushing here brings out a failed write while the exit status can still report it.
    return fflush(stdout) == 0 ? status : EXIT_NO_CHIP;
  case OPTIONS_VERSION:
    fputs(VERSION_TEXT, stdout);
    return fflush(stdout) == 0 ? status : EXIT_NO_CHIP;
  case OPTIONS_USAGE:
    fprintf(stderr, "%s: %s\n", program_invocation_short_name, options->problem);
    fprintf(stderr, USAGE_LINE, program_invocation_short_name);
    return status;
  }
  return status;
}
