#include "desktop/events/list/event_list.h"

#include <algorithm>

#include "core/points/display_defaults.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

bool Has(std::uint32_t bits, std::uint32_t flag) {
    return (bits & flag) != 0;
}

constexpr auto kChangeActive = static_cast<std::uint32_t>(EventChangeMask::Active);
constexpr auto kChangeAcknowledged = static_cast<std::uint32_t>(EventChangeMask::Acknowledged);
constexpr auto kChangeEnabled = static_cast<std::uint32_t>(EventChangeMask::Enabled);
constexpr auto kStateEnabled = static_cast<std::uint32_t>(EventState::Enabled);
constexpr auto kStateActive = static_cast<std::uint32_t>(EventState::Active);

std::string NumberOrEmpty(std::int32_t number) {
    return number == 0 ? std::string{} : std::to_string(number);
}

}  // namespace

TEventListChangeLink::~TEventListChangeLink() {
    if (list_ != nullptr) list_->RemoveLink(*this);
}

void TEventListChangeLink::SetList(TEventList* list) {
    if (list == list_) return;
    if (list_ != nullptr) list_->RemoveLink(*this);
    if (list != nullptr) list->AddLink(*this);
    Changed();
}

void TEventListChangeLink::Changed() {
    Fire(OnChange, *this);
}

TEventList::~TEventList() {
    while (!links_.empty()) RemoveLink(*links_.back());
}

std::size_t TEventList::Checked(int index, int count) {
    CheckIndex(index, count);
    return static_cast<std::size_t>(index);
}

std::uint64_t TEventList::KeyOf(const EventListEntry& entry) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry.NodeIndex)) << 32) |
           static_cast<std::uint32_t>(entry.EventNo);
}

int TEventList::Add(std::int32_t nodeIndex, std::int32_t eventNo, const TEventRecord& record) {
    auto entry = std::make_unique<EventListEntry>(EventListEntry{
        .SequenceNo = nextSequenceNo_ + 1, .NodeIndex = nodeIndex, .EventNo = eventNo, .Record = record});
    if (maxCount_ > 0) {
        while (Count() >= maxCount_) {
            Retire(std::move(journal_.front()));
            journal_.pop_front();
        }
    }
    journal_.push_back(std::move(entry));
    ++nextSequenceNo_;
    const int position = Count() - 1;
    Changed();
    return position;
}

bool TEventList::Restate(std::int32_t nodeIndex, std::int32_t eventNo, const TEventRecord& record) {
    if (!chainsValid_ || chained_ < journal_.size()) RebuildCurrentEvents();
    const auto chain = chains_.find(KeyOf({.NodeIndex = nodeIndex, .EventNo = eventNo}));
    if (chain == chains_.end() || chain->second.representative == nullptr) return false;
    chain->second.representative->Record.pointStatus = record.pointStatus;
    Changed();
    return true;
}

void TEventList::Retire(std::unique_ptr<EventListEntry> entry) {
    retired_.push_back(std::move(entry));
    chainsValid_ = false;
    ++generation_;
}

void TEventList::Clear() {
    if (journal_.empty()) return;
    for (auto& entry : journal_) Retire(std::move(entry));
    journal_.clear();
    Changed();
}

void TEventList::EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0 && pendingChanges_ > 0) Changed();
}

void TEventList::SetMaxCount(int count) {
    count = std::clamp(count, 0, kMaxEventListCount);
    if (count == maxCount_) return;
    maxCount_ = count;
    if (count > Count()) SetCapacity(static_cast<std::size_t>(count));
}

void TEventList::SetCapacity(std::size_t capacity) {
    // A deque grows in blocks; only the derived lists gain from a reservation.
    current_.reserve(std::min<std::size_t>(capacity, kMaxEventListCount));
}

void TEventList::AddLink(TEventListChangeLink& link) {
    if (std::ranges::find(links_, &link) != links_.end()) return;
    links_.push_back(&link);
    link.list_ = this;
}

void TEventList::RemoveLink(TEventListChangeLink& link) {
    std::erase(links_, &link);
    if (link.list_ == this) link.list_ = nullptr;
}

void TEventList::Changed() {
    ++pendingChanges_;
    if (updateCount_ > 0) return;
    pendingChanges_ = 0;
    RebuildCurrentEvents();
    const std::vector<TEventListChangeLink*> links = links_;
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        if (std::ranges::find(links_, *link) == links_.end()) continue;  // detached by another's handler
        RunIgnoringExceptions([&] { (*link)->Changed(); });
    }
    // Every index has now let go of what left the journal.
    retired_.clear();
    Fire(OnChange, *this);
}

// The newest record of an event stands for it, unless it acknowledges an older activation, which then stands for it
// with the acknowledgement's user and time. Every other record is superseded.
void TEventList::Walk(EventChain& chain) {
    EventListEntry* representative = nullptr;
    for (auto it = chain.entries.rbegin(); it != chain.entries.rend(); ++it) {
        EventListEntry& entry = **it;
        TEventRecord& record = entry.Record;
        if (representative == nullptr) {
            representative = &entry;
        } else if (Has(representative->Record.changeMask.Bits(), kChangeAcknowledged) &&
                   representative->Record.ackCookie == record.ackCookie) {
            record.ackUserNo = representative->Record.ackUserNo;
            record.ackTime = representative->Record.time;
            representative = &entry;
        } else {
            record.state = FlagSet<EventState>{record.state.Bits() | kEventSuperseded};
        }
        const std::uint32_t change = record.changeMask.Bits();
        if (Has(change, kChangeAcknowledged)) record.severity = kSeverityOperatorAction;
        if (Has(change, kChangeEnabled) && !Has(record.state.Bits(), kStateEnabled)) {
            record.severity = kSeveritySystemEvent;
        }
    }
    chain.representative = representative;
}

// Only the chains that new records joined are walked again, so an archive list that grows by a day at a time costs
// what that day adds; a journal that lost entries is chained anew.
void TEventList::RebuildCurrentEvents() {
    if (!chainsValid_) {
        chains_.clear();
        chained_ = 0;
        chainsValid_ = true;
    }
    std::vector<EventChain*> touched;
    for (; chained_ < journal_.size(); ++chained_) {
        EventListEntry* const entry = journal_[chained_].get();
        EventChain& chain = chains_[KeyOf(*entry)];
        if (chain.entries.empty() || chain.representative != nullptr) touched.push_back(&chain);
        chain.representative = nullptr;  // marks it touched
        chain.entries.push_back(entry);
    }
    for (EventChain* chain : touched) Walk(*chain);

    current_.clear();
    for (const auto& [key, chain] : chains_) {
        const EventListEntry* const entry = chain.representative;
        if (entry == nullptr) continue;
        const TEventRecord& record = entry->Record;
        const std::uint32_t state = record.state.Bits();
        const bool awaitsAck = record.ackCookie != 0 && record.ackUserNo == 0;
        const bool alarm = Has(state, kStateActive) && record.severity >= kSeverityWarning;
        if (Has(state, kStateEnabled) && (awaitsAck || alarm) && record.severity < kSeveritySystemEvent) {
            current_.push_back(chain.representative);
        }
    }
    std::ranges::sort(current_, {}, &EventListEntry::SequenceNo);
}

VELMORA_DESCRIBE(TEventServer) {}

TEventServer::TEventServer() {
    TzGetSystemTimeZone(timeZone_);
}

std::string TEventServer::GetNodeName(std::int32_t nodeIndex) const {
    return NumberOrEmpty(nodeIndex);
}

std::int32_t TEventServer::GetNodeIndex(std::int32_t /*nodeId*/) const {
    return 0;
}

std::string TEventServer::GetPointFormat(std::int32_t /*pointIndex*/) const {
    return {};
}

std::string TEventServer::GetPointUnits(std::int32_t /*pointIndex*/) const {
    return {};
}

std::string TEventServer::GetPointName(std::int32_t pointIndex) const {
    return NumberOrEmpty(pointIndex);
}

std::int32_t TEventServer::GetPointIndex(std::int32_t /*pointId*/) const {
    return 0;
}

std::int32_t TEventServer::GetSeverityColor(std::int32_t severity, std::int32_t& textColor) const {
    return ShmGetSeverityColor(severity, {}, &textColor);
}

std::string TEventServer::GetSeverityName(std::int32_t severity) const {
    return std::to_string(severity);
}

std::string TEventServer::GetStatusText(std::uint32_t status) const {
    return Format("0x%.8X", status);
}

std::string TEventServer::GetUserName(std::int32_t userIndex) const {
    return NumberOrEmpty(userIndex);
}

std::int32_t TEventServer::GetUserIndex(std::int32_t /*userId*/) const {
    return 0;
}

}  // namespace velmora
