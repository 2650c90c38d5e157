/* Exit status 0 when this process would be granted the chip's ports (ioperm
 * or /dev/port), 1 when not. Asks and gives the right back at once; never
 * touches a port. */
#include <fcntl.h>
#include <sys/io.h>
#include <unistd.h>

int main(void)
{
  if (ioperm(0x290, 7, 1) == 0) {
    ioperm(0x290, 7, 0);
    return 0;
  }
  int fd = open("/dev/port", O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  return 1;
}
