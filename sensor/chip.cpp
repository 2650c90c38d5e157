/*
 * Reaches the monitor chip's registers by writing an index port, then using the data port. Port
 * access has to be requested first; after a refusal reads give 0xFF and writes are dropped. The
 * selected index and bank live in the chip, so register sequences must not interleave.
 */
#include "chip.h"

#include "port_claims.h"
#include "portio.h"

const FanRegisters &FanRegistersOf(int fan)
{
  for (const FanRegisters &row : FAN_REGISTERS)
    if (row.fan == fan)
      return row;
  // An unknown fan number gets the first row, fan 1's, so the reference is valid for any input.
  return FAN_REGISTERS[0];
}

unsigned char RailRegisterOf(int rail)
{
  for (const RailRegister &row : RAIL_REGISTERS)
    if (row.rail == rail)
      return row.reg;
  return RAIL_REGISTERS[0].reg;
}

int RequestPortAccess()
{
  // The table of claimed ports is opened before the request gives the
  // privileges up: the kernel shows its ranges to a privileged opener only.
  int claims = OpenPortClaims(PORT_CLAIMS_FILE);
  int result = PortAccessRequest(LM_BASE_PORT, LM_LAST_PORT);
  // Runs after the request has dropped the privileges, whether or not access was granted.
  WarnPortDriver(claims);
  return result;
}

void DeclinePortAccess()
{
  PortAccessDecline();
}

const char *PortRefusalReason()
{
  return PortAccessRefusal();
}

int PortRefusalError(bool *kernel)
{
  return PortAccessError(kernel);
}

unsigned ReadReg(unsigned char index)
{
  PortOut8(LM_INDEX_PORT, index);
  return PortIn8(LM_DATA_PORT);
}

void WriteReg(unsigned char index, unsigned char value)
{
  PortOut8(LM_INDEX_PORT, index);
  PortOut8(LM_DATA_PORT, value);
}

bool ProbeChip()
{
  PortOut8(LM_INDEX_PORT, REG_IN0);
  PortIn8(LM_DATA_PORT);
  // After a refused request this reads 0xFF, not 0x20, so the probe fails.
  return PortIn8(LM_INDEX_PORT) == REG_IN0;
}

bool IdentifyWinbond()
{
  WriteReg(REG_BANKSEL, BANK_HIGH_BYTE);
  if (ReadReg(REG_VENDORID) != WINBOND_VENDOR_HIGH)
    return false;
  WriteReg(REG_BANKSEL, 0x00);
  if (ReadReg(REG_VENDORID) != WINBOND_VENDOR_LOW)
    return false;
  return true;
}

unsigned char ReadChipId()
{
  return (unsigned char)ReadReg(REG_CHIPID);
}

// Bank n (0..2) for registers 0x50..0x5F, with the vendor-ID high half.
static void SelectBank(int n)
{
  WriteReg(REG_BANKSEL, (unsigned char)(BANK_HIGH_BYTE | n));
}

void ReadBankedTemps(BankedTemp temps[BANKED_TEMP_COUNT])
{
  for (int i = 0; i < BANKED_TEMP_COUNT; i++) {
    BankedTemp &t = temps[i];
    // i = 0 gives sensor 2 in bank 1, selected by writing 0x81.
    t.sensor = i + 2;
    SelectBank(i + 1);
    t.stopped = (ReadReg(REG_BTEMPCFG) & BTEMP_STOPPED) != 0;
    t.raw = t.stopped ? 0 : ReadReg(REG_BTEMP);
  }
  SelectBank(0);
}
