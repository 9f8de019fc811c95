#include "desktop/iec/model/storage/debug_types.h"

#include "platform/base/sequence.h"
#include "platform/os/cp1251.h"

namespace velmora {

int IndexOfRttiType(std::span<const TDebugTypeRecord> types, IecTypeNo typeNo) {
    return IndexWhere(types, [typeNo](const TDebugTypeRecord& type) { return type.typeNo == typeNo; });
}

const TDebugTypeRecord* FindRttiType(std::span<const TDebugTypeRecord> types, IecTypeNo typeNo) {
    const int index = IndexOfRttiType(types, typeNo);
    return index < 0 ? nullptr : &types[index];
}

int RttiEnumIndexOf(const TDebugTypeRecord& type, std::string_view name) {
    if (type.kind != tcEnum) return -1;
    return IndexWhere(type.valueNames, [name](const std::string& value) { return EqualsNoCase(value, name); });
}

std::optional<std::string> RttiEnumValueName(const TDebugTypeRecord* type, const TIecValue& value) {
    const auto ordinal = value.Get<std::int32_t>();
    if (type == nullptr || type->kind != tcEnum || ordinal < 0 || ordinal >= std::ssize(type->valueNames))
        return std::nullopt;
    return type->valueNames[ordinal];
}

}  // namespace velmora
