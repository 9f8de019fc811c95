#include "drivers/devices/common/cards/bus_cards.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace velmora::cards {
namespace {

enum class Coding {
    None,
    Word,  // channel n is register n - 1
    Long,  // channel n is registers 2(n - 1) and 2n - 1, the first the high half
    Bit,   // channel n is bit n - 1 of register 0
    Km43,  // channels 1..7 are registers 1..7, channels 8..21 bits 0..13 of register 0
};

constexpr int kNoCount = -1;

struct CardModel {
    std::uint16_t id;
    std::string_view name;
    int readRegisters;
    int writeRegisters;
    int inputs;
    int outputs;
    Coding input = Coding::None;
    Coding output = Coding::None;
};

constexpr std::array<CardModel, 21> kModels{{
    {0x00, "", 0, 0, 0, 0},
    {0x03, "KM-03", 0, 0, kNoCount, kNoCount},
    {0x04, "KM-04", 0, 0, kNoCount, kNoCount},
    {0x05, "KM-05", 0, 0, kNoCount, kNoCount},
    {0x06, "KM-06", 0, 0, kNoCount, kNoCount},
    {0x07, "KM-07", 0, 0, kNoCount, kNoCount},
    {0x0A, "KM-06", 0, 0, kNoCount, kNoCount},
    {0x0B, "KM-0B", 0, 0, kNoCount, kNoCount},
    {0x0C, "KM-0C", 0, 0, kNoCount, kNoCount},
    {0x0D, "KM-0D", kNoCount, kNoCount, kNoCount, kNoCount},
    {0x22, "KM-22", 8, 2, 8, 2, Coding::Word, Coding::Word},
    {0x26, "KM-26", 9, 9, 9, 9, Coding::Word, Coding::Word},
    {0x28, "KM-28", 8, 2, 4, 2, Coding::Long, Coding::Word},
    {0x2A, "KM-2A", 8, 2, 4, 2, Coding::Long, Coding::Word},
    {0x30, "KM-30", 1, 1, 14, 4, Coding::Bit, Coding::Bit},
    {0x40, "KM-40", 0, 1, 0, 14, Coding::None, Coding::Bit},
    {0x41, "KM-41", 4, 0, 4, 0, Coding::Word, Coding::None},
    {0x42, "KM-42", 1, 0, 14, 0, Coding::Bit, Coding::None},
    {0x43, "KM-43", 0, 8, 0, 21, Coding::None, Coding::Km43},
    {0x44, "KM-44", 14, 14, 14, 14, Coding::Word, Coding::Word},
    {0x45, "KM-45", 0, 1, 0, 7, Coding::None, Coding::Bit},
}};

const CardModel* Find(std::uint32_t type) {
    for (const CardModel& model : kModels) {
        if (model.id == type) return &model;
    }
    return nullptr;
}

// Where a channel lies: a register, a pair of them, or a bit of register 0.
struct Place {
    Coding coding;
    int index;  // the register, the first of a pair, or the bit
};

constexpr int kKm43Words = 7;

Place PlaceOf(Coding coding, int channel) {
    switch (coding) {
        case Coding::Word: return {Coding::Word, channel - 1};
        case Coding::Long: return {Coding::Long, 2 * (channel - 1)};
        case Coding::Bit: return {Coding::Bit, channel - 1};
        case Coding::Km43:
            return channel <= kKm43Words ? Place{Coding::Word, channel} : Place{Coding::Bit, channel - kKm43Words - 1};
        default: return {Coding::None, 0};
    }
}

// The channel's place, when the card has such a channel.
std::optional<Place> Locate(std::uint32_t type, int channel, bool output) {
    const CardModel* model = Find(type);
    if (model == nullptr) return std::nullopt;
    const int count = output ? model->outputs : model->inputs;
    const Coding coding = output ? model->output : model->input;
    if (coding == Coding::None || channel < 1 || channel > count) return std::nullopt;
    return PlaceOf(coding, channel);
}

unsigned Word(const std::uint8_t* data, int index) {
    return data[2 * index] << 8 | data[2 * index + 1];
}

// Bits 0..7 lie in byte 1, bits 8..15 in byte 0.
int ByteOfBit(int bit) {
    return bit < 8 ? 1 : 0;
}

double Decode(const std::uint8_t* data, const Place& place) {
    switch (place.coding) {
        case Coding::Word: return Word(data, place.index);
        case Coding::Long:
            return static_cast<double>(static_cast<std::uint32_t>(Word(data, place.index)) << 16 |
                                       Word(data, place.index + 1));
        case Coding::Bit: return (data[ByteOfBit(place.index)] >> (place.index % 8)) & 1;
        default: return 0;
    }
}

// Truncated toward zero; outside the 32-bit range it is the lowest integer.
std::int32_t ToInteger(double value) {
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kAbove = -kLowest;
    if (!(value > kLowest - 1 && value < kAbove)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::trunc(value));
}

int Get(std::uint32_t type, int channel, const std::uint8_t* data, double& value, bool output) {
    const std::optional<Place> place = Locate(type, channel, output);
    if (data == nullptr || !place) return -1;
    value = Decode(data, *place);
    return 1;
}

char sharedBuffer[10];

}  // namespace

int KmbusGetCardRegCounts(std::uint32_t type, int& readRegisters, int& writeRegisters) {
    const CardModel* model = Find(type);
    if (model == nullptr || model->readRegisters == kNoCount) {
        readRegisters = 0;
        writeRegisters = 0;
        return -1;
    }
    readRegisters = model->readRegisters;
    writeRegisters = model->writeRegisters;
    return 1;
}

int KmbusGetCardChannelCounts(std::uint32_t type, int& inputs, int& outputs) {
    const CardModel* model = Find(type);
    if (model == nullptr || model->inputs == kNoCount) return -1;
    inputs = model->inputs;
    outputs = model->outputs;
    return 1;
}

int KmbusGetCardChannelValue(std::uint32_t type, int channel, const std::uint8_t* readData, double& value) {
    return Get(type, channel, readData, value, false);
}

int KmbusGetCardOutChannelValue(std::uint32_t type, int channel, const std::uint8_t* writeData, double& value) {
    return Get(type, channel, writeData, value, true);
}

int KmbusSetCardChannelValue(std::uint32_t type, int channel, std::uint8_t* writeData, double value) {
    const std::optional<Place> place = Locate(type, channel, true);
    if (writeData == nullptr || !place) return -1;
    if (place->coding == Coding::Bit) {
        const auto mask = static_cast<std::uint8_t>(1U << (place->index % 8));
        std::uint8_t& byte = writeData[ByteOfBit(place->index)];
        // A NaN is not equal to 0, so it sets the bit.
        byte = value != 0.0 ? byte | mask : byte & ~mask;
    } else {
        const auto word = static_cast<std::uint16_t>(ToInteger(value));
        writeData[2 * place->index] = static_cast<std::uint8_t>(word >> 8);
        writeData[2 * place->index + 1] = static_cast<std::uint8_t>(word);
    }
    return 1;
}

char* KmbusGetCardString(std::uint32_t type, char* buffer, int length) {
    constexpr int kOwnLength = sizeof sharedBuffer;
    if (buffer == nullptr || length <= 0) {
        buffer = sharedBuffer;
        length = kOwnLength;
    }
    const auto id = static_cast<std::uint16_t>(type);
    const CardModel* model = Find(id);
    char number[8];
    std::snprintf(number, sizeof number, "0x%04X", id);
    const std::string_view name = model != nullptr && id != 0 ? model->name : std::string_view{number};
    // As a bounded string copy: padded with zeros, and without a terminator when the name fills the length.
    const auto size = static_cast<std::size_t>(length);
    const std::size_t copied = std::min(size, name.size());
    std::memcpy(buffer, name.data(), copied);
    std::memset(buffer + copied, 0, size - copied);
    return buffer;
}

std::string CardName(std::uint32_t type) {
    char name[20];
    KmbusGetCardString(type, name, sizeof name);
    return {name, ::strnlen(name, sizeof name)};
}

const char* KmbusGetCardStatusString(int code) {
    switch (code) {
        case kCardInitial: return "INITIAL";
        case kCardWorking: return "WORKING";
        case kCardUnknown: return "UNKNOWN";
        case kCardInvalid: return "INVALID";
        case kCardError: return "ERROR";
        case kCardLost: return "LOST";
        default: return "----";
    }
}

const char* KmbusGetLineStatusString(int state) {
    switch (state) {
        case kLineInitial: return "INITIAL";
        case kLineWorking: return "WORKING";
        case kLineError: return "ERROR";
        default: return "----";
    }
}

}  // namespace velmora::cards
