// Prints a point's configuration, its present state and its retained record, as blocks or as single lines.
// Devices are calibrated as points are, and borrow those lines.
#pragma once

#include "core/records/dboper_image.h"
#include "core/records/point.h"
#include "tools/viewers/frame/selection.h"

namespace velmora {

inline constexpr TableTexts kPointTexts{
    .missing = "%s SHM hasn't required Points Area.\n",
    .notFound = "Point \"%s\" not found.\n",
    .found = "Found %d point(s).\n",
    .none = "No points found.\n",
};

void PrintPoint(int number, const PointRecord& point, const Style& style);
void PrintPointState(int number, const PointRuntime& point, const Style& style);
void PrintPointLine(int number, const PointRuntime& point, double time, const Style& style);

bool IsRetained(const DboperRecord& record);
void PrintRetained(int number, const DboperRecord& record, const Style& style);
void PrintRetainedLine(int number, const DboperRecord& record, const Style& style);  // with the present time

std::string CalibrationText(ConversionFunc function, TBasicType type, const Style& style);

// Of a point or a device.
template <class Record>
void PrintCalibration(ConversionFunc function, const Record& record, const Style& style) {
    Print("Calibrate Func.:  %s\n", CalibrationText(function, record.daType, style));
    Print("A (K1):           %g\n", double{record.kaA});
    Print("B (K1):           %g\n", double{record.kbA});
    Print("C (K1):           %g\n", double{record.kcA});
    Print("A (K2):           %g\n", double{record.kaB});
    Print("B (K2):           %g\n", double{record.kbB});
    Print("C (K2):           %g\n", double{record.kcB});
}

}  // namespace velmora
