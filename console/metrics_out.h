// The reading pass in the Prometheus text exposition format, for the node
// exporter's textfile collector.
#pragma once

#include "out_text.h"
#include "sensor_pass.h"

void FormatMetrics(OutText *text, const SensorPass *pass);
