// The card bus task: one line, the controller's card bus, with up to 15 cards and their channels. The input turn
// copies each card's images and fills the points; the output turn encodes changed outputs into the write images and
// hands them to the driver. The driver is reached through a table, so that tests can give it a bus of their own.
#pragma once

#include <map>
#include <span>

#include "drivers/devices/kmbus/kmbus.h"
#include "runtime/io/cards/card_scheme.h"
#include "runtime/io/frame/chain_matcher.h"
#include "runtime/io/frame/link_table.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora::kmbus {

struct CardBusDriver {
    int (*createLine)(int owner);
    void (*deleteLine)(int line);
    int (*getLineState)(int line);
    int (*getCardData)(int line, int card, std::span<std::byte> image, int which);
    int (*setCardData)(int line, int card, std::span<std::byte> image, int which);
    int (*setSleepTime)(int milliseconds);
};

inline constexpr CardBusDriver kCardBus{KmbusCreateLine,  KmbusDeleteLine,  KmbusGetLineState,
                                        KmbusGetCardData, KmbusSetCardData, KmbusDriverSetSleepTime};

struct CardAddress {
    int slot = 0;
    int type = 0;
    int channel = 0;
    int card = -1;  // in the task's cards, once linked
};

class KmbusIo : public Task {
public:
    KmbusIo(const TaskFrame& frame, const CardBusDriver& driver);
    ~KmbusIo() override;

    void Configure(const Reload& reload) override;
    void Work(int entry) override;
    void Dump() override;

private:
    using Link = AddressedLink<CardAddress>;

    CardAddress Resolve(DeviceChain& chain);
    void Bind(Link& link);
    void OpenLine(int oldHandle);
    void ReadCycle();
    void WriteCycle();
    cards::BusCard& CardOf(const Link& link) { return cards_[link.address.card]; }

    const TaskFrame& frame_;
    const CardBusDriver& driver_;
    ChainMatcher chains_;
    LinkRules rules_;
    LinkTable<CardAddress> links_;
    std::vector<cards::BusCard> cards_;
    std::map<std::pair<int, int>, int> cardsBySlot_;
    int handle_ = -1;
    bool up_ = false;
    int scanDelay_ = 0;
    bool forceWrite_ = true;
    int offlineFilter_ = 0;
};

int RunKmbusIo(const CardBusDriver& driver, int argc, char** argv);

}  // namespace velmora::kmbus
