// Access to the LM78 / Winbond W83782D hardware monitor on the ISA bus.
//
// The chip sits at base 0x290 and is reached through an index/data port
// pair: a register number written to 0x295 selects the register that 0x296
// then reads or writes. Nothing here keeps state; the callers walk the chip
// in their own fixed order.
#pragma once

enum ChipKind { Lm78, Winbond };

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
const unsigned char REG_BTEMPCFG = 0x52;   // banks 1 and 2: bit 0 set = stopped

// Asks for access to ports 0x290..0x296; 0 when granted. Once per run,
// before the first port access.
int RequestPortAccess();

// Index write, then data read or write.
unsigned ReadReg(unsigned char index);
void WriteReg(unsigned char index, unsigned char value);

// Presence test: the index port of a real chip reads back the index written.
bool ProbeChip();

// True for a Winbond chip (vendor ID 0x5C/0xA3). Leaves register 0x4E at
// 0x00 on success or failure at the low byte, at 0x80 on failure at the
// high byte; every value selects bank 0.
bool IdentifyWinbond();

// Only right after IdentifyWinbond() returned true, before any bank switch.
unsigned char ReadChipId();

// Bank n (0..2) for registers 0x50..0x5F, with the vendor-ID high half.
void SelectBank(int n);

// Walks the Winbond's banked temperatures: bank 1 (temperature 2), then
// bank 2 (temperature 3), then back to bank 0. For each sensor that is not
// stopped, show(sensor, raw, context) runs with sensor 2 or 3 and the raw
// register value, before the next bank is selected.
typedef void (*BankedTempFn)(int sensor, unsigned raw, void *context);
void ReadBankedTemps(BankedTempFn show, void *context);
