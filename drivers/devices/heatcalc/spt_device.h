// One SPT961 calculator of a line: its masks, its model and its data block. Guarded by the line's lock.
#pragma once

#include "drivers/devices/heatcalc/heatcalc.h"

namespace velmora::calc {

struct SptMasks {
    std::uint32_t pipes = 0;  // bit n - 1 for pipe n
    std::uint32_t mains = 0;
    std::uint32_t common = 0;
    std::uint32_t pipeParams = 0;
    std::uint32_t mainsParams = 0;
};

// The common parameters that the driver always reads: 003 and 099.
inline constexpr std::uint32_t kSptForcedCommonBits = kSptSpecificationBit | kSptDeviceTypeBit;

class SptDevice final : public CalcDevice {
public:
    SptDevice(LineLog& log, int address, int model, int gate, const SptMasks& masks);

    SptMasks masks;
    ByteView Data() const { return BytesOf(data_); }

private:
    Choice Choose(const CalcRow& row) const override;
    void ClearBit(const CalcRow& row) override;
    void TakeGateValue(const CalcValue& value) override;
    void TakeValue(const CalcValue& value) override;
    void FallSilent() override;
    int GateAddress() const override { return data_.gateAddress; }

    void Mark(std::uint32_t bit) { data_.valid |= bit; }
    void TakeCommon(int parameter, int channel, const CalcValue& value);

    int model_;
    SptDeviceData data_{};
};

}  // namespace velmora::calc
