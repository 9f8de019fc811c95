#include "runtime/io/kmbusio/kmbus_io.h"

#include <cstring>

#include "core/errors/errors.h"
#include "platform/os/bytes.h"
#include "runtime/io/frame/device_options.h"
#include "runtime/io/frame/line_task.h"

namespace velmora::kmbus {
namespace {

using cards::BusCard;

constexpr int kHwCardBus = 30;
constexpr int kSlots = 15;
constexpr int kShortestScanDelay = 30;
constexpr int kOtherCardTypes[] = {420, 421, 423, 424, 425, 426, 432, 433};

constexpr ChainLevel kLineLevel{.types = {kHwCardBus}};
constexpr ChainLevel kCardLevel{
    .types = {411, 416}, .otherTypes = kOtherCardTypes, .numbers = {1, kSlots}, .numberName = "card number"};
constexpr ChainLevel kChannelLevel{.types = {kHwChannel}, .givesDirection = true};

ChainMatcher Chains() {
    return {{.depth = 3}, {{kLineLevel, kCardLevel, Maybe(kChannelLevel)}}};
}

}  // namespace

KmbusIo::KmbusIo(const TaskFrame& frame, const CardBusDriver& driver)
    : frame_{frame},
      driver_{driver},
      chains_{Chains()},
      rules_{.family = "KMBUS", .outputs = true, .faultVerb = "ignored", .faultLevel = kLogWarning} {}

KmbusIo::~KmbusIo() {
    if (handle_ >= 0) driver_.deleteLine(handle_);
    links_.MarkStopped();
    LogPrint(kLogInfo, "I/O lines are closed\n");
}

void KmbusIo::Configure(const Reload& /*reload*/) {
    const TablePointers& tables = frame_.Tables();
    cards_.clear();
    cardsBySlot_.clear();
    const auto rows = chains_.Resolve<CardAddress>(tables, [this](DeviceChain& chain) { return Resolve(chain); });
    links_.Rebuild(tables, rows, rules_, [this](Link& link) { Bind(link); });
    OpenLine(handle_);
    for (Link* link : links_.EnabledOutputs()) {
        double raw = 0;
        ShmGetPointIOValue(*link->runtime, link->io, raw);
        cards::PutOutput(CardOf(*link), link->address.channel, raw, false);
    }
    const LinkCounts& counts = links_.Counts();
    LogPrintf(kLogRuntime, "SHM Update: input points %d, output %d, diagnostic %d, cards %d\n", counts.inputs,
              counts.outputs, counts.diagnostics, static_cast<int>(cards_.size()));
}

CardAddress KmbusIo::Resolve(DeviceChain& chain) {
    const DeviceRecord& cardRow = chain[kCardLevel];
    const auto type = cards::CardTypeOf(cardRow.hwType);
    CardAddress address{.slot = cardRow.nIndex, .type = type.value_or(0)};
    if (const DeviceRecord* channel = chain.Find(kChannelLevel)) {
        int inputs = 0;
        int outputs = 0;
        cards::KmbusGetCardChannelCounts(address.type, inputs, outputs);
        const int limit = chain.Direction() == IoType::Input    ? inputs
                          : chain.Direction() == IoType::Output ? outputs
                                                                : 0;
        chain.Require(channel->nIndex, {1, limit}, "channel number");
        address.channel = channel->nIndex;
    }
    if (!chain.Usable()) return address;

    const DeviceOptions options{chain.Top()};
    scanDelay_ = options.Integer("ScanDelay", kShortestScanDelay);
    forceWrite_ = options.Flag("ForceWrite", true);
    offlineFilter_ = options.Integer("OfflineFilter", 0);
    const std::pair key{address.slot, address.type};
    if (!cardsBySlot_.contains(key)) {
        cardsBySlot_[key] = static_cast<int>(cards_.size());
        cards_.push_back({.slot = address.slot, .type = address.type, .flags = forceWrite_ ? cards::kForceWrite : 0U});
    }
    return address;
}

void KmbusIo::Bind(Link& link) {
    const auto found = cardsBySlot_.find({link.address.slot, link.address.type});
    if (found == cardsBySlot_.end()) {
        link.DisableForLackOf("card");
        return;
    }
    link.address.card = found->second;
}

void KmbusIo::OpenLine(int oldHandle) {
    if (cards_.empty()) {
        if (oldHandle >= 0) {
            driver_.deleteLine(oldHandle);
            LogPrint(kLogInfo, "KMBUS line closed\n");
        }
        handle_ = -1;
    } else {
        driver_.setSleepTime(scanDelay_);
        if (oldHandle >= 0) {
            LogPrint(kLogInfo, "KMBUS line already opened\n");
        } else if ((handle_ = driver_.createLine(frame_.AdmId())) >= 0) {
            LogPrint(kLogInfo, "KMBUS line opened\n");
        } else {
            LogPrintf(kLogError, "Unable to open KMBUS line. Error code %d. %s\n", _wingeterrno(), LastErrorText());
        }
    }
    LogPrint(kLogInfo, "I/O lines are opened\n");
}

void KmbusIo::Work(int entry) {
    if (entry == kInputEntry) {
        ReadCycle();
    } else {
        WriteCycle();
    }
}

void KmbusIo::ReadCycle() {
    up_ = handle_ >= 0 && driver_.getLineState(handle_) != 0;
    for (BusCard& card : cards_) {
        cards::RefreshCard(card, up_, offlineFilter_, forceWrite_, [&](int which, cards::KmunitCardImage& image) {
            return driver_.getCardData(handle_, card.slot, WritableBytesOf(image), which);
        });
    }
    links_.Read([this](const Link& link) { return cards::ReadChannel(CardOf(link), link.address.channel); },
                [this](const Link& link) {
                    const BusCard& card = CardOf(link);
                    return link.direction == IoType::Diagnostic ? card.Up() : card.Has(cards::kWriteValid);
                });
}

void KmbusIo::WriteCycle() {
    links_.TakeOutputs([this](const Link& link) { return CardOf(link).Has(cards::kForceWrite); },
                       [this](Link& link, double raw) { cards::PutOutput(CardOf(link), link.address.channel, raw); });
    for (BusCard& card : cards_) {
        cards::FlushCard(card, [&](cards::KmunitCardImage& image) {
            return driver_.setCardData(handle_, card.slot, WritableBytesOf(image), cards::kWriteImage);
        });
    }
    links_.MarkFailedOutputs([this](const Link& link) { return !CardOf(link).Has(cards::kWriteValid); });
}

void KmbusIo::Dump() {
    LogPrintf(kLogRuntime, "Line KMBUS: cards %d, state %s\n", static_cast<int>(cards_.size()), up_ ? "UP" : "DOWN");
    LogPrintf(kLogRuntime, "  Options: ScanDelay=%d\n", scanDelay_);
    LogPrintf(kLogRuntime, "  Options: ForceWrite=%d, OfflineFilter=%d\n", forceWrite_ ? 1 : 0, offlineFilter_);
    for (const BusCard& card : cards_) cards::DumpCard(card);
    links_.Counts().Dump(rules_);
    for (const Link& link : links_.All()) {
        if (!link.Enabled()) {
            link.DumpDisabled();
            continue;
        }
        const BusCard& card = cards_[link.address.card];
        if (link.direction == IoType::Diagnostic) {
            LogPrintf(kLogRuntime, "  Point %d: diagnostic, card %02d, %s, value %g\n", link.pointNo, card.slot,
                      cards::CardName(card.type), link.LastValue());
        } else {
            LogPrintf(kLogRuntime, "  Point %d: %s, card %02d, %s, channel %d, value %g\n", link.pointNo,
                      link.DirectionName(), card.slot, cards::CardName(card.type), link.address.channel,
                      link.LastValue());
        }
    }
}

int RunKmbusIo(const CardBusDriver& driver, int argc, char** argv) {
    static const FrameMessages kMessages = [] {
        FrameMessages messages = kEnglishMessages;
        messages.noWorkSegment.format = "Unable to open Work SHM. Error code %d. %s\n";
        messages.updating.format = "Updating configuration, apply areas 0x%04X\n";
        return messages;
    }();
    const TaskProfile profile{
        .name = "kmbusio",
        .title = "Velmora-4 Runtime KMBUS I/O Task.",
        .version = "4.0.27.27",
        .entries = {InputEntry(45, ""), OutputEntry(46)},
        .requiredTables = kIoTables,
        .wording = {.usage = "Usage: kmbusio -A numberr [-d] [-g level] [-i number] [-o number]\n",
                    .dumpName = "kmbus",
                    .messages = &kMessages},
    };
    return RunTask<KmbusIo>(profile, argc, argv, driver);
}

}  // namespace velmora::kmbus
