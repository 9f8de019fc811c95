// The journal of event records that an event source keeps, and the current events derived from it: the newest state
// of each event that still needs the operator. Views attach through change links and rebuild on every announced
// change. Lists, links and sources live on the main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/records/event.h"
#include "core/time/time_zone.h"
#include "platform/components/component.h"

namespace velmora {

// The runtime's event record: reserved bytes and AckTime are zero as unpacked; the list fills in AckTime.
using TEventRecord = EventRuntime;

// Set in EventState by the list when a newer record of the same event exists.
inline constexpr std::uint32_t kEventSuperseded = 0x100;
inline constexpr std::int32_t kSeverityWarning = 400;
inline constexpr std::int32_t kSeveritySystemEvent = 1001;
inline constexpr std::int32_t kSeverityOperatorAction = 1002;
inline constexpr std::int32_t kMaxEventListCount = 32767;

struct EventListEntry {
    std::int32_t SequenceNo = 0;  // from 1, never reused within a list
    std::int32_t NodeIndex = 0;
    std::int32_t EventNo = 0;  // 0 for archived records
    TEventRecord Record{};
};

class TEventList;

class TEventListChangeLink : public TPersistent {
public:
    TEventListChangeLink() = default;
    ~TEventListChangeLink() override;

    TEventList* List() const { return list_; }
    // Attaches and announces at once, also when the list became none.
    void SetList(TEventList* list);

    TNotifyEvent OnChange;

protected:
    friend class TEventList;
    virtual void Changed();

private:
    TEventList* list_ = nullptr;
};

class TEventList : public TObject {
public:
    TEventList() = default;
    TEventList(const TEventList&) = delete;
    TEventList& operator=(const TEventList&) = delete;
    // Detaches every link, the last attached first.
    ~TEventList();

    // The entry's position.
    int Add(std::int32_t nodeIndex, std::int32_t eventNo, const TEventRecord& record);
    // A record with no change says again what stands for the event, with another point status, such as the mark of an
    // event cut off from its node: the entry that stands for it takes that status, and no entry is added. False when
    // the list has no entry of the event.
    bool Restate(std::int32_t nodeIndex, std::int32_t eventNo, const TEventRecord& record);
    void Clear();
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    void Changed();

    int MaxCount() const { return maxCount_; }
    void SetMaxCount(int count);
    void SetCapacity(std::size_t capacity);

    int Count() const { return static_cast<int>(journal_.size()); }
    EventListEntry& Items(int index) { return *journal_[Checked(index, Count())]; }
    const EventListEntry& Items(int index) const { return *journal_[Checked(index, Count())]; }
    int CurrentCount() const { return static_cast<int>(current_.size()); }
    EventListEntry& CurrentEvents(int index) const { return *current_[Checked(index, CurrentCount())]; }

    void AddLink(TEventListChangeLink& link);
    void RemoveLink(TEventListChangeLink& link);

    // Changes whenever entries left the journal: until then an index may extend itself by the entries appended.
    std::uint64_t Generation() const { return generation_; }

    TNotifyEvent OnChange;

private:
    // Records of one event from the oldest, and the one that represents it.
    struct EventChain {
        std::vector<EventListEntry*> entries;
        EventListEntry* representative = nullptr;
    };

    static std::size_t Checked(int index, int count);
    static std::uint64_t KeyOf(const EventListEntry& entry);
    void Retire(std::unique_ptr<EventListEntry> entry);
    void RebuildCurrentEvents();
    static void Walk(EventChain& chain);

    std::deque<std::unique_ptr<EventListEntry>> journal_;
    // Left the journal but still pointed to by an index until the next rebuild.
    std::vector<std::unique_ptr<EventListEntry>> retired_;
    std::vector<EventListEntry*> current_;
    std::unordered_map<std::uint64_t, EventChain> chains_;
    std::size_t chained_ = 0;  // journal entries already in their chains
    bool chainsValid_ = true;
    std::vector<TEventListChangeLink*> links_;
    int maxCount_ = 0;
    std::int32_t nextSequenceNo_ = 0;
    int updateCount_ = 0;
    int pendingChanges_ = 0;
    std::uint64_t generation_ = 0;
};

// An event source: the list and the look-ups that turn the numbers of a record into texts. Here, plain numbers.
class TEventServer : public TComponent {
    VELMORA_CLASS(TEventServer, TComponent)

    TEventServer();

    TEventList& Events() { return events_; }
    double StartTime() const { return startTime_; }
    void SetStartTime(double time) { startTime_ = time; }
    double EndTime() const { return endTime_; }
    void SetEndTime(double time) { endTime_ = time; }
    void SetRangeLength(double days) { endTime_ = startTime_ + days; }
    const TzRecord& TimeZone() const { return timeZone_; }
    void SetTimeZone(const TzRecord& zone) { timeZone_ = zone; }

    virtual std::string GetNodeName(std::int32_t nodeIndex) const;
    virtual std::int32_t GetNodeIndex(std::int32_t nodeId) const;
    virtual std::string GetPointFormat(std::int32_t pointIndex) const;
    virtual std::string GetPointUnits(std::int32_t pointIndex) const;
    virtual std::string GetPointName(std::int32_t pointIndex) const;
    virtual std::int32_t GetPointIndex(std::int32_t pointId) const;
    // The background; -1 where no range holds the level.
    virtual std::int32_t GetSeverityColor(std::int32_t severity, std::int32_t& textColor) const;
    virtual std::string GetSeverityName(std::int32_t severity) const;
    virtual std::string GetStatusText(std::uint32_t status) const;
    virtual std::string GetUserName(std::int32_t userIndex) const;
    virtual std::int32_t GetUserIndex(std::int32_t userId) const;

private:
    TEventList events_;
    double startTime_ = 0;
    double endTime_ = 0;
    TzRecord timeZone_;
};

}  // namespace velmora
