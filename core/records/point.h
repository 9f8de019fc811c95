// A point: its configuration record, which only the administrator replaces, and its run-time record, which only
// the task that owns the point writes.
#pragma once

#include <cstdint>

#include "core/records/basic_type.h"
#include "core/records/fixed_text.h"
#include "core/records/flag_set.h"
#include "core/records/point_status.h"

namespace velmora {

// Of a device, only None, Input and Output.
enum class IoType : std::int32_t {
    None = 0,
    Input = 1,
    Output = 2,
    Virtual = 3,
    Diagnostic = 4,
};

enum class PointFlags : std::uint32_t {
    Archive = 0x1,    // F_ARCHIVE
    AbCheck = 0x2,    // F_AB_CHECK
    AbCompare = 0x4,  // F_AB_COMPARE
    AbRepl = 0x8,     // F_AB_REPL
    MonoA = 0x10,     // F_AB_MONO 1: exists on computer A only
    MonoB = 0x20,     // F_AB_MONO 2
    Sio = 0x100,
    History = 0x200,  // values arrive with their own time
};
VELMORA_FLAGS(PointFlags);

// FUNC_2 of a point and CLB_FUNC of a device.
enum class ConversionFunc : std::int32_t {
    None = 0,
    Invert = 1,     // BOOL only
    Linear = 2,     // KB x + KC
    Quadratic = 3,  // KA x^2 + KB x + KC
};

// Which faults make a value invalid.
enum class InvalidRule : std::uint16_t {
    Gradient = 0x1,
    ShortCircuit = 0x2,
    SensorBreak = 0x4,
    IoError = 0x8,
    ConfigError = 0x10,
    IoDisabled = 0x20,
};
VELMORA_FLAGS(InvalidRule);

// How far a point or an event is published.
enum class InfoLevel : std::int32_t {
    LocalNode = 0,
    ProjectNodes = 1,
    ExternalSystems = 2,
};

struct [[gnu::packed]] PointRecord {
    std::int32_t pointNo = 0;  // 0 in a free slot
    std::int32_t pointId = 0;
    std::int32_t idno = 0;
    IoType ioType = {};
    TBasicType daType = {};
    FlagSet<PointFlags> flags;
    std::int16_t fDboper = 0;  // not 0: retained over a restart
    std::uint8_t reserved[2] = {};
    std::int32_t nodeNo = 0;
    std::int32_t deviceNo = 0;
    double euMin = 0;
    double euMax = 0;
    std::int32_t func1 = 0;  // not 0: scale between the raw and the engineering range, or invert a BOOL
    ConversionFunc func2 = {};
    double kaA = 0;
    double kbA = 0;
    double kcA = 0;
    double kaB = 0;
    double kbB = 0;
    double kcB = 0;
    double startValue = 0;

    // In percent of the range, the gradient limit per second.
    double grLimit = 0;
    double deadband = 0;
    double zoneOb = 0;
    double zoneKz = 0;
    double zoneAl = 0;

    // The same in engineering units, derived by the administrator.
    double euGrLimit = 0;  // per work cycle
    double euDeadband = 0;
    double euZoneOb = 0;  // below it the sensor is broken
    double euZoneKz = 0;  // above it the sensor is short-circuited
    double euZoneAl = 0;

    InfoLevel infoLevel = {};
    double hhhLimit = 0;
    double hhLimit = 0;
    double hLimit = 0;
    double nhLimit = 0;
    double nlLimit = 0;
    double lLimit = 0;
    double llLimit = 0;
    double lllLimit = 0;
    FlagSet<InvalidRule> statFalseSet;
    FlagSet<InvalidRule> statFalseClr;
    FlagSet<PointStatus> statControl;  // the bits that an operator may change
    std::int32_t grantLevel = 0;
    std::uint32_t grantMask = 0;
    FixedText<32> pointName;
    FixedText<128> description;
    std::int32_t aggrNo = 0;
    FixedText<16> euUnits;
    FixedText<32> euFormat;
};
static_assert(sizeof(PointRecord) == 492);

struct [[gnu::packed]] PointRuntime {
    double time = 0;  // UTC
    double value = 0;
    PointStatusWord status;
    TBasicType valueType = {};
    // The process that last reported the point's input or output through the conversion, 0 for none: when it dies,
    // the administrator gives the points that it kept the configuration error that it would have given them at its
    // stop, as invalid, and kReleasedKeeper here. Only the queue manager reads it besides.
    std::int32_t keeper = 0;
};
static_assert(sizeof(PointRuntime) == 28);

// The keeper of a point whose keeper has died, or has stopped and marked it. A HISTORY packet that the task put before
// it ended may be passed on after that: it brings its value, but the point keeps its status until a live task keeps
// the point again.
constexpr std::int32_t kReleasedKeeper = -1;

}  // namespace velmora
