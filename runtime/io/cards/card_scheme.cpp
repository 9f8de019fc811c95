#include "runtime/io/cards/card_scheme.h"

#include <cstring>

#include "core/log/log.h"

namespace velmora::cards {
namespace {

struct CardKind {
    int hwType;
    std::uint16_t type;
};

constexpr CardKind kCardKinds[] = {
    {411, 0x22}, {412, 0x22}, {413, 0x22}, {416, 0x22}, {414, 0x26}, {415, 0x26}, {420, 0x41},
    {421, 0x42}, {423, 0x40}, {424, 0x43}, {425, 0x2A}, {426, 0x28}, {432, 0x44}, {433, 0x45},
};

// Counts a failed cycle; true once the image may no longer be used.
bool Failed(int& failures, int offlineFilter) {
    if (failures < offlineFilter) {
        ++failures;
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::uint16_t> CardTypeOf(int hwType) {
    for (const CardKind& kind : kCardKinds) {
        if (kind.hwType == hwType) return kind.type;
    }
    return std::nullopt;
}

void RefreshCard(BusCard& card, bool online, int offlineFilter, bool forceWrite, const FetchImage& fetch) {
    KmunitCardImage image{};
    const auto fits = [&](int kind) {
        return online && fetch(kind, image) > 0 && image.type == card.type && image.registers > 0;
    };
    if (fits(kReadImage)) {
        card.read = image;
        card.flags |= kReadValid;
        card.readFailures = 0;
    } else if (Failed(card.readFailures, offlineFilter)) {
        card.flags &= ~kReadValid;
    }
    if (fits(kWriteImage)) {
        if (!card.Has(kWriteValid) && forceWrite) card.flags |= kForceWrite;
        std::memcpy(&card.write, &image, kCardHeadSize);
        card.flags |= kWriteValid;
        card.writeFailures = 0;
    } else if (Failed(card.writeFailures, offlineFilter)) {
        card.flags &= ~kWriteValid;
    }
}

Reading ReadChannel(const BusCard& card, int channel) {
    double value = 0;
    if (card.Has(kReadValid) && KmbusGetCardChannelValue(card.type, channel, card.read.data, value) > 0) return {value};
    return {0.0, PointStatus::IoError};
}

void PutOutput(BusCard& card, int channel, double raw, bool send) {
    KmbusSetCardChannelValue(card.type, channel, card.write.data, raw);
    if (send) card.flags |= kWritePending;
}

void FlushCard(BusCard& card, const SendImage& send) {
    if (card.Has(kWritePending)) {
        // An image that the driver did not take stays marked: a change made while the card was away must still
        // reach it, also where nothing is sent again on its return.
        if (card.Has(kWriteValid) && send(card.write) > 0) {
            card.flags &= ~kWritePending;
        } else {
            card.flags &= ~kWriteValid;
        }
    }
    card.flags &= ~kForceWrite;
}

void DumpCard(const BusCard& card) {
    int inputs = 0;
    int outputs = 0;
    KmbusGetCardChannelCounts(card.type, inputs, outputs);
    LogPrintf(kLogRuntime, "    Card %02d: %s, input channels %d, output channels %d, state %s\n", card.slot,
              CardName(card.type), inputs, outputs, card.Up() ? "UP" : "DOWN");
    for (int channel = 1; card.Has(kReadValid) && channel <= inputs; ++channel) {
        double value = -1;
        if (KmbusGetCardChannelValue(card.read.type, channel, card.read.data, value) < 0) value = -1;
        LogPrintf(kLogRuntime, "      IN %d: %g\n", channel, value);
    }
    for (int channel = 1; card.Has(kWriteValid) && channel <= outputs; ++channel) {
        double value = -1;
        if (KmbusGetCardOutChannelValue(card.type, channel, card.write.data, value) < 0) value = -1;
        LogPrintf(kLogRuntime, "      OUT %d: %g\n", channel, value);
    }
}

}  // namespace velmora::cards
