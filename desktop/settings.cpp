// Settings of the desktop monitor, kept in the user profile between runs.
#include "pmtavix.h"

ULONG Options = OPTIONS_DEFAULT;
LONG RefreshMs = REFRESH_DEFAULT;

static const char APP_NAME[] = "TAVIX";

void LoadSettings(HWND hwnd)
{
  // Without an entry the window keeps the position of its template.
  WinRestoreWindowPos(APP_NAME, "WindowPos", hwnd);

  // Both entries are raw 4-byte words. One that comes back shorter (written
  // by something else, or cut off) is ignored rather than mixed with the
  // bytes of the temporary that the query did not fill.
  ULONG value = 0;
  ULONG length = sizeof value;
  if (PrfQueryProfileData(HINI_USERPROFILE, APP_NAME, "Options", &value, &length) &&
      length == sizeof value)
    Options = value;

  length = sizeof value;
  if (PrfQueryProfileData(HINI_USERPROFILE, APP_NAME, "Refresh", &value, &length) &&
      length == sizeof value)
    RefreshMs = (LONG)value;
}

void SaveSettings(HWND hwnd)
{
  WinStoreWindowPos(APP_NAME, "WindowPos", hwnd);
  PrfWriteProfileData(HINI_USERPROFILE, APP_NAME, "Options", &Options, sizeof Options);
  PrfWriteProfileData(HINI_USERPROFILE, APP_NAME, "Refresh", &RefreshMs, sizeof RefreshMs);
}
