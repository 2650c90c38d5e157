// pmtavix's resources for the tests, under the name the test driver
// registers before main (pmtest.h). A test with resources of its own
// defines PmProgramResources() itself instead of linking this.
#include "pmtest.h"
#include "tavix_resources.h"

const PmResources &PmProgramResources()
{
  return TavixResources();
}
