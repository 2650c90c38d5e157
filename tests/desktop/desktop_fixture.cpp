/*
 * Gives every desktop test a fresh profile, default settings and a reset emulated chip, and
 * answers modal windows in the user's place. The hooks are static functions that get the running
 * test through their context pointer, record what was shown and pass control to handlers the test
 * has set. SetUp installs them and TearDown takes them away, so no hook outlives its test object.
 * The window layer itself is started once, in main.
 */
#include "desktop_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

// Tests pair expected texts with these fields by index, so the order must not change.
const ULONG kReadoutFields[12] = {IDC_FAN1,  IDC_FAN2, IDC_FAN3, IDC_TEMP1, IDC_TEMP2,  IDC_TEMP3,
                                  IDC_VCORE, IDC_V3_3, IDC_V5,   IDC_V12,   IDC_VNEG12, IDC_VNEG5};

std::string DlgItemText(HWND dlg, ULONG id)
{
  char text[128];
  WinQueryDlgItemText(dlg, id, sizeof text, text);
  return text;
}

SWP WindowPos(HWND hwnd)
{
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

ULONG MenuItemAttr(ULONG item, USHORT mask)
{
  return WinSendMsg(PopupMenu, MM_QUERYITEMATTR, MPFROM2SHORT((USHORT)item, TRUE), MPFROMSHORT(mask));
}

void DesktopTest::SetUp()
{
  char dir[] = "/tmp/pmtavix-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  profileDir = dir;
  profilePath = profileDir + "/profile.ini";
  // Points the profile calls at this test's own file.
  setenv("USER_INI", profilePath.c_str(), 1);

  // A fresh process would start with these.
  Options = OPTIONS_DEFAULT;
  RefreshMs = REFRESH_DEFAULT;
  SliderRange = 0;
  PopupMenu = NULLHANDLE;

  chip.reset(chipmodel::ChipType::W83782d);
  PmTestOnDialog(DialogHook, this);
  PmTestOnMessageBox(MessageBoxHook, this);
  PmTestOnPopup(PopupHook, this);
}

// Leaves the chip, the handlers and the recorded dialogs and message boxes as they are; a table
// test must reset those itself.
void DesktopTest::FreshStart()
{
  std::error_code ec;
  std::filesystem::remove(profilePath, ec);
  Options = OPTIONS_DEFAULT;
  RefreshMs = REFRESH_DEFAULT;
  SliderRange = 0;
}

void DesktopTest::TearDown()
{
  PmTestOnDialog(nullptr, nullptr);
  PmTestOnMessageBox(nullptr, nullptr);
  PmTestOnPopup(nullptr, nullptr);
  std::error_code ec;
  std::filesystem::remove_all(profileDir, ec);
}

// Replaces any earlier handler for the main dialog, then blocks until `body` has ended the dialog.
ULONG DesktopTest::RunMain(std::function<void(HWND)> body)
{
  onDialog[IDD_MAIN] = std::move(body);
  return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, NULL);
}

void DesktopTest::DialogHook(HWND dlg, ULONG id, void *context)
{
  DesktopTest *self = static_cast<DesktopTest *>(context);
  self->shownDialogs.push_back(id);
  auto handler = self->onDialog.find(id);
  if (handler != self->onDialog.end()) {
    // Copied: the handler may open a nested dialog that changes the map.
    std::function<void(HWND)> run = handler->second;
    run(dlg);
  } else {
    ADD_FAILURE() << "no handler for dialog " << id;
    // Ends the unexpected dialog so that the test fails instead of waiting in its modal loop.
    WinDismissDlg(dlg, DID_ERROR);
  }
}

ULONG DesktopTest::MessageBoxHook(const char *text, const char *caption, ULONG style, void *context)
{
  DesktopTest *self = static_cast<DesktopTest *>(context);
  self->messageBoxes.push_back(text ? text : "(null)");
  self->messageBoxCaptions.push_back(caption);
  self->messageBoxStyles.push_back(style);
  // Every message box is answered with OK at once.
  return MBID_OK;
}

ULONG DesktopTest::PopupHook(HWND, LONG x, LONG y, void *context)
{
  DesktopTest *self = static_cast<DesktopTest *>(context);
  if (!self->onPopup) {
    ADD_FAILURE() << "unexpected pop-up menu";
    return 0;
  }
  return self->onPopup(PopupMenu, x, y);
}

void DesktopTest::StoreEntry(const char *key, const std::vector<unsigned char> &bytes)
{
  // A failed ASSERT leaves just this helper; the calling test goes on.
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", key, bytes.data(), (ULONG)bytes.size()));
}

void DesktopTest::StoreWord(const char *key, ULONG value)
{
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", key, &value, sizeof value));
}

// True only if the entry exists and is exactly as long as a ULONG; a missing entry and one of
// another length both give false.
bool DesktopTest::StoredWord(const char *key, ULONG *value)
{
  ULONG length = sizeof *value;
  *value = 0;
  return PrfQueryProfileData(HINI_USERPROFILE, "TAVIX", key, value, &length) && length == sizeof *value;
}

bool DesktopTest::ProfileExists() const
{
  struct stat st;
  return stat(profilePath.c_str(), &st) == 0;
}

int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  // The chip lock of this process, away from the machine's readers.
  char lockDir[] = "/tmp/pmtavix-lock-XXXXXX";
  if (!mkdtemp(lockDir))
    return 1;
  // Set before any test runs, so all tests of this process share one lock folder.
  setenv("TAVIX_LOCK_DIR", lockDir, 1);
  // Once per process, as pmtavix does at start-up.
  AnchorBlock = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(AnchorBlock, 0);
  FileIcon = WinLoadFileIcon("/proc/self/exe", FALSE);
  int rc = RUN_ALL_TESTS();
  // Released in the reverse order of creation, after the last test.
  WinFreeFileIcon(FileIcon);
  WinDestroyMsgQueue(queue);
  WinTerminate(AnchorBlock);
  std::error_code ec;
  std::filesystem::remove_all(lockDir, ec);
  return rc;
}
