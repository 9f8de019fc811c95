#include "desktop/iec/model/language/source_format.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr int kVersions[] = {0, kCurrentSourceFormatVersion};

struct Renumbering {
    IecTypeNo old;
    IecTypeNo current;
};

constexpr Renumbering kOldTypeNumbers[] = {
    {3, kIntType},   {4, kDintType},      {10, kRealType},   {11, kLrealType},
    {12, kTimeType}, {15, kDateTimeType}, {16, kStringType},
};

int convertingTo = 0;

}  // namespace

std::span<const int> GetSourceFormatVersions() {
    return kVersions;
}

std::span<const int> GetNewerSourceFormatVersions(int version) {
    const int* const found = std::ranges::find(kVersions, version);
    if (found == std::end(kVersions)) return {};
    return {found + 1, std::end(kVersions)};
}

void BeginSourceConversion(int version) {
    convertingTo = version;
}

void EndSourceConversion() {
    convertingTo = 0;
}

bool IsConvertingSource() {
    return convertingTo != 0;
}

int GetConvertingFormatVersion() {
    return convertingTo;
}

IecTypeNo ConvertOldTypeNo(IecTypeNo typeNo) {
    const Renumbering* const found = std::ranges::find(kOldTypeNumbers, typeNo, &Renumbering::old);
    return found == std::end(kOldTypeNumbers) ? typeNo : found->current;
}

}  // namespace velmora
