#include "desktop/events/list/event_filter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

constexpr std::string_view kFilterSection = "Filter";

bool Has(std::uint32_t bits, std::uint32_t flag) {
    return (bits & flag) != 0;
}

constexpr auto kChangeActive = static_cast<std::uint32_t>(EventChangeMask::Active);
constexpr auto kChangeCondition = static_cast<std::uint32_t>(EventChangeMask::Condition);
constexpr auto kChangeIdentity = static_cast<std::uint32_t>(EventChangeMask::Identity);
constexpr auto kStateEnabled = static_cast<std::uint32_t>(EventState::Enabled);
constexpr auto kStateActive = static_cast<std::uint32_t>(EventState::Active);

std::optional<int> ParseLevel(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    int value = 0;
    const char* const end = trimmed.data() + trimmed.size();
    const auto [last, error] = std::from_chars(trimmed.data(), end, value);
    if (trimmed.empty() || error != std::errc{} || last != end) return std::nullopt;
    return value;
}

std::string FilterSection(std::string_view section) {
    return section.empty() ? std::string{kFilterSection} : std::string{section} + "\\" + std::string{kFilterSection};
}

}  // namespace

void TSeverityList::Clear() {
    bits_.reset();
    counted_ = false;
}

void TSeverityList::Include(int level, bool on) {
    if (level < 0 || level >= kLevels) return;
    bits_[static_cast<std::size_t>(level)] = on;
    counted_ = false;
}

void TSeverityList::IncludeRange(int first, int last, bool on) {
    for (int level = std::max(first, 0); level <= std::min(last, kLevels - 1); ++level) Include(level, on);
}

int TSeverityList::Count() const {
    if (!counted_) {
        count_ = static_cast<int>(bits_.count());
        counted_ = true;
    }
    return count_;
}

std::string TSeverityList::AsText() const {
    std::string text;
    for (int level = 0; level < kLevels; ++level) {
        if (!Contains(level)) continue;
        int last = level;
        while (last + 1 < kLevels && Contains(last + 1)) ++last;
        if (!text.empty()) text += ',';
        text += std::to_string(level);
        if (last > level) text += "-" + std::to_string(last);
        level = last;
    }
    return text;
}

void TSeverityList::SetAsText(std::string_view text) {
    Clear();
    TStringList items;
    items.SetCommaText(text);
    for (int i = 0; i < items.Count(); ++i) {
        const std::string_view item = Trim(items[i]);
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            if (const auto level = ParseLevel(item)) Include(*level);
            continue;
        }
        const auto from = ParseLevel(item.substr(0, dash));
        const auto to = ParseLevel(item.substr(dash + 1));
        if (!from || !to) continue;
        IncludeRange(std::abs(*from), std::abs(*to));
    }
}

std::optional<std::string> TSeverityList::FirstInvalidItem(std::string_view text) {
    TStringList items;
    items.SetCommaText(text);
    for (int i = 0; i < items.Count(); ++i) {
        const std::string_view item = Trim(items[i]);
        if (item.empty()) continue;
        TSeverityList levels;
        levels.SetAsText(item);
        if (levels.Empty()) return std::string{item};
    }
    return std::nullopt;
}

VELMORA_DESCRIBE(TEventFilter) {
    c.Property("Enabled", &TEventFilter::Enabled, &TEventFilter::SetEnabled).Default(false);
    c.Property("KeyWords", &TEventFilter::KeyWords, &TEventFilter::SetKeyWords);
    c.Property("Nodes", &TEventFilter::Nodes, &TEventFilter::SetNodes);
    c.Property("Points", &TEventFilter::Points, &TEventFilter::SetPoints);
    c.Property("Severities", &TEventFilter::Severities, &TEventFilter::SetSeverities);
}

TEventFilter::TEventFilter() = default;

void TEventFilter::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Fire(OnChange, *this);
}

void TEventFilter::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TEventFilter*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    SetKeyWords(other->KeyWords());
    SetNodes(other->Nodes());
    SetPoints(other->Points());
    SetSeverities(other->Severities());
    SetEnabled(other->Enabled());
}

bool TEventFilter::MatchWords(const TStringList& words, std::string_view text) {
    if (words.Count() == 0) return true;
    for (int i = 0; i < words.Count(); ++i) {
        if (text.find(words[i]) != std::string_view::npos) return true;
    }
    return false;
}

bool TEventFilter::Match(const EventListEntry& entry) {
    if (OnMatch) {
        bool accept = false;
        const MatchEvent handler = OnMatch;
        handler(*this, entry, accept);
        return accept;
    }
    const TEventRecord& record = entry.Record;
    return !enabled_ || (MatchSeverity(record.severity) && MatchKeyWords(record.text.View()));
}

void TEventFilter::LoadFromIni(const TCustomIniFile& ini, std::string_view section) {
    const std::string name = FilterSection(section);
    SetKeyWords(ini.ReadString(name, "KeyWords"));
    SetNodes(ini.ReadString(name, "Nodes"));
    SetPoints(ini.ReadString(name, "Points"));
    SetSeverities(ini.ReadString(name, "Severities"));
    SetEnabled(ini.ReadBool(name, "Enabled", false));
}

void TEventFilter::SaveToIni(TCustomIniFile& ini, std::string_view section) const {
    const std::string name = FilterSection(section);
    ini.EraseSection(name);
    ini.WriteBool(name, "Enabled", enabled_);
    ini.WriteString(name, "KeyWords", KeyWords());
    ini.WriteString(name, "Nodes", Nodes());
    ini.WriteString(name, "Points", Points());
    ini.WriteString(name, "Severities", Severities());
}

void LoadFilterFile(TEventFilter& filter, const TCustomIniFile& ini) {
    const bool plain = !ini.ReadSection(kFilterSection).empty();
    filter.LoadFromIni(ini, plain ? std::string_view{} : kFilterSection);
}

void SaveFilterFile(const TEventFilter& filter, TCustomIniFile& ini) {
    filter.SaveToIni(ini);
}

TEventIndex::TEventIndex() {
    filter_.OnChange = [this](TObject&) { Rebuild(); };
    filter_.OnMatch = [this](TEventFilter& filter, const EventListEntry& entry, bool& accept) {
        if (const MatchEvent handler = OnMatch) handler(filter, entry, accept);
    };
}

EventListEntry& TEventIndex::Items(int index) const {
    CheckIndex(index, Count());
    return *entries_[entries_.size() - 1 - static_cast<std::size_t>(index)];
}

EventListEntry& TEventIndex::UnackedItems(int index) const {
    CheckIndex(index, UnackedCount());
    return *unacked_[static_cast<std::size_t>(index)];
}

void TEventIndex::SetViewMode(EventViewMode mode) {
    if (mode == viewMode_) return;
    viewMode_ = mode;
    Rebuild();
}

void TEventIndex::SetFilter(const TEventFilter& filter) {
    filter_.Assign(filter);
    Rebuild();
}

// The end of a live activation is not listed, nor a return to normal without a condition or a text, nor a record
// of identity that no longer applies.
bool TEventIndex::Admits(const EventListEntry& entry) {
    const TEventRecord& record = entry.Record;
    const std::uint32_t change = record.changeMask.Bits();
    const std::uint32_t state = record.state.Bits();
    if (Has(change, kChangeActive) && !Has(change, kChangeCondition) && entry.EventNo != 0 &&
        !Has(state, kStateActive)) {
        return false;
    }
    if (record.conditionType == ConditionType::Norm && (record.conditionNo == 0 || record.text.View().empty())) {
        return false;
    }
    if (Has(change, kChangeIdentity) && !(Has(state, kStateEnabled) && Has(state, kStateActive))) return false;
    return filter_.Match(entry);
}

// Appends the admitted journal entries from `from` on, oldest first; or lists the current events anew.
void TEventIndex::Collect(int from) {
    TEventList& list = *List();
    switch (viewMode_) {
        case EventViewMode::Journal:
            for (int i = from; i < list.Count(); ++i) {
                if (Admits(list.Items(i))) entries_.push_back(&list.Items(i));
            }
            return;
        case EventViewMode::Current:
        case EventViewMode::Unacknowledged:
            entries_.clear();
            for (int i = 0; i < list.CurrentCount(); ++i) {
                EventListEntry& entry = list.CurrentEvents(i);
                if (viewMode_ == EventViewMode::Unacknowledged && entry.Record.ackUserNo != 0) continue;
                if (Admits(entry)) entries_.push_back(&entry);
            }
            return;
    }
}

void TEventIndex::CollectUnacked() {
    unacked_.clear();
    TEventList& list = *List();
    for (int i = list.CurrentCount() - 1; i >= 0; --i) {
        EventListEntry& entry = list.CurrentEvents(i);
        if (entry.Record.ackUserNo == 0 && filter_.Match(entry)) unacked_.push_back(&entry);
    }
    std::ranges::stable_sort(unacked_, {}, [](const EventListEntry* entry) { return entry->Record.severity; });
}

std::string TEventIndex::FilterState() {
    const std::string separator{'\0'};
    return (filter_.Enabled() ? "1" : "0") + separator + filter_.KeyWords() + separator + filter_.Nodes() + separator +
           filter_.Points() + separator + filter_.Severities();
}

void TEventIndex::Remember() {
    filterState_ = FilterState();
    indexed_ = List();
    generation_ = indexed_ != nullptr ? indexed_->Generation() : 0;
    journalCount_ = indexed_ != nullptr ? indexed_->Count() : 0;
}

void TEventIndex::Rebuild() {
    entries_.clear();
    unacked_.clear();
    if (List() != nullptr) {
        Collect(0);
        CollectUnacked();
    }
    Remember();
    Notify();
}

void TEventIndex::Changed() {
    TEventList* const list = List();
    // What was indexed stands only while the journal merely grew and the filter is the one it was chosen by.
    const bool appendedOnly = list != nullptr && list == indexed_ && list->Generation() == generation_ &&
                              list->Count() >= journalCount_ && FilterState() == filterState_;
    if (!appendedOnly) return Rebuild();
    Collect(viewMode_ == EventViewMode::Journal ? journalCount_ : 0);
    CollectUnacked();
    Remember();
    Notify();
}

bool TEventIndex::Find(std::int32_t sequenceNo, int& position) const {
    position = 0;
    if (sequenceNo == 0) return false;
    const auto place = std::ranges::lower_bound(entries_, sequenceNo, {}, &EventListEntry::SequenceNo);
    const auto index = static_cast<int>(place - entries_.begin());
    const bool found = place != entries_.end() && (*place)->SequenceNo == sequenceNo;
    position = Count() - index - (found ? 1 : 0);
    return found;
}

}  // namespace velmora
