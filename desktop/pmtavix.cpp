// pmtavix: the readings of the mainboard's hardware monitor in a small
// window, refreshed by a timer.
#include "pmtavix.h"
#include "tavix_resources.h"

#include "chip.h"

#include <cstddef>

int main(int argc, char *argv[])
{
  (void)argc;
  // The port request comes before anything else, because it gives up every
  // privilege the program was started with: the toolkit, the display
  // connection, fonts and the environment are only touched afterwards. The
  // presence test stays in the main dialog's initialisation.
  RequestPortAccess();
  PmRegisterResources(TavixResources());
  AnchorBlock = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(AnchorBlock, 0);
  FileIcon = WinLoadFileIcon(argv[0], FALSE);

  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, NULL);

  WinFreeFileIcon(FileIcon);
  WinDestroyMsgQueue(queue);
  WinTerminate(AnchorBlock);
  // An exit status has eight bits: the no-chip result 0xFFFFFFFF ends as 255.
  return result > 255 ? 255 : (int)result;
}
