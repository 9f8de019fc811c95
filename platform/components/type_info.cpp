#include "platform/components/type_info.h"

#include <algorithm>

#include "platform/base/number_text.h"
#include "platform/base/strings.h"

namespace velmora {

bool TypeInfo::IsOrdinal() const {
    return kind == TypeKind::Integer || kind == TypeKind::Boolean || kind == TypeKind::Enumeration ||
           kind == TypeKind::Set;
}

TypeInfo IntegerType(std::string_view name, std::int64_t min, std::int64_t max, TIdentMap names) {
    return {.name = name, .kind = TypeKind::Integer, .min = min, .max = max, .names = {names.begin(), names.end()}};
}

TypeInfo EnumerationType(std::string_view name, std::string_view enumerators) {
    TypeInfo type{.name = name, .kind = TypeKind::Enumeration};
    for (std::int32_t value = 0; !Trim(enumerators).empty(); ++value) {
        const std::string_view enumerator = enumerators.substr(0, enumerators.find(','));
        enumerators.remove_prefix(std::min(enumerator.size() + 1, enumerators.size()));
        const std::size_t equals = enumerator.find('=');
        if (equals != std::string_view::npos) value = StrToInt(Trim(enumerator.substr(equals + 1)));
        type.names.push_back({value, Trim(enumerator.substr(0, equals))});
    }
    const auto [lowest, highest] = std::ranges::minmax(type.names, {}, &TIdentMapEntry::value);
    type.min = lowest.value;
    type.max = highest.value;
    return type;
}

TypeInfo SetType(const TypeInfo& member) {
    return {.name = "Set", .kind = TypeKind::Set, .min = member.min, .max = member.max, .names = member.names};
}

const TypeInfo& DescribeType(TypeTag<bool>) {
    static const TypeInfo type{
        .name = "Boolean", .kind = TypeKind::Boolean, .max = 1, .names = {{0, "False"}, {1, "True"}}};
    return type;
}

const TypeInfo& DescribeType(TypeTag<double>) {
    static const TypeInfo type{.name = "Double", .kind = TypeKind::Float};
    return type;
}

const TypeInfo& DescribeType(TypeTag<float>) {
    static const TypeInfo type{.name = "Single", .kind = TypeKind::Float, .floatForm = FloatForm::Single};
    return type;
}

const TypeInfo& DateTimeType() {
    static const TypeInfo type{.name = "TDateTime", .kind = TypeKind::Float, .floatForm = FloatForm::DateTime};
    return type;
}

const TypeInfo& DescribeType(TypeTag<std::string>) {
    static const TypeInfo type{.name = "String", .kind = TypeKind::String};
    return type;
}

const TypeInfo& DescribeType(TypeTag<TStringList>) {
    static const TypeInfo type{.name = "TStringList", .kind = TypeKind::StringList};
    return type;
}

}  // namespace velmora
