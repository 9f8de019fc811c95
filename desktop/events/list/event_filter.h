// What an event view shows of a list: the event filter (words of messages, nodes and points, and severity levels),
// and the event index, the filtered selection of a list's entries in the order a view shows them, newest first.
// The index also keeps the current events still awaiting acknowledgement, by severity, for the alarm sound.
#pragma once

#include <bitset>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/events/list/event_list.h"
#include "platform/base/ini_file.h"
#include "platform/base/string_list.h"

namespace velmora {

class TSeverityList {
public:
    static constexpr int kLevels = 1024;

    void Clear();
    bool Contains(int level) const { return level >= 0 && level < kLevels && bits_[static_cast<std::size_t>(level)]; }
    void Include(int level, bool on = true);
    void IncludeRange(int first, int last, bool on = true);
    int Count() const;
    bool Empty() const { return Count() == 0; }
    // Runs of levels: 1-3,400,800.
    std::string AsText() const;
    // Items and ranges split by commas or blanks; what does not parse is left out.
    void SetAsText(std::string_view text);
    // The first item, as typed, that gives no level of 0 to 1023, which SetAsText would drop; none when all give one.
    static std::optional<std::string> FirstInvalidItem(std::string_view text);

private:
    std::bitset<kLevels> bits_;
    mutable int count_ = 0;
    mutable bool counted_ = true;
};

class TEventFilter : public TPersistent {
    VELMORA_CLASS(TEventFilter, TPersistent)

    using MatchEvent = std::function<void(TEventFilter& filter, const EventListEntry& entry, bool& accept)>;

    TEventFilter();

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    std::string KeyWords() const { return keyWords_.DelimitedText(kWordDelimiters); }
    void SetKeyWords(std::string_view text) { keyWords_.SetDelimitedText(text, kWordDelimiters); }
    std::string Nodes() const { return nodes_.DelimitedText(kWordDelimiters); }
    void SetNodes(std::string_view text) { nodes_.SetDelimitedText(text, kWordDelimiters); }
    std::string Points() const { return points_.DelimitedText(kWordDelimiters); }
    void SetPoints(std::string_view text) { points_.SetDelimitedText(text, kWordDelimiters); }
    std::string Severities() const { return severities_.AsText(); }
    void SetSeverities(std::string_view text) { severities_.SetAsText(text); }
    TSeverityList& SeverityList() { return severities_; }
    const TSeverityList& SeverityList() const { return severities_; }

    // The five properties; the handlers stay.
    void Assign(const TPersistent& source) override;

    bool Match(const EventListEntry& entry);
    // Case-sensitive; an empty list admits everything.
    bool MatchKeyWords(std::string_view text) const { return MatchWords(keyWords_, text); }
    bool MatchNodes(std::string_view text) const { return MatchWords(nodes_, text); }
    bool MatchPoints(std::string_view text) const { return MatchWords(points_, text); }
    bool MatchSeverity(int level) const { return severities_.Empty() || severities_.Contains(level); }

    // The section "Filter", or `section`\Filter.
    void LoadFromIni(const TCustomIniFile& ini, std::string_view section = {});
    void SaveToIni(TCustomIniFile& ini, std::string_view section = {}) const;

    TNotifyEvent OnChange;
    MatchEvent OnMatch;

private:
    static constexpr TDelimiters kWordDelimiters{.delimiter = ' ', .quote = '"', .strict = false};
    static bool MatchWords(const TStringList& words, std::string_view text);

    bool enabled_ = false;
    TStringList keyWords_;
    TStringList nodes_;
    TStringList points_;
    TSeverityList severities_;
};

// A filter file holds the section [Filter]; one kept under [Filter\Filter] reads too.
void LoadFilterFile(TEventFilter& filter, const TCustomIniFile& ini);
void SaveFilterFile(const TEventFilter& filter, TCustomIniFile& ini);

enum class EventViewMode : std::uint8_t { Journal = 0, Current = 1, Unacknowledged = 2 };

class TEventIndex : public TEventListChangeLink {
public:
    using MatchEvent = TEventFilter::MatchEvent;

    TEventIndex();

    // Newest first.
    int Count() const { return static_cast<int>(entries_.size()); }
    EventListEntry& Items(int index) const;
    // By severity, the lowest first.
    int UnackedCount() const { return static_cast<int>(unacked_.size()); }
    EventListEntry& UnackedItems(int index) const;

    EventViewMode ViewMode() const { return viewMode_; }
    void SetViewMode(EventViewMode mode);
    TEventFilter& Filter() { return filter_; }
    void SetFilter(const TEventFilter& filter);

    // Over the whole list.
    void Rebuild();
    // Where the entry of that number is or would be; 0 is never found and has no place.
    bool Find(std::int32_t sequenceNo, int& position) const;

    MatchEvent OnMatch;

protected:
    // Extends itself by what was appended to the journal where it can; the result is a full rebuild's.
    void Changed() override;

private:
    bool Admits(const EventListEntry& entry);
    void Collect(int from);
    void CollectUnacked();
    void Remember();
    void Notify() { TEventListChangeLink::Changed(); }
    // The filter's five properties in one text, to tell whether they changed since the last rebuild.
    std::string FilterState();

    // Oldest first, so that new records are appended.
    std::vector<EventListEntry*> entries_;
    std::vector<EventListEntry*> unacked_;
    EventViewMode viewMode_ = EventViewMode::Journal;
    TEventFilter filter_;
    // The list as last indexed.
    const TEventList* indexed_ = nullptr;
    std::uint64_t generation_ = 0;
    int journalCount_ = 0;
    std::string filterState_;
};

}  // namespace velmora
