// Named after the node exporter's own hardware-monitor metrics
// (node_hwmon_temp_celsius, node_hwmon_fan_rpm, node_hwmon_in_volts), so
// dashboards and alerts written for those fit:
//
//   tavix_fan_rpm{chip="w83782d",sensor="fan1",label="Chassis"} 4500
//   tavix_temp_celsius{chip="w83782d",sensor="temp1",label="Mainboard"} 40
//   tavix_in_volts{chip="w83782d",sensor="in0",label="Vcore"} 1.696
//
// A reading that does not exist (a stopped fan, a stopped or absent
// processor sensor, every reading without a chip) is left out rather than
// written as 0, and a family without a sample is left out with it.
#include "metrics_out.h"

#include "convert.h"

static void Family(OutText *text, const char *name, const char *help)
{
  OutPrintf(text, "# HELP %s %s\n# TYPE %s gauge\n", name, help, name);
}

void FormatMetrics(OutText *text, const SensorPass *pass)
{
  Family(text, "tavix_chip_present", "Whether an LM78 or W83782D answered at port 0x290 (1) or not (0).");
  OutPrintf(text, "tavix_chip_present %d\n", pass->present ? 1 : 0);

  if (pass->present) {
    const char *chip = pass->winbond ? "w83782d" : "lm78";

    bool anyFan = false;
    for (int i = 0; i < PASS_FANS; i++)
      anyFan = anyFan || pass->fanRpm[i] != FAN_NO_READING;
    if (anyFan)
      Family(text, "tavix_fan_rpm", "Fan speed in revolutions per minute.");
    for (int i = 0; i < PASS_FANS; i++) {
      if (pass->fanRpm[i] != FAN_NO_READING)
        OutPrintf(text, "tavix_fan_rpm{chip=\"%s\",sensor=\"%s\",label=\"%s\"} %d\n", chip, FAN_SENSOR[i],
                  FAN_LABEL[i], pass->fanRpm[i]);
    }

    // The mainboard temperature always has a reading.
    Family(text, "tavix_temp_celsius", "Temperature in degrees Celsius.");
    for (int i = 0; i < PASS_TEMPS; i++) {
      if (pass->tempValid[i])
        OutPrintf(text, "tavix_temp_celsius{chip=\"%s\",sensor=\"%s\",label=\"%s\"} %d\n", chip, TEMP_SENSOR[i],
                  TEMP_LABEL[i], pass->tempCelsius[i]);
    }

    Family(text, "tavix_in_volts", "Supply voltage in volts.");
    for (int i = 0; i < PASS_RAILS; i++) {
      char volts[32];
      FormatVolts(volts, sizeof volts, pass->railVolts[i]);
      OutPrintf(text, "tavix_in_volts{chip=\"%s\",sensor=\"%s\",label=\"%s\"} %s\n", chip, RAIL_SENSOR[i],
                RAIL_LABEL[i], volts);
    }
  }

  Family(text, "tavix_scrape_duration_seconds", "Time the reading pass at the chip took, in seconds.");
  OutPrintf(text, "tavix_scrape_duration_seconds %.6f\n", pass->seconds);
}
