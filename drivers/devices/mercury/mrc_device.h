// One Mercury 230 meter of a line and its course through the four phases of a turn. Guarded by the line's lock.
#pragma once

#include <array>
#include <string>

#include "drivers/common/line_log.h"
#include "drivers/devices/mercury/mercury.h"

namespace velmora::mrc {

// Offsets of the block.
inline constexpr int kCurrentTimeAt = 12;
constexpr int JournalAt(int row) {
    return 28 + 16 * (row - 1);
}
constexpr int EnergyAt(int period, int tariff, int kind) {
    return 316 + 320 * period + 64 * tariff + 16 * kind;
}
inline constexpr int kSerialAt = 2876;
inline constexpr int kManufacturedAt = 2880;
inline constexpr int kKnAt = 2888;
inline constexpr int kKtAt = 2892;
inline constexpr int kSummerAt = 2896;
inline constexpr int kWinterAt = 2904;
inline constexpr int kStatusAt = 2912;
inline constexpr int kLoadStateAt = 2917;
inline constexpr int kRow5At = 2919;
inline constexpr int kConstantCodeAt = 2920;
inline constexpr int kFlagsAt = 2925;
inline constexpr int kActivePowerAt = 2927;
inline constexpr int kReactivePowerAt = 2943;
inline constexpr int kApparentPowerAt = 2959;
inline constexpr int kVoltageAt = 2975;
inline constexpr int kCurrentAt = 2987;
inline constexpr int kPowerFactorAt = 2999;
inline constexpr int kAnglesAt = 3015;
inline constexpr int kFrequencyAt = 3027;
inline constexpr int kPowerLimitAt = 3031;
inline constexpr int kEnergyLimitsAt = 3035;
inline constexpr std::uint32_t kNoValue = 0xFFFFFFFF;

// The journal's form of the bytes: hexadecimal, with the password of the opening request as asterisks.
std::string DumpFrame(ByteView bytes);

ByteView CheckAnswer(std::span<std::byte> frame, const LineLog& log);

class Device {
public:
    Device(LineLog& log, int address, std::string_view password);

    const int address;
    std::uint32_t timeMask = 1;
    std::uint32_t energyMask = 0;
    std::uint32_t parameterMask = 0x20;

    void BeginTurn();
    ByteView NextRequest(std::span<std::byte> buffer);
    bool TakeAnswer(ByteView answer);
    ByteView Data() const { return data_; }

private:
    enum Phase { kOpen, kTimes, kEnergies, kParameters, kDone };

    std::uint32_t& Valid(int phase);
    std::uint32_t MaskOf(int phase) const;
    int Rows(int phase) const;
    std::uint32_t BitOf(int phase, int row) const;
    // The first asked row of `phase` from `row` on, clearing the bits of those passed over; the next phase when none.
    void Enter(int phase, int row);
    void Advance();
    bool Decode(ByteView data);
    bool DecodeParameter(ByteView data);
    void GoOffline();

    LineLog& log_;
    std::array<std::uint8_t, 6> password_{};
    bool online_ = false;
    int phase_ = kDone;
    int row_ = 0;
    int sub_ = 0;
    bool limitsWhole_ = true;
    alignas(8) std::array<std::byte, kMrcDataSize> data_{};  // its validity words are read in place
};

}  // namespace velmora::mrc
