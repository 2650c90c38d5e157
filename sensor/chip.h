// Access to the LM78 / Winbond W83782D hardware monitor on the ISA bus.
//
// The chip sits at base 0x290 and is reached through an index/data port
// pair: a register number written to 0x295 selects the register that 0x296
// then reads or writes. Nothing here keeps state; the callers walk the chip
// in their own fixed order.
#pragma once

#include "convert.h"

const unsigned short LM_BASE_PORT = 0x290;
const unsigned short LM_LAST_PORT = 0x296;
const unsigned short LM_INDEX_PORT = 0x295;
const unsigned short LM_DATA_PORT = 0x296;

// Registers, all in bank 0 unless noted.
const unsigned char REG_IN0 = 0x20;        // Vcore; also the presence test index
const unsigned char REG_IN2 = 0x22;        // +3.3 V
const unsigned char REG_IN3 = 0x23;        // +5 V
const unsigned char REG_IN4 = 0x24;        // +12 V
const unsigned char REG_IN5 = 0x25;        // -12 V
const unsigned char REG_IN6 = 0x26;        // -5 V
const unsigned char REG_TEMP1 = 0x27;      // mainboard temperature
const unsigned char REG_FAN1 = 0x28;
const unsigned char REG_FAN2 = 0x29;
const unsigned char REG_FAN3 = 0x2A;
const unsigned char REG_FANDIV = 0x47;     // bits 5-4 fan 1, bits 7-6 fan 2
const unsigned char REG_FANDIV3 = 0x4B;    // bits 7-6 fan 3
const unsigned char REG_BANKSEL = 0x4E;    // Winbond bank select
const unsigned char REG_VENDORID = 0x4F;   // Winbond vendor ID, half by bit 7 of 0x4E
const unsigned char REG_CHIPID = 0x58;     // Winbond chip ID
const unsigned char REG_BTEMP = 0x50;      // banks 1 and 2: temperature 2 / 3
const unsigned char REG_BTEMPCFG = 0x52;   // banks 1 and 2: configuration

// Bit 7 of the bank select register picks the half of the 16-bit vendor ID
// that 0x4F shows; every bank switch keeps it set, as the chip's reset value
// 0x80 has it.
const unsigned char BANK_HIGH_BYTE = 0x80;
// Winbond's vendor ID is 0x5CA3: the high half with BANK_HIGH_BYTE set, the
// low half with it clear. An LM78 has no register 0x4F and shows neither.
const unsigned char WINBOND_VENDOR_HIGH = 0x5C;
const unsigned char WINBOND_VENDOR_LOW = 0xA3;
// Bit 0 of a banked temperature's configuration register: the sensor is
// stopped and its temperature register holds no reading.
const unsigned char BTEMP_STOPPED = 0x01;

// Where each fan's reading lives: the register with its divisor bits (which
// bits, FanDivisor knows) and its count register. Read in that order.
struct FanRegisters {
  int fan;
  unsigned char divisorReg;
  unsigned char countReg;
};
const FanRegisters FAN_REGISTERS[] = {
    // fan   divisor      count
    {FAN_1, REG_FANDIV,  REG_FAN1},
    {FAN_2, REG_FANDIV,  REG_FAN2},
    {FAN_3, REG_FANDIV3, REG_FAN3},
};

// The register each supply rail is measured in.
struct RailRegister {
  int rail;
  unsigned char reg;
};
const RailRegister RAIL_REGISTERS[] = {
    // rail        register
    {RAIL_VCORE,  REG_IN0},
    {RAIL_3V3,    REG_IN2},
    {RAIL_5V,     REG_IN3},
    {RAIL_12V,    REG_IN4},
    {RAIL_NEG12V, REG_IN5},
    {RAIL_NEG5V,  REG_IN6},
};

// The row of FAN_REGISTERS for fan FAN_1..FAN_3, of RAIL_REGISTERS for a Rail.
const FanRegisters &FanRegistersOf(int fan);
unsigned char RailRegisterOf(int rail);

// Asks for access to ports 0x290..0x296; 0 when granted. Once per run,
// before the first port access. Says so on stderr when a kernel driver has
// claimed the chip's ports (port_claims.h).
int RequestPortAccess();

// Gives up every privilege for a run that will not read the chip; instead
// of RequestPortAccess().
void DeclinePortAccess();

// After a refused request, why ("no access to I/O ports 0x290-0x296: ..."),
// as stderr has said it; nullptr when the request was granted.
const char *PortRefusalReason();
// After a refused request, the system's error (errno) and in *kernel whether
// the kernel keeps the ports from every process (no privilege would help);
// 0 when the request was granted.
int PortRefusalError(bool *kernel);

// Index write, then data read or write.
unsigned ReadReg(unsigned char index);
void WriteReg(unsigned char index, unsigned char value);

// Presence test: the index port of a real chip reads back the index written.
bool ProbeChip();

// True for a Winbond chip (WINBOND_VENDOR_HIGH, then WINBOND_VENDOR_LOW).
// Leaves register 0x4E at 0x00 on success or failure at the low byte, at
// 0x80 on failure at the high byte; every value selects bank 0.
bool IdentifyWinbond();

// Only right after IdentifyWinbond() returned true, before any bank switch.
unsigned char ReadChipId();

// Temperatures 2 and 3 of a Winbond chip, as the banked pass hands them back.
struct BankedTemp {
  int sensor;    // 2 (bank 1) or 3 (bank 2)
  bool stopped;  // BTEMP_STOPPED set: no temperature was read
  unsigned raw;  // the bank's register 0x50 when running, else 0
};
const int BANKED_TEMP_COUNT = 2;

// The whole banked pass, and the only code that switches banks: bank 1
// (configuration, then temperature 2 unless stopped), bank 2 (the same for
// temperature 3), then back to bank 0. temps[0] is sensor 2, temps[1] is
// sensor 3. Only after IdentifyWinbond() returned true.
void ReadBankedTemps(BankedTemp temps[BANKED_TEMP_COUNT]);
