#include "chip.h"

#include "portio.h"

int RequestPortAccess()
{
  return PortAccessRequest(LM_BASE_PORT, LM_LAST_PORT);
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
  return PortIn8(LM_INDEX_PORT) == REG_IN0;
}

bool IdentifyWinbond()
{
  WriteReg(REG_BANKSEL, 0x80);
  if (ReadReg(REG_VENDORID) != 0x5C)
    return false;
  WriteReg(REG_BANKSEL, 0x00);
  if (ReadReg(REG_VENDORID) != 0xA3)
    return false;
  return true;
}

unsigned char ReadChipId()
{
  return (unsigned char)ReadReg(REG_CHIPID);
}

void SelectBank(int n)
{
  WriteReg(REG_BANKSEL, (unsigned char)(0x80 | n));
}

void ReadBankedTemps(BankedTempFn show, void *context)
{
  for (int sensor = 2; sensor <= 3; sensor++) {
    SelectBank(sensor - 1);
    if ((ReadReg(REG_BTEMPCFG) & 0x01) == 0)
      show(sensor, ReadReg(REG_BTEMP), context);
  }
  SelectBank(0);
}
