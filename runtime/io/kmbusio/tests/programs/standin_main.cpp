// kmbusio over a card bus in memory: the cards named by KMBUS_STANDIN ("1:22,3:42", slots and hexadecimal type ids)
// answer, and each card's inputs read back the registers last written to it.
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "runtime/io/kmbusio/kmbus_io.h"

namespace {

using velmora::cards::KmunitCardImage;

constexpr int kSlots = 15;

struct StandInBus {
    std::array<int, kSlots + 1> types{};
    std::array<std::array<std::uint8_t, velmora::cards::kDataAreaSize>, kSlots + 1> written{};
};

StandInBus bus;
std::mutex busMutex;

void Plug(const char* text) {
    std::istringstream list{text != nullptr ? text : ""};
    std::string card;
    while (std::getline(list, card, ',')) {
        const std::size_t colon = card.find(':');
        if (colon == std::string::npos) continue;
        const int slot = std::stoi(card.substr(0, colon));
        if (slot >= 1 && slot <= kSlots) bus.types[slot] = std::stoi(card.substr(colon + 1), nullptr, 16);
    }
}

int CreateLine(int /*owner*/) {
    return 0;
}
void DeleteLine(int /*line*/) {}
int GetLineState(int line) {
    return line == 0 ? 1 : 0;
}

int GetCardData(int line, int card, std::span<std::byte> image, int which) {
    if (line != 0 || card < 1 || card > kSlots || image.size() < sizeof(KmunitCardImage)) return -1;
    const std::scoped_lock lock{busMutex};
    KmunitCardImage copy{.card = card, .type = bus.types[card], .status = 1};
    int read = 0;
    int write = 0;
    if (velmora::cards::KmbusGetCardRegCounts(copy.type, read, write) < 0 || copy.type == 0) return 0;
    copy.registers = which == velmora::cards::kReadImage ? read : write;
    std::memcpy(copy.data, bus.written[card].data(), sizeof copy.data);
    std::memcpy(image.data(), &copy, sizeof copy);
    return 1;
}

int SetCardData(int line, int card, std::span<std::byte> image, int /*which*/) {
    if (line != 0 || card < 1 || card > kSlots || image.size() < sizeof(KmunitCardImage)) return -1;
    const std::scoped_lock lock{busMutex};
    std::memcpy(bus.written[card].data(), image.data() + velmora::cards::kCardHeadSize, velmora::cards::kDataAreaSize);
    return 1;
}

int SetSleepTime(int milliseconds) {
    return milliseconds;
}

constexpr velmora::kmbus::CardBusDriver kStandIn{CreateLine,  DeleteLine,  GetLineState,
                                                 GetCardData, SetCardData, SetSleepTime};

}  // namespace

int main(int argc, char** argv) {
    Plug(std::getenv("KMBUS_STANDIN"));
    return velmora::kmbus::RunKmbusIo(kStandIn, argc, argv);
}
