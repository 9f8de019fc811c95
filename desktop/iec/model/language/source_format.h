// The versions of the stored form of a program, and the process-wide mode in which an older diagram is read.
// Conversions do not nest.
#pragma once

#include <span>

#include "desktop/iec/model/language/type_numbers.h"

namespace velmora {

inline constexpr int kCurrentSourceFormatVersion = 40001;

// Oldest first.
std::span<const int> GetSourceFormatVersions();
// None for the current version, and none for one that is not known.
std::span<const int> GetNewerSourceFormatVersions(int version);

void BeginSourceConversion(int version);
void EndSourceConversion();
bool IsConvertingSource();
int GetConvertingFormatVersion();

IecTypeNo ConvertOldTypeNo(IecTypeNo typeNo);

// What a type number means that is being read just now.
inline IecTypeNo TypeNoAsRead(IecTypeNo stored) {
    return IsConvertingSource() ? ConvertOldTypeNo(stored) : stored;
}

}  // namespace velmora
