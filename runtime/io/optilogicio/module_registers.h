// A copy of a module's holding registers, read and written by channel. Channels count from 1 within a field.
// A float takes two registers, the low half first.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "runtime/io/optilogicio/models.h"

namespace velmora::optilogic {

class ModuleRegisters {
public:
    std::uint16_t& operator[](int index) { return words_[index]; }
    std::uint16_t operator[](int index) const { return words_[index]; }
    std::span<std::uint16_t> Of(Block block) { return std::span{words_}.subspan(block.first, block.Count()); }

    int Word(int field, int channel) const { return words_[field + channel - 1]; }
    void SetWord(int field, int channel, int value) { words_[field + channel - 1] = static_cast<std::uint16_t>(value); }

    bool Bit(int field, int channel) const { return (words_[BitRegister(field, channel)] & BitMask(channel)) != 0; }
    void SetBit(int field, int channel, bool on) {
        std::uint16_t& word = words_[BitRegister(field, channel)];
        word = static_cast<std::uint16_t>(on ? word | BitMask(channel) : word & ~BitMask(channel));
    }

    float Float(int field, int channel) const {
        const int low = FloatRegister(field, channel);
        return std::bit_cast<float>(words_[low] | std::uint32_t{words_[low + 1]} << kWidth);
    }
    void SetFloat(int field, int channel, float value) {
        const int low = FloatRegister(field, channel);
        const auto bits = std::bit_cast<std::uint32_t>(value);
        words_[low] = static_cast<std::uint16_t>(bits);
        words_[low + 1] = static_cast<std::uint16_t>(bits >> kWidth);
    }

private:
    static constexpr int kWidth = 16;

    static int BitRegister(int field, int channel) { return field + (channel - 1) / kWidth; }
    static int BitMask(int channel) { return 1 << ((channel - 1) % kWidth); }
    static int FloatRegister(int field, int channel) { return field + 2 * (channel - 1); }

    std::array<std::uint16_t, kRegisterCount> words_{};
};

}  // namespace velmora::optilogic
