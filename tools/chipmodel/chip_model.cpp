/*
 * Emulates the sensor chip behind its two ports: a write to the index port latches a register
 * number, and data port accesses then read or write that register. All banks share one flat array.
 * SlotOf picks the slot, from an explicit bank for the setters and from the low three bits of the
 * bank register for bus accesses. On bus reads a sequence takes precedence over the stored byte.
 */
#include "chip_model.h"

#include <utility>

namespace chipmodel {

namespace {

bool Banked(std::uint8_t reg) { return reg >= 0x50 && reg <= 0x5F; }

int SlotOf(int bank, std::uint8_t reg)
{
  if (bank <= 0 || bank >= kBanks || !Banked(reg))
    return reg;
  // Bank 2, register 0x50 gives 256 + 16 + 0 = 272; bank 7, register 0x5F gives 367, the last
  // slot.
  return 256 + 16 * (bank - 1) + (reg - 0x50);
}

} // namespace

// The recording switch is left as it was.
void ChipModel::reset(ChipType type)
{
  type_ = type;
  index_ = 0;
  bankSelect_ = 0x80;
  vendorHigh_ = 0x5C;
  vendorLow_ = 0xA3;
  regs_.fill(0);
  regs_[kRegChipId] = 0x30;
  sequences_.clear();
  trace_.clear();
}

int ChipModel::slot(std::uint8_t reg) const
{
  if (type_ != ChipType::W83782d)
    return reg;
  return SlotOf(bankSelect_ & 0x07, reg);
}

void ChipModel::setReg(int bank, std::uint8_t reg, std::uint8_t value)
{
  if (reg == kRegBankSelect && type_ == ChipType::W83782d)
    bankSelect_ = value;
  regs_[SlotOf(bank, reg)] = value;
}

std::uint8_t ChipModel::reg(int bank, std::uint8_t reg) const
{
  if (reg == kRegBankSelect && type_ == ChipType::W83782d)
    return bankSelect_;
  return regs_[SlotOf(bank, reg)];
}

void ChipModel::setSequence(int bank, std::uint8_t reg, std::vector<std::uint8_t> values)
{
  int key = SlotOf(bank, reg);
  if (values.empty())
    sequences_.erase(key);
  else
    sequences_[key] = Sequence{std::move(values), 0};
}

void ChipModel::setVendorId(std::uint8_t high, std::uint8_t low)
{
  vendorHigh_ = high;
  vendorLow_ = low;
}

std::uint8_t ChipModel::readRegister(std::uint8_t reg)
{
  if (type_ == ChipType::W83782d) {
    if (reg == kRegBankSelect)
      return bankSelect_;
    // Bit 7 of the bank register picks which half of the vendor ID shows.
    if (reg == kRegVendorId)
      return (bankSelect_ & 0x80) ? vendorHigh_ : vendorLow_;
  }
  int s = slot(reg);
  auto it = sequences_.find(s);
  if (it != sequences_.end()) {
    Sequence &seq = it->second;
    std::uint8_t v = seq.values[seq.next];
    // Only bus reads advance the sequence. The modulus is never zero, because setSequence erases
    // an empty list instead of storing it.
    seq.next = (seq.next + 1) % seq.values.size();
    return v;
  }
  return regs_[s];
}

void ChipModel::writeRegister(std::uint8_t reg, std::uint8_t value)
{
  if (type_ == ChipType::W83782d && reg == kRegBankSelect) {
    bankSelect_ = value;
    return;
  }
  regs_[slot(reg)] = value;
}

std::uint8_t ChipModel::in(std::uint16_t port)
{
  std::uint8_t value = 0xFF;
  if (type_ != ChipType::Absent) {
    if (port == kIndexPort)
      value = index_;
    else if (port == kDataPort)
      value = readRegister(index_);
  }
  if (recording_)
    trace_.push_back({false, port, value});
  return value;
}

void ChipModel::out(std::uint16_t port, std::uint8_t value)
{
  // Recorded before the check for an absent chip, so writes that reach nothing still show in the
  // trace.
  if (recording_)
    trace_.push_back({true, port, value});
  if (type_ == ChipType::Absent)
    return;
  if (port == kIndexPort)
    index_ = value;
  else if (port == kDataPort)
    writeRegister(index_, value);
}

} // namespace chipmodel
