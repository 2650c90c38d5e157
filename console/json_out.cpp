// {
//   "chip": {"kind": "W83782D", "chip_id": 48},
//   "fans": [{"name": "Chassis", "rpm": 4500, "divisor": 2}, ...],
//   "temperatures": [{"name": "Mainboard", "celsius": 40}, ...],
//   "rails": [{"name": "Vcore", "volts": 1.696}, ...]
// }
// One entry per line; a reading the window shows as "n/a" is null. Without
// a chip the object holds "chip": null (and "error" when the ports were
// refused) and nothing else.
#include "json_out.h"

#include "convert.h"

static void JsonString(OutText *text, const char *s)
{
  OutPrintf(text, "\"");
  for (; *s; s++) {
    unsigned char c = (unsigned char)*s;
    if (c == '"' || c == '\\')
      OutPrintf(text, "\\%c", c);
    else if (c < 0x20)
      OutPrintf(text, "\\u%04x", c);
    else
      OutPrintf(text, "%c", c);
  }
  OutPrintf(text, "\"");
}

static const char *Separator(int i, int count)
{
  return i + 1 < count ? "," : "";
}

void FormatJson(OutText *text, const SensorPass *pass, const char *error)
{
  OutPrintf(text, "{\n");
  if (!pass->present) {
    OutPrintf(text, "  \"chip\": null%s\n", error ? "," : "");
    if (error) {
      OutPrintf(text, "  \"error\": ");
      JsonString(text, error);
      OutPrintf(text, "\n");
    }
    OutPrintf(text, "}\n");
    return;
  }

  if (pass->winbond)
    OutPrintf(text, "  \"chip\": {\"kind\": \"W83782D\", \"chip_id\": %d},\n", pass->chipId);
  else
    OutPrintf(text, "  \"chip\": {\"kind\": \"LM78\"},\n");

  OutPrintf(text, "  \"fans\": [\n");
  for (int i = 0; i < PASS_FANS; i++) {
    OutPrintf(text, "    {\"name\": \"%s\", \"rpm\": ", FAN_LABEL[i]);
    if (pass->fanRpm[i] == FAN_NO_READING)
      OutPrintf(text, "null");
    else
      OutPrintf(text, "%d", pass->fanRpm[i]);
    OutPrintf(text, ", \"divisor\": %d}%s\n", pass->fanDivisor[i], Separator(i, PASS_FANS));
  }
  OutPrintf(text, "  ],\n");

  OutPrintf(text, "  \"temperatures\": [\n");
  for (int i = 0; i < PASS_TEMPS; i++) {
    OutPrintf(text, "    {\"name\": \"%s\", \"celsius\": ", TEMP_LABEL[i]);
    if (pass->tempValid[i])
      OutPrintf(text, "%d", pass->tempCelsius[i]);
    else
      OutPrintf(text, "null");
    OutPrintf(text, "}%s\n", Separator(i, PASS_TEMPS));
  }
  OutPrintf(text, "  ],\n");

  OutPrintf(text, "  \"rails\": [\n");
  for (int i = 0; i < PASS_RAILS; i++) {
    char volts[32];
    FormatVolts(volts, sizeof volts, pass->railVolts[i]);
    OutPrintf(text, "    {\"name\": \"%s\", \"volts\": %s}%s\n", RAIL_LABEL[i], volts, Separator(i, PASS_RAILS));
  }
  OutPrintf(text, "  ]\n");
  OutPrintf(text, "}\n");
}
