#include "desktop/workbench/iec_editor/debug/debug_points.h"

namespace velmora {
namespace {

template <class Set, class Value>
Set BitsOf(Value value) {
    return Set{static_cast<typename Set::Word>(value)};
}

PointRecord RecordOf(const TDebugPointRow& row, std::int32_t cycleSizeMs) {
    PointRecord point;
    point.pointNo = row.pointNo;
    point.pointId = row.pointId;
    point.idno = row.idno;
    point.ioType = static_cast<IoType>(row.ioType);
    point.daType = static_cast<TBasicType>(row.daType);
    std::uint32_t flags = 0;
    if (row.fArchive != 0) flags |= 0x01;
    if (row.fAbRepl != 0) flags |= 0x08;
    if (row.fAbCompare != 0) flags |= 0x04;
    if (row.fAbCheck != 0) flags |= 0x02;
    if (row.fAbMono == 1) flags |= 0x10;
    if (row.fAbMono == 2) flags |= 0x20;
    point.flags = BitsOf<decltype(point.flags)>(flags);
    point.euMin = row.euMin;
    point.euMax = row.euMax;
    point.func1 = row.func1;
    point.startValue = row.startValue;
    point.grLimit = row.grLimit;
    point.deadband = row.deadband;
    point.zoneOb = row.zoneOb;
    point.zoneKz = row.zoneKz;
    SetDerivedLimits(point, cycleSizeMs);
    point.infoLevel = static_cast<InfoLevel>(row.infoLevel);
    point.hhhLimit = row.hhhLimit;
    point.hhLimit = row.hhLimit;
    point.hLimit = row.hLimit;
    point.nhLimit = row.nhLimit;
    point.nlLimit = row.nlLimit;
    point.lLimit = row.lLimit;
    point.llLimit = row.llLimit;
    point.lllLimit = row.lllLimit;
    point.statFalseSet = BitsOf<decltype(point.statFalseSet)>(row.statFalseSet & 0xFFFF);
    point.statFalseClr = BitsOf<decltype(point.statFalseClr)>(row.statFalseClr & 0xFFFF);
    point.statControl = BitsOf<decltype(point.statControl)>(row.statControl);
    point.grantLevel = row.grantLevel;
    point.grantMask = row.grantMask;
    point.pointName = row.pointName;
    point.description = row.description;
    point.euUnits = row.euUnits;
    point.euFormat = row.euFormat;
    return point;
}

}  // namespace

std::vector<std::int32_t> FillPointTables(DebugPointTables& tables, std::span<const TDebugPointRow> rows,
                                          std::int32_t cycleSizeMs) {
    std::vector<std::int32_t> skipped;
    for (const TDebugPointRow& row : rows) {
        if (row.pointNo < 1 || row.pointNo >= tables.Count()) {
            skipped.push_back(row.pointNo);
            continue;
        }
        tables.configs[static_cast<std::size_t>(row.pointNo)] = RecordOf(row, cycleSizeMs);
    }
    for (std::size_t no = 1; no < tables.configs.size(); ++no) tables.values[no].value = tables.configs[no].startValue;
    return skipped;
}

}  // namespace velmora
