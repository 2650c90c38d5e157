// The reading pass as one JSON object.
#pragma once

#include "out_text.h"
#include "sensor_pass.h"

// error: why the ports could not be used, or nullptr. Fans, temperatures and
// rails are written only when the chip answered.
void FormatJson(OutText *text, const SensorPass *pass, const char *error);
