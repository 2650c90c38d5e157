// Whose doing a refused port request is: the process's, which lacked
// CAP_SYS_RAWIO, or the kernel's, which keeps the ports from every process
// (no ioperm, a locked-down kernel, no /dev/port). The two call for
// different ways out, so the refusal says which.
#pragma once

// iopermError: the errno of the refused ioperm; devPortError: that of the
// open of /dev/port; privileged: the process held CAP_SYS_RAWIO when it asked.
bool KernelRefusesPorts(int iopermError, int devPortError, bool privileged);

// Whether the process holds CAP_SYS_RAWIO in its effective set now.
bool HoldsRawIo();
