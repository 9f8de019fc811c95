// The two records that pass between the IEC 60870-5 drivers and their callers: an information object, and the
// options of a line. Both roles use both.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records/point_status.h"
#include "drivers/common/serial_options.h"

namespace velmora {

enum class IecLineType : int {
    Serial = 1,  // IEC 60870-5-101
    Tcp = 2,     // IEC 60870-5-104
};

struct IecInfoObject {
    std::int32_t typeId = 0;
    std::int32_t commonAddress = 0;
    std::int32_t objectAddress = 0;
    double time = 0;
    double value = 0;
    std::int32_t status = 0;  // of a monitored object its Quality(); of a mirrored command its signed cause
    std::int32_t select = 0;  // of a mirrored command its S/E bit

    PointStatusWord Quality() const { return PointStatusWord{static_cast<std::uint32_t>(status)}; }
    void SetQuality(PointStatusWord quality) { status = static_cast<std::int32_t>(quality.Bits()); }
};

using IecObjects = std::vector<IecInfoObject>;

// In octets. On a serial line the link address has the size of the common address.
struct IecFieldSizes {
    std::int32_t commonAddress = 0;
    std::int32_t objectAddress = 0;
    std::int32_t cause = 0;

    friend bool operator==(const IecFieldSizes&, const IecFieldSizes&) = default;
};

// All times are in ms.
struct IecLineOptions {
    SerialLineOptions serial{};
    std::int32_t class2Timeout = 0;  // the longest run of class 1 requests
    std::int32_t port = 0;
    std::int32_t writeTimeout = 0;
    IecFieldSizes sizes{};
    std::int32_t k = 0;   // the most unconfirmed frames that a station may have
    std::int32_t w = 0;   // the frames after which the receiver confirms
    std::int32_t t0 = 0;  // for connecting
    std::int32_t t1 = 0;  // for the answer to a test frame, or for a confirmation
    std::int32_t t2 = 0;  // after which the receiver confirms fewer than w frames
    std::int32_t t3 = 0;  // of silence before a test frame, or inside a frame
};

namespace iec60870 {

constexpr bool IsKnown(IecLineType type) {
    return type == IecLineType::Serial || type == IecLineType::Tcp;
}

constexpr IecFieldSizes UsualSizes(IecLineType type) {
    return type == IecLineType::Serial ? IecFieldSizes{1, 2, 1} : IecFieldSizes{2, 3, 2};
}

void FillTcpDefaults(IecLineOptions& options);

// Replaces a size that is out of range by that of IEC 60870-5-104. False when there was one.
bool MendSizes(IecFieldSizes& sizes);

// The options as a line uses them, whatever its caller has given.
IecLineOptions WithValidSizes(IecLineOptions options);

}  // namespace iec60870
}  // namespace velmora
