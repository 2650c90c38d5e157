// The anchor block every layer test runs with: made before the first test
// and released after the last, as a program's start-up and end would.
#pragma once

#include "pm.h"

extern HAB hab;
