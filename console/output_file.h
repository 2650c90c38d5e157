// Writing the machine-readable output in one piece.
#pragma once

#include <cstddef>

// Writes data to standard output when path is nullptr, else replaces the
// file path atomically: a new file made in the same folder, written,
// flushed to the disk and renamed over path, so a reader finds either the
// old file or the complete new one. The new file gets the mode a file
// created by open() would (0666 less the umask). On failure one line on
// stderr names the file and the reason, the new file is removed, the old
// one stays as it was, and the result is false.
bool WriteOutput(const char *path, const char *data, size_t length);
