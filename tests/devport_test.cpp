// The /dev/port fallback reaches only the ports that were asked for. An
// ordinary file stands in for /dev/port: its offset is the port number.
#include "devport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

unsigned char Pattern(unsigned port) { return (unsigned char)((port ^ (port >> 8)) * 7 + 1); }

class DevPortTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char path[] = "/tmp/devport-test-XXXXXX";
    fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    std::vector<unsigned char> bytes(0x10000);
    for (unsigned port = 0; port < bytes.size(); port++)
      bytes[port] = Pattern(port);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size());
  }
  void TearDown() override { close(fd); }

  unsigned char FileByte(unsigned port)
  {
    unsigned char b = 0;
    EXPECT_EQ(pread(fd, &b, 1, port), 1);
    return b;
  }

  int fd = -1;
};

struct PortCase {
  unsigned short port;
  bool allowed;
};

// The sensor range 0x290-0x296 and its neighbours, the bus ends, and ports
// a stray offset might hit (POST codes, the keyboard controller, the CMOS).
const PortCase kCases[] = {
    {0x290, true},  {0x295, true}, {0x296, true}, {0x28F, false}, {0x297, false},
    {0x000, false}, {0x060, false}, {0x070, false}, {0x080, false}, {0xFFFF, false},
};

TEST_F(DevPortTest, ReadsOnlyInsideTheRange)
{
  DevPortRange range{fd, 0x290, 0x296};
  for (const PortCase &c : kCases) {
    SCOPED_TRACE(c.port);
    unsigned char value = 0;
    EXPECT_EQ(DevPortRead(range, c.port, value), c.allowed);
    EXPECT_EQ(value, c.allowed ? Pattern(c.port) : 0xFF);
  }
}

TEST_F(DevPortTest, WritesOnlyInsideTheRange)
{
  DevPortRange range{fd, 0x290, 0x296};
  for (const PortCase &c : kCases) {
    SCOPED_TRACE(c.port);
    unsigned char value = (unsigned char)~Pattern(c.port);
    EXPECT_EQ(DevPortWrite(range, c.port, value), c.allowed);
    EXPECT_EQ(FileByte(c.port), c.allowed ? value : Pattern(c.port));
  }
  // Nothing else in the file changed.
  for (unsigned port = 0; port < 0x10000; port++) {
    if (port < 0x290 || port > 0x296) {
      ASSERT_EQ(FileByte(port), Pattern(port)) << port;
    }
  }
}

TEST_F(DevPortTest, NoDescriptorReadsAsEmptyBus)
{
  DevPortRange none{-1, 0x290, 0x296};
  unsigned char value = 0;
  EXPECT_FALSE(DevPortRead(none, 0x295, value));
  EXPECT_EQ(value, 0xFF);
  EXPECT_FALSE(DevPortWrite(none, 0x295, 0x20));
}

} // namespace

// With standard output closed, the port file must not take its place: the
// report would then be written into the ports.
TEST(DevPortOpenTest, NeverTakesAStandardDescriptor)
{
  int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  close(STDOUT_FILENO);
  int fd = DevPortOpen("/dev/null");
  bool stdoutStillClosed = fcntl(STDOUT_FILENO, F_GETFD) == -1;
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_GT(fd, STDERR_FILENO);
  EXPECT_TRUE(stdoutStillClosed);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  close(fd);
  EXPECT_EQ(DevPortOpen("/nonexistent/port"), -1);
}
