// What the window benchmarks share: pmtavix's main dialog, loaded once and
// never shown, and the in-process chip set to one W83782D board.
#pragma once

#include "pmtavix.h"

// The main dialog, made on first use (needs a display).
HWND BenchMainDialog();

// The in-process chip as a W83782D with its fans, its three temperatures
// and one rail set, and its access log off.
void LoadBenchBoard();
