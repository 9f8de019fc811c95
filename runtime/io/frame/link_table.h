// All point links of a task, outputs first, with the loops of the input and the output turn.
// `Address` is the task's own record of where a value lies. Links stay in place from one Rebuild or Sort to the next.
#pragma once

#include <algorithm>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "runtime/io/frame/point_link.h"

namespace velmora {

template <class Address>
struct AddressedLink : PointLink {
    Address address{};
};

template <class Address>
class LinkTable {
public:
    using Link = AddressedLink<Address>;

    // `bind(Link&)` is called for each link that is still enabled, to complete its address or to disable it.
    // An output that is written to the same row as before and whose last write was not taken keeps its I/O error
    // until a write of it is taken: its driver forgets the failure with the old links, and its value has not changed.
    template <class Binder>
    void Rebuild(const TablePointers& tables, const ResolvedRows<Address>& rows, const LinkRules& rules, Binder bind) {
        const std::vector<std::pair<int, int>> owed = OwedOutputs();
        *this = {};
        int count = 0;
        ForEachTie(tables, rows, rules, [&count](int, int, IoType) { ++count; });
        if (!Reserve(count, rules.family)) return;

        ForEachTie(tables, rows, rules, [&](int pointNo, int deviceNo, IoType direction) {
            const ResolvedRow<Address>& row = *rows[deviceNo];
            Link& link = links_.emplace_back(
                Link{{.pointNo = pointNo, .direction = direction, .deviceNo = deviceNo}, row.address});
            link.Prepare(tables, deviceNo, row.verdict, rules);
            if (link.Enabled()) bind(link);
            if (direction == IoType::Output && link.Enabled() &&
                std::ranges::binary_search(owed, std::pair{pointNo, deviceNo})) {
                link.owed = true;
                link.status.Set(PointStatus::IoError);
            }
            counts_.Add(link);
        });
        CollectOutputs();
    }

    void Rebuild(const TablePointers& tables, const ResolvedRows<Address>& rows, const LinkRules& rules) {
        Rebuild(tables, rows, rules, [](Link&) {});
    }

    template <class Less>
    void Sort(Less less) {
        std::ranges::stable_sort(links_, less);
        CollectOutputs();
    }

    std::span<Link> All() { return links_; }
    std::span<const Link> All() const { return links_; }
    std::span<Link* const> EnabledOutputs() { return outputs_; }
    const LinkCounts& Counts() const { return counts_; }

    // The input turn. `read(Link&)` gives an input's Reading, or, where it returns an optional, nothing to leave its
    // point alone; `isHealthy(Link&)` gives the value of a diagnostic point and the status of an output. A link that
    // has a status of its own gives its point that instead.
    template <class Reader, class Health>
    void Read(Reader read, Health isHealthy) {
        for (Link& link : links_) {
            if (!link.status.Empty()) {
                Store(link, {std::nullopt, link.status});
            } else if (link.direction == IoType::Input) {
                if constexpr (requires { read(link).has_value(); }) {
                    if (const auto reading = read(link)) Store(link, *reading);
                } else {
                    Store(link, read(link));
                }
            } else if (link.direction == IoType::Diagnostic) {
                Store(link, {isHealthy(link) ? 1 : 0});
            } else {
                Store(link, isHealthy(link) ? Reading{} : Reading::Failed());
            }
        }
    }

    // Opens the output turn: forgets the failed writes of the last one, and calls `put(Link&, raw)` for each output
    // whose point has changed or for which `isForced(Link&)` holds.
    template <class Forced, class Putter>
    void TakeOutputs(Forced isForced, Putter put) {
        for (Link* link : outputs_) {
            if (!link->owed) link->status.Clear(PointStatus::IoError);
            double raw = 0;
            const bool changed = ShmGetPointIOValue(*link->runtime, link->io, raw) > 0;
            if (!changed && !isForced(*link)) continue;
            link->owed = false;
            link->status.Clear(PointStatus::IoError);
            put(*link, raw);
        }
    }

    template <class Putter>
    void TakeAllOutputs(Putter put) {
        TakeOutputs([](const Link&) { return true; }, put);
    }

    // Ends the output turn: the points of the outputs that `hasFailed(Link&)` show an I/O error in the next cycle.
    template <class Failed>
    void MarkFailedOutputs(Failed hasFailed) {
        for (Link* link : outputs_) {
            if (hasFailed(*link)) link->status.Set(PointStatus::IoError);
        }
    }

    // When the task ends, nobody keeps its points current any more, and what it put into HISTORY before must not make
    // them good again.
    void MarkStopped() {
        for (Link& link : links_) {
            if (link.io.point) ShmStopPoint(*link.io.point, *link.runtime);
        }
    }

    // One line of the dump for each link; `describe(const Link&)` gives what follows "Point 3: input, ".
    template <class Describer>
    void Dump(Describer describe) const {
        for (const Link& link : links_) {
            if (link.Enabled()) {
                LogPrintf(kLogRuntime, "  Point %d: %s, %s\n", link.pointNo, link.DirectionName(), describe(link));
            } else {
                link.DumpDisabled();
            }
        }
    }

private:
    // Calls visit(pointNo, deviceNo, direction).
    template <class Visitor>
    static void ForEachTie(const TablePointers& tables, const ResolvedRows<Address>& rows, const LinkRules& rules,
                           Visitor visit) {
        for (int deviceNo = 1; rules.outputs && deviceNo < std::ssize(rows); ++deviceNo) {
            if (!rows[deviceNo] || !rows[deviceNo]->verdict.carriesValue) continue;
            const int pointNo = tables.devices[deviceNo].pointNo;
            if (pointNo < 1 || pointNo >= std::ssize(tables.points)) continue;
            if (rules.ExchangesValues(tables.points[pointNo])) visit(pointNo, deviceNo, IoType::Output);
        }
        for (int pointNo = 1; pointNo < std::ssize(tables.points); ++pointNo) {
            const int deviceNo = tables.points[pointNo].deviceNo;
            if (deviceNo < 1 || deviceNo >= std::ssize(rows) || !rows[deviceNo]) continue;
            const IoType direction = rules.DirectionOf(tables.points[pointNo], rows[deviceNo]->verdict);
            if (direction != IoType::None) visit(pointNo, deviceNo, direction);
        }
    }

    static void Store(Link& link, const Reading& reading) {
        if (reading.value) {
            ShmPutPointIOValue(*link.runtime, link.io, *reading.value, reading.status);
        } else {
            ShmPutPointIOStatus(*link.runtime, link.io, reading.status);
        }
    }

    bool Reserve(int count, std::string_view family) {
        try {
            links_.reserve(count);
            outputs_.reserve(count);
            return true;
        } catch (const std::bad_alloc&) {
            LogPrintf(kLogError, "Not enough memory to allocate %d %s points\n", count, family);
            return false;
        }
    }

    // Point and device numbers, in order.
    std::vector<std::pair<int, int>> OwedOutputs() const {
        std::vector<std::pair<int, int>> owed;
        for (const Link* link : outputs_) {
            if (link->status.Has(PointStatus::IoError)) owed.emplace_back(link->pointNo, link->deviceNo);
        }
        std::ranges::sort(owed);
        return owed;
    }

    void CollectOutputs() {
        outputs_.clear();
        for (Link& link : links_) {
            if (link.direction == IoType::Output && link.Enabled()) outputs_.push_back(&link);
        }
    }

    std::vector<Link> links_;
    std::vector<Link*> outputs_;
    LinkCounts counts_;
};

}  // namespace velmora
