// The program's resources as the window layer finds them. Kept in a file of
// its own so that a test can link the tables and still supply a
// PmProgramResources() of its own.
#include "tavix_resources.h"

const PmResources &PmProgramResources()
{
  return TavixResources();
}
