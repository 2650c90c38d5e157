// A software model of the sensor chip at ISA ports 0x290..0x296, as the
// programs see it through the index port 0x295 and the data port 0x296.
//
// Three kinds: no chip (every read 0xFF), a plain LM78 (one flat register
// file) and a Winbond W83782D (bank register 0x4E, vendor ID at 0x4F, banked
// registers 0x50..0x5F). Every port access is recorded in order, so a test can
// compare the exact sequence a program produced.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace chipmodel {

constexpr std::uint16_t kFirstPort = 0x290;
constexpr std::uint16_t kLastPort = 0x296;
constexpr std::uint16_t kIndexPort = 0x295;
constexpr std::uint16_t kDataPort = 0x296;

constexpr std::uint8_t kRegBankSelect = 0x4E;
constexpr std::uint8_t kRegVendorId = 0x4F;
constexpr std::uint8_t kRegChipId = 0x58;
constexpr int kBanks = 8;

enum class ChipType { Absent, Lm78, W83782d };

struct PortAccess {
  bool write;
  std::uint16_t port;
  std::uint8_t value;
  bool operator==(const PortAccess &) const = default;
};

class ChipModel {
public:
  explicit ChipModel(ChipType type = ChipType::W83782d) { reset(type); }

  // Back to power-on state: all registers 0, bank register 0x80, vendor
  // bytes 0x5C/0xA3, chip ID 0x30, index latch 0, empty trace.
  void reset(ChipType type);
  ChipType type() const { return type_; }

  // The two bus operations. Ports other than 0x295/0x296 read 0xFF.
  std::uint8_t in(std::uint16_t port);
  void out(std::uint16_t port, std::uint8_t value);

  // Register contents. On a W83782D, bank 1..7 selects the banked half
  // 0x50..0x5F; bank 0 is the main register file (chip ID 0x58 included).
  // An LM78 has bank 0 only. Vendor ID 0x4F is set with setVendorId.
  void setReg(int bank, std::uint8_t reg, std::uint8_t value);
  std::uint8_t reg(int bank, std::uint8_t reg) const;
  // Successive reads of the register return the values in turn, cycling.
  // An empty list removes the sequence.
  void setSequence(int bank, std::uint8_t reg, std::vector<std::uint8_t> values);
  void setVendorId(std::uint8_t high, std::uint8_t low);
  void setChipId(std::uint8_t id) { setReg(0, kRegChipId, id); }

  std::uint8_t indexLatch() const { return index_; }
  std::uint8_t bankSelect() const { return bankSelect_; }

  const std::vector<PortAccess> &trace() const { return trace_; }
  void clearTrace() { trace_.clear(); }
  void setRecording(bool on) { recording_ = on; }

private:
  // The register file slot that `reg` addresses under the current bank.
  int slot(std::uint8_t reg) const;
  std::uint8_t readRegister(std::uint8_t reg);
  void writeRegister(std::uint8_t reg, std::uint8_t value);

  ChipType type_ = ChipType::W83782d;
  std::uint8_t index_ = 0;
  std::uint8_t bankSelect_ = 0x80;
  std::uint8_t vendorHigh_ = 0x5C;
  std::uint8_t vendorLow_ = 0xA3;
  // Slots 0..255: bank 0; 256 + 16*(bank-1) + (reg-0x50): banked registers.
  std::array<std::uint8_t, 256 + 16 * (kBanks - 1)> regs_{};
  struct Sequence {
    std::vector<std::uint8_t> values;
    std::size_t next = 0;
  };
  std::map<int, Sequence> sequences_;
  std::vector<PortAccess> trace_;
  bool recording_ = true;
};

} // namespace chipmodel
