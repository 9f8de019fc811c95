// The I/O cards of the card bus: for a card's type id, its model name, how many 16-bit registers the bus reads from it
// and writes to it, and how its channels are coded in those registers. A data area is 16 registers, each high byte
// first. No state, no lock; the bus drivers export these under their own names.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora::cards {

inline constexpr std::size_t kDataAreaSize = 32;
inline constexpr int kMaxRegisters = 16;

inline constexpr int kCardImageSize = 68;
inline constexpr int kCardHeadSize = 36;
inline constexpr int kReadImage = 0;
inline constexpr int kWriteImage = 1;

#pragma pack(push, 1)

// A card's read or write image as the bus drivers keep it and hand it over.
struct KmunitCardImage {
    std::int32_t card;
    std::int32_t type;
    std::int32_t registers;
    std::int32_t status;
    std::int32_t failuresInRow;
    std::int32_t transactions;
    std::int32_t failed;
    std::int32_t identifications;
    std::int32_t failedIdentifications;
    std::uint8_t data[kDataAreaSize];
};

#pragma pack(pop)

static_assert(sizeof(KmunitCardImage) == kCardImageSize);

// `BusCardStatus` codes.
enum BusCardStatus : int {
    kCardInitial = 0,
    kCardWorking = 1,
    kCardUnknown = 0x66,
    kCardInvalid = 0xAA,
    kCardError = 0xBB,
    kCardLost = 0xCC,
};

// `BusLineStatus` values, the state of a bus device.
enum BusLineStatus : int { kLineInitial = 0, kLineWorking = 1, kLineError = 255 };

// 1, or -1 for an unknown id with both counts 0.
int KmbusGetCardRegCounts(std::uint32_t type, int& readRegisters, int& writeRegisters);
// 1, or -1 for an unknown id, whose counts stay as they were.
int KmbusGetCardChannelCounts(std::uint32_t type, int& inputs, int& outputs);
// 1, or -1 for no area, a type without such channels or a channel outside 1..count.
int KmbusGetCardChannelValue(std::uint32_t type, int channel, const std::uint8_t* readData, double& value);
int KmbusGetCardOutChannelValue(std::uint32_t type, int channel, const std::uint8_t* writeData, double& value);
// Changes only the channel's bytes or bit.
int KmbusSetCardChannelValue(std::uint32_t type, int channel, std::uint8_t* writeData, double value);
// The model name of the low 16 bits, or "0x%04X", copied as a bounded string copy of `length` bytes. Without a
// buffer, into a 10-byte one shared by the process.
char* KmbusGetCardString(std::uint32_t type, char* buffer, int length);
const char* KmbusGetCardStatusString(int code);
// The model name as the journal shows it: KmbusGetCardString into the usual 20 bytes.
std::string CardName(std::uint32_t type);
const char* KmbusGetLineStatusString(int state);

}  // namespace velmora::cards
