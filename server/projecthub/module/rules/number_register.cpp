#include "server/projecthub/module/rules/number_register.h"

#include <algorithm>
#include <limits>

#include "platform/base/format.h"
#include "server/projecthub/module/rules/packet_rules.h"

namespace velmora {

bool ChangeFollower::Holds(PacketRules& packet) {
    const auto own = packet.FirstRow("SELECT IDNO FROM CFG_CONFIGS WHERE CONFIG_ID = 1", {});
    const std::int32_t configurationMark = own ? own->front().AsInteger() : 0;
    const std::uint64_t rollbacks = packet.Transaction().Rollbacks();
    if (configurationMark_ == configurationMark && rollbacks_ == rollbacks) return true;

    configurationMark_ = configurationMark;
    rollbacks_ = rollbacks;
    // The table's own index on IDNO, named: the optimiser would rather take one that begins with CONFIG_ID.
    const auto newest = packet.FirstRow(Format("SELECT FIRST 1 IDNO FROM %s WHERE CONFIG_ID = 1 AND IDNO IS NOT NULL "
                                               "PLAN (%s ORDER IDX_%s_IDNO) ORDER BY IDNO DESC",
                                               table_.table, table_.table, table_.table),
                                        {});
    const auto marks =
        packet.FirstRow("SELECT MAX(IDNO) FROM CFG_DELETED WHERE CONFIG_ID = 1 AND TABLE_ID = ?", {+table_.kind});
    // What is being written now, under numbers below these, is not in the table as the caller reads it.
    rowsFrom_ = marksFrom_ = 0;
    unsettled_.assign(1, {.rows = newest ? newest->front().AsInteger() : 0,
                          .marks = marks ? marks->front().AsInteger() : 0,
                          .transaction = packet.Transaction().Standing().number});
    return false;
}

void ChangeFollower::Read(PacketRules& packet, std::string_view columns, const Visit& changed, const Visit& marked) {
    const TransactionStanding standing = packet.Transaction().Standing();
    for (Seen& seen : unsettled_) {
        if (seen.nextTransaction == 0 && seen.transaction < standing.number) seen.nextTransaction = standing.number;
    }
    Seen now{.rows = unsettled_.empty() ? rowsFrom_ : unsettled_.back().rows,
             .marks = unsettled_.empty() ? marksFrom_ : unsettled_.back().marks,
             .transaction = standing.number};
    const std::string rowsSql =
        Format("SELECT %s FROM %s WHERE IDNO > ? AND CONFIG_ID = 1 PLAN (%s INDEX (IDX_%s_IDNO))", columns,
               table_.table, table_.table, table_.table);
    for (SqlStatement& rows = packet.Query(rowsSql, {rowsFrom_}); rows.Fetch();) {
        changed(rows);
        now.rows = std::max(now.rows, rows.Value("IDNO").AsInteger());
    }
    SqlStatement& marks = packet.Query(
        "SELECT RECORD_NO, RECORD_ID, IDNO FROM CFG_DELETED WHERE IDNO > ? AND CONFIG_ID = 1 AND TABLE_ID = ? "
        "PLAN (CFG_DELETED INDEX (IDX_CFG_DELETED_IDNO))",
        {marksFrom_, +table_.kind});
    while (marks.Fetch()) {
        marked(marks);
        now.marks = std::max(now.marks, marks.Value("IDNO").AsInteger());
    }
    // Whoever wrote a number that a settled call saw, or a lower one, began before that call and has ended before this
    // snapshot: what it committed was in this read.
    while (!unsettled_.empty() && unsettled_.front().nextTransaction != 0 &&
           unsettled_.front().nextTransaction <= standing.oldestActive) {
        rowsFrom_ = std::max(rowsFrom_, unsettled_.front().rows);
        marksFrom_ = std::max(marksFrom_, unsettled_.front().marks);
        unsettled_.pop_front();
    }
    unsettled_.push_back(now);
}

void NumberRegister::Refresh(PacketRules& packet) {
    const std::string columns = Format("%s, IDNO", table_.number);
    if (!changes_.Holds(packet)) {
        taken_.clear();
        for (SqlStatement& rows =
                 packet.Query(Format("SELECT %s FROM %s WHERE CONFIG_ID = 1", columns, table_.table), {});
             rows.Fetch();) {
            Take(rows.Value(0).AsInteger());
        }
        return;
    }
    std::vector<std::int32_t> maybeFree;
    changes_.Read(
        packet, columns, [&](const SqlStatement& row) { Take(row.Value(0).AsInteger()); },
        [&](const SqlStatement& mark) { maybeFree.push_back(mark.Value("RECORD_NO").AsInteger()); });
    // A mark only tells that the number was let go; a row may hold it again.
    for (const std::int32_t number : maybeFree) {
        if (!packet.NumberIsTaken(table_, number)) Free(number);
    }
}

std::vector<std::int32_t> NumberRegister::LowestFree(std::size_t count, const NextTaken& nextTaken) {
    std::vector<std::int32_t> free;
    std::int32_t candidate = 1;
    while (free.size() < count) {
        // The run that holds the candidate, if any, is the last that starts at or below it.
        const auto next = taken_.upper_bound(candidate);
        if (next != taken_.begin() && std::prev(next)->second >= candidate) {
            candidate = std::prev(next)->second + 1;
            continue;
        }
        const std::optional<std::int32_t> stored = nextTaken(candidate);
        if (stored == candidate) {
            Take(candidate);
            continue;
        }
        std::int32_t end = std::numeric_limits<std::int32_t>::max();
        if (next != taken_.end()) end = next->first;
        if (stored) end = std::min(end, *stored);
        while (free.size() < count && candidate < end) free.push_back(candidate++);
    }
    return free;
}

void NumberRegister::Take(std::int32_t number) {
    if (number < 1) return;
    const auto next = taken_.upper_bound(number);
    const bool joinsNext = next != taken_.end() && next->first == number + 1;
    if (next != taken_.begin()) {
        const auto run = std::prev(next);
        if (run->second >= number) return;
        if (run->second == number - 1) {
            run->second = joinsNext ? next->second : number;
            if (joinsNext) taken_.erase(next);
            return;
        }
    }
    const std::int32_t last = joinsNext ? next->second : number;
    if (joinsNext) taken_.erase(next);
    taken_.emplace(number, last);
}

void NumberRegister::Free(std::int32_t number) {
    const auto next = taken_.upper_bound(number);
    if (next == taken_.begin()) return;
    const auto run = std::prev(next);
    const auto [first, last] = *run;
    if (last < number) return;
    taken_.erase(run);
    if (first < number) taken_.emplace(first, number - 1);
    if (number < last) taken_.emplace(number + 1, last);
}

}  // namespace velmora
