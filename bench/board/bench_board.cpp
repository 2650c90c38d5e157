#include "bench_board.h"

#include "emulated_ports.h"
#include "tavix_resources.h"

HWND BenchMainDialog()
{
  static HWND dlg = NULLHANDLE;
  if (dlg == NULLHANDLE) {
    PmRegisterResources(TavixResources());
    AnchorBlock = WinInitialize(0);
    WinCreateMsgQueue(AnchorBlock, 0);
    dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, IDD_MAIN, NULL);
  }
  return dlg;
}

void LoadBenchBoard()
{
  chipmodel::ChipModel &chip = EmulatedChip();
  chip.reset(chipmodel::ChipType::W83782d);
  chip.setRecording(false);  // a benchmark's millions of accesses would be kept
  chip.setReg(0, 0x47, 0x50);  // divisor 2 for fans 1 and 2
  chip.setReg(0, 0x28, 150);   // fan counts
  chip.setReg(0, 0x29, 135);
  chip.setReg(0, 0x2A, 100);
  chip.setReg(0, 0x27, 40);    // temperature 1, then 2 and 3 in banks 1 and 2
  chip.setReg(1, 0x50, 35);
  chip.setReg(2, 0x50, 38);
  chip.setReg(0, 0x23, 188);   // the +5V rail
}
