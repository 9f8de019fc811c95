#include "tools/viewers/printers/points.h"

#include "core/retention/dboper.h"
#include "core/time/date_time.h"
#include "tools/viewers/frame/status_words.h"
#include "tools/viewers/printers/common_names.h"

namespace velmora {
namespace {

constexpr CodeName kIoTypeNames[] = {
    {IoType::Input, "INPUT"},
    {IoType::Output, "OUTPUT"},
    {IoType::Virtual, "VIRTUAL"},
    {IoType::Diagnostic, "DIAGNOSTIC"},
};
constexpr CodeName kFlagNames[] = {
    {PointFlags::Archive, "ARCH"}, {PointFlags::AbCheck, "CHECK"},   {PointFlags::AbCompare, "COMPARE"},
    {PointFlags::AbRepl, "REPL"},  {PointFlags::MonoA, "MONO_K1"},   {PointFlags::MonoB, "MONO_K2"},
    {PointFlags::Sio, "SIO"},      {PointFlags::History, "HISTORY"},
};
constexpr CodeName kRetentionNames[] = {{0, "NO"}, {2, "YES"}};
constexpr CodeName kBoolFunctionNames[] = {{ConversionFunc::None, "NONE"}, {ConversionFunc::Invert, "INVERSION"}};
constexpr CodeName kScalingNames[] = {{0, "NONE"}, {1, "LINEAR IR-EU"}};
constexpr CodeName kCalibrationNames[] = {
    {ConversionFunc::None, "NONE"},
    {ConversionFunc::Linear, "y = B*x + C"},
    {ConversionFunc::Quadratic, "y = A*x*x + B*x + C"},
};
constexpr CodeName kInvalidRuleNames[] = {
    {InvalidRule::Gradient, "GR"}, {InvalidRule::ShortCircuit, "KZ"}, {InvalidRule::SensorBreak, "OB"},
    {InvalidRule::IoError, "IO"},  {InvalidRule::ConfigError, "CFG"}, {InvalidRule::IoDisabled, "OFF"},
};
constexpr CodeName kOperatorModeNames[] = {
    {PointStatus::Masked, "MASK"}, {PointStatus::Invalid, "FALSE"}, {PointStatus::Simulated, "EMUL"},
    {PointStatus::Test, "TEST"},   {PointStatus::Write, "WRITE"},   {PointStatus::Archive, "ARCH"},
};
constexpr CodeName kSystemPointFlags[] = {
    {kSystemPointMaster, "MASTER"},
    {kSystemPointConfig, "CONFIG"},
    {kSystemPointJump, "JUMP"},
};
constexpr PointStatusWord kUnshownSystemPointFlags{0x3F8};
constexpr CodeName kRetainedFlagNames[] = {
    {DboperFlags::Status, "STATUS"},
    {DboperFlags::Value, "VALUE"},
    {DboperFlags::Mono, "MONO"},
    {DboperFlags::Changed, "CHANGE"},
};
constexpr int kRetainedDigits = 6;

// What a function's number means depends on the type of the value.
NameTable FunctionNames(TBasicType type, NameTable numericNames) {
    if (type == TBasicType::Bool) return kBoolFunctionNames;
    return IsNumeric(type) ? numericNames : NameTable{};
}

std::string ConfiguredValueText(const PointRecord& point, double value, Style style) {
    style.hex = false;
    return ValueText(point.daType, value, style);
}

std::string PointStatusText(int number, PointStatusWord status, const Style& style) {
    if (number != 0 || style.raw) return StatusText(status, style);
    return FlagsText(status.Without(kUnshownSystemPointFlags), kSystemPointFlags, style);
}

void PrintIdentity(int number, const PointRecord& point, const Style& style) {
    Print("Point No:         %d %s\n", number, EmptyMark(point.pointNo != 0));
    Print("Point ID:         %d\n", point.pointId);
    Print("IDNO:             %d\n", point.idno);
    Print("Name:             %s\n", point.pointName);
    Print("Description:      %s\n", point.description);
    Print("I/O Type:         %s\n", EnumText(point.ioType, kIoTypeNames, style));
    Print("Data Type:        %s\n", EnumText(point.daType, kDataTypeNames, style));
    Print("Flags:            %s\n", FlagsText(point.flags, kFlagNames, style));
    Print("Save To NVRAM:    %s\n", EnumText(point.fDboper, kRetentionNames, style));
    Print("Node No:          %d\n", point.nodeNo);
    Print("Device No:        %d\n", point.deviceNo);
    Print("Aggregate No:     %d\n", point.aggrNo);
}

void PrintConversion(const PointRecord& point, const Style& style) {
    Print("EU Min:           %s\n", ConfiguredValueText(point, point.euMin, style));
    Print("EU Max:           %s\n", ConfiguredValueText(point, point.euMax, style));
    Print("IR-TE Function:   %s\n", EnumText(point.func1, FunctionNames(point.daType, kScalingNames), style));
    PrintCalibration(point.func2, point, style);
    Print("Start Value:      %s\n", ConfiguredValueText(point, point.startValue, style));
}

void PrintZones(const PointRecord& point, const Style& style) {
    Print("Deadband:         %g %s\n", double{point.deadband}, PercentUnit(point.deadband, style));
    Print("GR Limit:         %g %s\n", double{point.grLimit}, PercentUnit(point.grLimit, style));
    Print("Zone OB:          %g %s\n", double{point.zoneOb}, PercentUnit(point.zoneOb, style));
    Print("Zone KZ:          %g %s\n", double{point.zoneKz}, PercentUnit(point.zoneKz, style));
    Print("Zone AL:          %g %s\n", double{point.zoneAl}, PercentUnit(point.zoneAl, style));
    Print("EU Deadband:      %g\n", double{point.euDeadband});
    Print("EU GR Limit:      %g\n", double{point.euGrLimit});
    Print("EU Zone OB:       %g\n", double{point.euZoneOb});
    Print("EU Zone KZ:       %g\n", double{point.euZoneKz});
    Print("EU Zone AL:       %g\n", double{point.euZoneAl});
}

void PrintLimits(const PointRecord& point) {
    Print("HHH:              %g\n", double{point.hhhLimit});
    Print("HH:               %g\n", double{point.hhLimit});
    Print("H:                %g\n", double{point.hLimit});
    Print("NH:               %g\n", double{point.nhLimit});
    Print("NL:               %g\n", double{point.nlLimit});
    Print("L:                %g\n", double{point.lLimit});
    Print("LL:               %g\n", double{point.llLimit});
    Print("LLL:              %g\n", double{point.lllLimit});
}

void PrintOperation(const PointRecord& point, const Style& style) {
    Print("FALSE Set Rules:  %s\n", FlagsText(point.statFalseSet, kInvalidRuleNames, style, HexWidth::Short));
    Print("FALSE Clr Rules:  %s\n", FlagsText(point.statFalseClr, kInvalidRuleNames, style, HexWidth::Short));
    Print("Operator Modes:   %s\n", FlagsText(point.statControl, kOperatorModeNames, style));
    Print("EU Units:         %s\n", point.euUnits);
    Print("EU Format:        %s\n", point.euFormat);
    Print("Access Level:     %d\n", point.grantLevel);
    Print("Custom Grants:    %s\n", GrantsText(point.grantMask, style));
}

void PrintValueLine(std::string_view time, int number, std::string_view value, std::string_view status) {
    Print("\r%s  [%5d] %15s  %s\n", time, number, value, status);
}

std::string RetainedValueText(const DboperRecord& record, const Style& style) {
    if (!record.flags.Has(DboperFlags::Value)) return style.raw ? "" : "<no value>";
    return ValueText(TBasicType{record.valueType}, record.value, style, kRetainedDigits);
}

std::string RetainedStatusText(const DboperRecord& record, const Style& style) {
    if (!record.flags.Has(DboperFlags::Status)) return style.raw ? "" : "<no status>";
    return StatusText(record.status, style);
}

}  // namespace

std::string CalibrationText(ConversionFunc function, TBasicType type, const Style& style) {
    return EnumText(function, FunctionNames(type, kCalibrationNames), style);
}

void PrintPoint(int number, const PointRecord& point, const Style& style) {
    PrintIdentity(number, point, style);
    PrintConversion(point, style);
    PrintZones(point, style);
    Print("Info Level:       %s\n", EnumText(point.infoLevel, kInfoLevelNames, style));
    PrintLimits(point);
    PrintOperation(point, style);
}

void PrintPointState(int number, const PointRuntime& point, const Style& style) {
    Print("Time Stamp:       %s\n", TimeText(point.time, style));
    Print("Current Value:    %s\n", ValueText(point.valueType, point.value, style));
    Print("Current Status:   %s\n", PointStatusText(number, point.status, style));
    Print("Value Type:       %s\n", EnumText(point.valueType, kDataTypeNames, style));
}

void PrintPointLine(int number, const PointRuntime& point, double time, const Style& style) {
    PrintValueLine(TimeText(time, style), number, ValueText(point.valueType, point.value, style),
                   PointStatusText(number, point.status, style));
}

bool IsRetained(const DboperRecord& record) {
    return record.flags.HasAny(kDboperStatusAndValue);
}

void PrintRetained(int number, const DboperRecord& record, const Style& style) {
    const bool sound = style.raw || record.crc16 == DboperRecordCrc(record);
    Print("Point No:         %d %s\n", number, EmptyMark(IsRetained(record)));
    Print("Point ID:         %d\n", record.pointId);
    Print("Data Type:        %s\n", EnumText(record.valueType, kDataTypeNames, style));
    Print("Flags:            %s\n", FlagsText(record.flags, kRetainedFlagNames, style, HexWidth::Byte));
    Print("Value:            %s\n", RetainedValueText(record, style));
    Print("Status:           %s\n", RetainedStatusText(record, style));
    Print("CRC16:            0x%04X %s\n", record.crc16, std::string_view{sound ? "" : "(Invalid)"});
}

void PrintRetainedLine(int number, const DboperRecord& record, const Style& style) {
    PrintValueLine(TimeText(DtGetUtcTime(), style), number, RetainedValueText(record, style),
                   RetainedStatusText(record, style));
}

}  // namespace velmora
