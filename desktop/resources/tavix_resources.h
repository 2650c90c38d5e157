// The resources of pmtavix as tables for the window layer.
#pragma once

#include "pmres.h"

const PmResources &TavixResources();
