// One SPG761 calculator of a line: its masks and its data block. Guarded by the line's lock.
#pragma once

#include "drivers/devices/gascalc/gascalc.h"

namespace velmora::calc {

struct SpgMasks {
    std::uint32_t pipes = 0;  // bit n - 1 for pipe n
    std::uint32_t common = 0;
    SpgPipeParamMasks pipeParams{};
};

// The common parameters that the driver always reads: 003, 004 and 099.
inline constexpr std::uint32_t kSpgForcedCommonBits = kSpgSpecification3Bit | kSpgSpecification4Bit | kSpgDeviceTypeBit;

class SpgDevice final : public CalcDevice {
public:
    SpgDevice(LineLog& log, int address, int gate, const SpgMasks& masks);

    SpgMasks masks;
    ByteView Data() const { return BytesOf(data_); }

private:
    Choice Choose(const CalcRow& row) const override;
    void ClearBit(const CalcRow& row) override;
    void TakeGateValue(const CalcValue& value) override;
    void TakeValue(const CalcValue& value) override;
    void FallSilent() override;
    int GateAddress() const override { return data_.gateAddress; }

    void TakeCommon(int parameter, const CalcValue& value);
    void Mark(std::uint32_t bit) { data_.valid |= bit; }
    void TakePipe(int parameter, SpgPipeData& pipe, const CalcValue& value);

    SpgDeviceData data_{};
};

}  // namespace velmora::calc
