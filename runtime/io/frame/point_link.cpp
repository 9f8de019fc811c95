#include "runtime/io/frame/point_link.h"

namespace velmora {

bool LinkRules::ExchangesValues(const PointRecord& point) const {
    return point.pointNo != 0 && (anyPointType || point.ioType == IoType::Input || point.ioType == IoType::Output);
}

IoType LinkRules::DirectionOf(const PointRecord& point, const RowVerdict& row) const {
    if (pointGivesDirection && point.pointNo != 0 && point.ioType == IoType::Input) return IoType::Input;
    if (!pointGivesDirection && row.carriesValue) return ExchangesValues(point) ? IoType::Input : IoType::None;
    const bool showsState = diagnostics && point.pointNo != 0 && point.ioType == IoType::Diagnostic;
    return showsState ? IoType::Diagnostic : IoType::None;
}

void PointLink::Prepare(const TablePointers& tables, int deviceNo, const RowVerdict& row, const LinkRules& rules) {
    const PointRecord& point = tables.points[pointNo];
    runtime = &tables.pointRuntime[pointNo];
    ShmInitPointIOData(tables.header->nodeCpu != 0, point, runtime, tables.devices[deviceNo], direction, io);

    status = row.fault;
    if (!status.Empty()) {
        if (status.Has(PointStatus::ConfigError)) {
            LogPrintf(rules.faultLevel, "Point %d %s: linked device %d %s\n", pointNo, rules.faultVerb, deviceNo,
                      rules.faultText);
        } else {
            LogPrintf(kLogInfo, "Point %d disabled: linked device %d is disabled\n", pointNo, deviceNo);
        }
    } else if (!row.missingPart.empty()) {
        DisableForLackOf(row.missingPart);
    } else if (const int level = Underlying(point.infoLevel); level < rules.infoLevel) {
        LogPrintf(kLogInfo, "Point %d disabled: Info Level is too low (level %d, required %d)\n", pointNo, level,
                  rules.infoLevel);
        status = PointStatus::IoDisabled;
    }
}

void PointLink::DisableForLackOf(std::string_view part) {
    LogPrintf(kLogInfo, "Point %d disabled: linked %s create error\n", pointNo, part);
    status = PointStatus::IoDisabled;
}

std::string_view PointLink::DirectionName() const {
    if (direction == IoType::Diagnostic) return "diagnostic";
    return direction == IoType::Input ? "input" : "output";
}

void PointLink::DumpDisabled() const {
    LogPrintf(kLogRuntime, "  Point %d: disabled, status %s\n", pointNo,
              status.Has(PointStatus::ConfigError) ? "CFG" : "OFF");
}

void LinkCounts::Add(const PointLink& link) {
    if (link.direction == IoType::Input) ++inputs;
    if (link.direction == IoType::Output) ++outputs;
    if (link.direction == IoType::Diagnostic) ++diagnostics;
    if (!link.Enabled()) ++disabled;
}

void LinkCounts::Dump(const LinkRules& rules) const {
    std::string text = StrPrintf("Points: input %d", inputs);
    if (rules.outputs) text += StrPrintf(", output %d", outputs);
    if (rules.diagnostics) text += StrPrintf(", disgnostic %d", diagnostics);
    LogPrint(kLogRuntime, text + '\n');
}

}  // namespace velmora
