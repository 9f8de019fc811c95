#include "runtime/admin/administrator/tables/table_update.h"

#include "core/time/time_zone.h"
#include "runtime/admin/administrator/tables/changed_records.h"
#include "runtime/admin/administrator/tables/table_rules.h"

namespace velmora {
namespace {

template <class Record>
bool UpdatePlain(typename ChangedRecords<Record>::Names names, std::span<Record> work, std::span<Record> loaded,
                 ConfIndexTable changes) {
    return ChangedRecords<Record>{names, work, loaded, changes}.Update();
}

bool UpdateTimeZone(SegmentHeader& work, const SegmentHeader& conf) {
    const bool changed = work.timeZone.View() != conf.timeZone.View();
    work.timeZone = conf.timeZone;
    TzSetTimeZone(TzStrToTimeZone(work.timeZone));
    LogPrintf(kLogRuntime, "Project Time Zone is \"%s\"\n", TzTimeZoneToStr(TzGetTimeZone()));
    return changed;
}

FlagSet<TableFlags> UpdateEachTable(const TablePointers& work, const TablePointers& conf, const Retention& retention) {
    using enum TableFlags;
    const ConfIndexTables& changes = conf.changes;
    FlagSet<TableFlags> changed;
    changed.Set(Nodes, UpdateNodes(work, conf));
    changed.Set(Points, UpdatePoints(work, conf, retention));
    changed.Set(Devices, UpdatePlain({"Devices", "device"}, work.devices, conf.devices, changes.devices));
    changed.Set(Programs, UpdatePrograms(work, conf));
    changed.Set(StatusBits,
                UpdatePlain({"Status Bits", "status bit"}, work.statusBits, conf.statusBits, changes.statusBits));
    changed.Set(Schemes, UpdateSchemes(work, conf));
    changed.Set(Media, UpdateMedia(work, conf));
    changed.Set(Aggregates,
                UpdatePlain({"Aggregates", "aggregate"}, work.aggregates, conf.aggregates, changes.aggregates));
    changed.Set(Archives, UpdatePlain({"Archives", "archive"}, work.archives, conf.archives, changes.archives));
    changed.Set(Users, UpdatePlain({"Users", "user"}, work.users, conf.users, changes.users));
    changed.Set(Severities,
                UpdatePlain({"Severity", "severity"}, work.severities, conf.severities, changes.severities));
    changed.Set(Events, UpdateEvents(work, conf));
    changed.Set(Conditions, UpdateConditions(work, conf));
    changed.Set(Tasks, UpdateTasks(work, conf));
    changed.Set(TimeZone, UpdateTimeZone(*work.header, *conf.header));
    return changed;
}

}  // namespace

void UpdateWorkTables(const TablePointers& work, const TablePointers& conf, const Retention& retention) {
    LogPrint(kLogRuntime, "Updating SHM tables\n");
    SegmentHeader& header = *work.header;
    const SegmentHeader& loaded = *conf.header;
    header.lastApplyTables = UpdateEachTable(work, conf, retention);
    header.lastApplyGuid = loaded.lastApplyGuid;
    std::memcpy(header.idno, loaded.idno, sizeof header.idno);
    if (header.lastApplyTables != loaded.lastApplyTables) {
        LogPrintf(kLogWarning, "Updated SHM tables 0x%04X does not match changed tables 0x%04X\n",
                  header.lastApplyTables.Bits(), loaded.lastApplyTables.Bits());
    }
}

}  // namespace velmora
