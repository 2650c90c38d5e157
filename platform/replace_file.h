// A file replaced in one step, so that a reader finds either the old file or
// the complete new one, never a torn one.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Writes data into a new file made with mkstemp from `temp` (a path in the
// same folder as `path`, ending in XXXXXX; the name made is written back),
// gives it `mode`, syncs it and renames it over `path`, then syncs the
// folder so that the rename lasts too. On failure the new file is removed,
// the old one stays as it was, errno says why and the result is false.
bool ReplaceFile(const char *path, char *temp, const char *data, size_t length, mode_t mode);
