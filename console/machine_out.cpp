#include "machine_out.h"

#include "chip.h"
#include "chip_lock.h"
#include "json_out.h"
#include "metrics_out.h"
#include "output_file.h"
#include "sensor_pass.h"

#include <cerrno>
#include <cstdio>

// The port layer has said why on stderr already; scripts get it in the
// JSON as well.
static const char *AccessRefusal(bool accessGranted)
{
  if (accessGranted)
    return nullptr;
  const char *reason = PortRefusalReason();
  return reason ? reason : "no access to I/O ports 0x290-0x296";
}

int MachineReport(const TavixOptions *options, bool accessGranted)
{
  // The whole pass under the chip lock, as the report's.
  SensorPass pass;
  TakeChipLock("reading without it");
  ReadSensorPass(&pass);
  UnlockChip();

  static OutText text;
  OutClear(&text);
  if (options->format == FORMAT_JSON)
    FormatJson(&text, &pass, AccessRefusal(accessGranted));
  else
    FormatMetrics(&text, &pass);
  if (text.overflow) {
    fprintf(stderr, "%s: output too long\n", program_invocation_short_name);
    return EXIT_NO_CHIP;
  }
  if (!WriteOutput(options->outputPath, text.data, text.length))
    return EXIT_NO_CHIP;
  return pass.present ? 0 : EXIT_NO_CHIP;
}
