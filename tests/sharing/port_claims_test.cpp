// The kernel-driver check, against tables in the form of /proc/ioports.
#include "port_claims.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct ClaimCase {
  const char *table;   // fixture file in ioports/, or a path that cannot be read
  const char *driver;  // claimant found, or "" for none
  unsigned first, last;
};

const ClaimCase kCases[] = {
    // table                                 driver     range
    {IOPORTS_DIR "/not-claimed",             "",        0, 0},
    {IOPORTS_DIR "/claimed",                 "w83781d", 0x295, 0x296},  // innermost of two nested claims
    {IOPORTS_DIR "/claimed-in-reservation",  "lm78",    0x290, 0x297},  // inside a Plug and Play reservation
    {IOPORTS_DIR "/reservation-only",        "",        0, 0},          // reserved, nobody reads it
    {IOPORTS_DIR "/overlapping-only",        "",        0, 0},          // one port each, neither covers both
    {IOPORTS_DIR "/hidden",                  "",        0, 0},          // the unprivileged view: all zeros
    {IOPORTS_DIR "/odd-lines",               "it87",    0x290, 0x297},  // junk, and a line longer than the reading buffer (4095 bytes), whose tail looks like a claim
    {IOPORTS_DIR "/no-such-table",           "",        0, 0},          // cannot be opened
    {IOPORTS_DIR,                            "",        0, 0},          // a folder: opens, cannot be read
};

class PortClaims : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(PortClaims, FindsTheDriverThatHoldsBothPorts)
{
  const ClaimCase &c = GetParam();
  char driver[64] = "unchanged";
  unsigned first = 1, last = 1;
  bool found = FindPortDriver(OpenPortClaims(c.table), driver, sizeof driver, &first, &last);
  EXPECT_EQ(found, c.driver[0] != '\0');
  if (found) {
    EXPECT_STREQ(driver, c.driver);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  } else {
    EXPECT_STREQ(driver, "unchanged");
  }
}

TEST_P(PortClaims, WarnsInOneLineOnlyWhenADriverHoldsThePorts)
{
  const ClaimCase &c = GetParam();
  ::testing::internal::CaptureStderr();
  WarnPortDriver(OpenPortClaims(c.table));
  std::string err = ::testing::internal::GetCapturedStderr();
  if (c.driver[0] == '\0') {
    EXPECT_EQ(err, "");
    return;
  }
  char range[16];
  snprintf(range, sizeof range, "%04x-%04x", c.first, c.last);
  EXPECT_EQ(err, std::string(program_invocation_short_name) + ": the kernel's driver " + c.driver +
                     " has claimed ports " + range +
                     " and reads the chip too, so readings can mix; read it through the kernel's "
                     "interface (the sensors command) or unload that module\n");
}

INSTANTIATE_TEST_SUITE_P(Tables, PortClaims, ::testing::ValuesIn(kCases));

} // namespace
