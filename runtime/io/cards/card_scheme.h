// The card scheme of the bus tasks: which card record stands for which card type, the task's copy of a card's read
// and write images, how those turn valid and invalid from cycle to cycle, and how channels become point values and
// output registers. The task's thread owns all of it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "drivers/devices/common/cards/bus_cards.h"
#include "runtime/io/frame/point_link.h"

namespace velmora::cards {

// The card type of a card record's hardware type, if it names a known card.
std::optional<std::uint16_t> CardTypeOf(int hwType);

enum CardFlag : std::uint32_t {
    kReadValid = 0x01,
    kWriteValid = 0x02,
    kWritePending = 0x08,
    kForceWrite = 0x20,
};

struct BusCard {
    int slot = 0;
    int type = 0;
    std::uint32_t flags = 0;
    int readFailures = 0;
    int writeFailures = 0;
    KmunitCardImage read{};
    KmunitCardImage write{};  // the head as the driver last gave it; the data are the task's own

    bool Has(CardFlag flag) const { return (flags & flag) != 0; }
    bool Up() const { return Has(kReadValid) || Has(kWriteValid); }
};

// The driver's GetCardData for one image of the card: positive when it gave the image.
using FetchImage = std::function<int(int image, KmunitCardImage& into)>;

// One cycle of a card whose device or line is `online`; failures count up to `offlineFilter` before an image is
// invalid. `forceWrite`: an image that turns valid again sends every output once more.
void RefreshCard(BusCard& card, bool online, int offlineFilter, bool forceWrite, const FetchImage& fetch);

// An input channel's value, or IoError while the read image is not valid.
Reading ReadChannel(const BusCard& card, int channel);

// Encodes an output channel into the write image; `send` marks the card for writing.
void PutOutput(BusCard& card, int channel, double raw, bool send = true);

// The driver's SetCardData for the card's write image: positive when it took it.
using SendImage = std::function<int(KmunitCardImage& image)>;

// Ends the card's output turn: a marked write image goes to the driver while it is valid, and a refusal makes it
// invalid until the driver gives it again. The image stays marked until the driver has taken it.
void FlushCard(BusCard& card, const SendImage& send);

// The card's lines of a configuration dump.
void DumpCard(const BusCard& card);

}  // namespace velmora::cards
