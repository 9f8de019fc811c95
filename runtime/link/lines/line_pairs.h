// A data line and a control line under one name, which open and close together, and a task's table of such pairs.
// A rebuild is BeginRebuild and Add, under the task's lock, then Reconcile without it: closing waits for callbacks.
#pragma once

#include <algorithm>
#include <list>
#include <string>

#include "runtime/io/frame/io_line.h"
#include "runtime/io/frame/link_table.h"
#include "runtime/link/lines/driver_line.h"
#include "runtime/link/lines/node_line_set.h"

namespace velmora {

// The row of the device tree that names a point at the other end of a pair.
inline constexpr ChainLevel kRemotePointLevel{.types = {151},
                                              .givesDirection = true,
                                              .numbers = {1, std::numeric_limits<int>::max()},
                                              .numberName = "point nubmber"};

template <class DataOptions, class ControlOptions>
struct LinePair {
    LinePair(const LineFunctions<DataOptions>& dataDriver, const LineFunctions<ControlOptions>& controlDriver)
        : data{dataDriver}, control{controlDriver} {}

    std::string name;
    DataOptions dataOptions{};
    ControlOptions controlOptions{};
    DriverLine<DataOptions> data;
    DriverLine<ControlOptions> control;
};

// A pair whose name stays is the same object after a rebuild, with all that the task has kept in it.
template <class Pair>
class LinePairs {
public:
    // In "Not enough memory to create <noun> A" and "Line A <keptWords>".
    LinePairs(std::string_view noun, std::string_view keptWords) : noun_{noun}, keptWords_{keptWords} {}

    void BeginRebuild() { previous_.splice(previous_.end(), current_); }

    // `configure(Pair&)` is called at a name's first mention in a rebuild. May throw MissingPart.
    template <class Configurer>
    Pair& Add(std::string_view name, Configurer configure) {
        name = name.substr(0, kMaxLineName);
        if (Pair* known = Find(name)) return *known;
        const auto add = [&]() -> Pair& { return KeepOrCreate(name); };
        Pair& pair = CreatePart(noun_, add, "Not enough memory to create %s %s\n", noun_, name);
        configure(pair);
        return pair;
    }

    void Reconcile(int admId) {
        for (Pair& dropped : previous_) {
            Close(dropped);
            LogPrintf(kLogInfo, "Line %s is closed\n", dropped.name);
        }
        previous_.clear();
        for (Pair& pair : current_) {
            const bool open = pair.data.IsOpen() ? Update(pair) : Open(admId, pair);
            if (!open) Close(pair);
        }
        LogPrint(kLogInfo, "I/O lines are initialized\n");
    }

    void Close() {
        for (Pair& pair : current_) Close(pair);
    }

    template <class Predicate>
    Pair* FindIf(Predicate matches) {
        const auto found = std::ranges::find_if(current_, matches);
        return found != current_.end() ? &*found : nullptr;
    }

    Pair* Find(std::string_view name) {
        return FindIf([name](const Pair& pair) { return pair.name == name; });
    }

    auto begin() { return current_.begin(); }
    auto end() { return current_.end(); }
    std::size_t Count() const { return current_.size(); }

private:
    Pair& KeepOrCreate(std::string_view name) {
        if (const auto old = std::ranges::find(previous_, name, &Pair::name); old != previous_.end()) {
            current_.splice(current_.end(), previous_, old);
        } else {
            current_.emplace_back().name = name;
        }
        return current_.back();
    }

    static bool Open(int admId, Pair& pair) {
        const auto fail = [&](std::string_view which) {
            LogPrintf(kLogError, "Unable to open %s line %s. %s\n", which, pair.name, LastErrorPhrase());
            return false;
        };
        if (!pair.data.Open(admId, pair.name, pair.dataOptions)) return fail("DATA");
        if (!pair.control.Open(admId, pair.name, pair.controlOptions)) return fail("DIRECT");
        LogPrintf(kLogInfo, "Line %s is opened\n", pair.name);
        return true;
    }

    bool Update(Pair& pair) const {
        LogPrintf(kLogInfo, "Line %s %s\n", pair.name, keptWords_);
        if (pair.data.SetOptions(pair.dataOptions) >= 0 && pair.control.SetOptions(pair.controlOptions) >= 0) {
            return true;
        }
        LogPrintf(kLogError, "Unable to set line %s options. %s. Line is closed\n", pair.name, LastErrorPhrase());
        return false;
    }

    static void Close(Pair& pair) {
        pair.data.Close();
        pair.control.Close();
    }

    const std::string_view noun_;
    const std::string_view keptWords_;
    std::list<Pair> current_;   // in the order of the configuration
    std::list<Pair> previous_;  // not yet named in this rebuild
};

// Unlike a LinkTable's own counts, these have a disabled link only among the disabled.
template <class Address>
LinkCounts CountEnabled(const LinkTable<Address>& links) {
    LinkCounts counts{.disabled = links.Counts().disabled};
    for (const PointLink& link : links.All()) {
        if (link.Enabled()) counts.Add(link);
    }
    return counts;
}

}  // namespace velmora
