#include "platform/components/property.h"

#include <algorithm>
#include <charconv>

#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/components/class_info.h"
#include "platform/components/component.h"

namespace velmora {
namespace {

constexpr int kSetCapacity = 64;
constexpr int kSingleDigits = 7;

std::optional<PropertyValue> ImplicitDefault(TypeKind kind) {
    switch (kind) {
        case TypeKind::Float: return 0.0;
        case TypeKind::String: return std::string{};
        case TypeKind::Reference: return static_cast<TObject*>(nullptr);
        default: return std::nullopt;
    }
}

std::string SetToText(const TypeInfo& type, std::int64_t bits) {
    TStringList members;
    members.SetLines(SetToNames(type, bits));
    return '[' + members.CommaText() + ']';
}

std::int64_t TextToSet(const TypeInfo& type, std::string_view text) {
    TStringList members;
    members.SetCommaText(RemoveChars(text, "[]"));
    return NamesToSet(type, members.Lines());
}

bool StoresOnlyDefaults(const TPersistent& object) {
    return std::ranges::all_of(object.Class().Properties(), [&](const PropertyInfo& property) {
        return !property.IsStored(object) || property.IsDefault(object);
    });
}

}  // namespace

PropertyInfo::PropertyInfo(std::string_view name, const ClassInfo& declaringClass, const TypeInfo& type, Getter get,
                           Setter set)
    : name_{name},
      declaringClass_{&declaringClass},
      type_{&type},
      get_{std::move(get)},
      set_{std::move(set)},
      default_{ImplicitDefault(type.kind)} {}

void PropertyInfo::SetValue(TPersistent& instance, const PropertyValue& value) const {
    if (set_) return set_(instance, value);
    if (!IsStoredInPlace()) throw EPropertyError{"Property is read-only"};
    AssignInPlace(instance, ValueAs<TObject*>(value));
}

void PropertyInfo::AssignInPlace(TPersistent& instance, TObject* source) const {
    TObject* const target = GetObject(instance);
    if (target == nullptr || source == nullptr || target == source) return;
    if (Kind() == TypeKind::StringList) return As<TStringList>(*target).Assign(As<TStringList>(*source));
    As<TPersistent>(*target).Assign(As<TPersistent>(*source));
}

std::int64_t PropertyInfo::GetOrdinal(const TPersistent& instance) const {
    return ValueAs<std::int64_t>(GetValue(instance));
}

double PropertyInfo::GetFloat(const TPersistent& instance) const {
    return ValueAs<double>(GetValue(instance));
}

TObject* PropertyInfo::GetObject(const TPersistent& instance) const {
    return ValueAs<TObject*>(GetValue(instance));
}

std::string PropertyInfo::GetText(const TPersistent& instance) const {
    if (Kind() == TypeKind::String) return ValueAs<std::string>(GetValue(instance));
    if (Kind() == TypeKind::Set) return SetToText(*type_, GetOrdinal(instance));
    if (type_->IsOrdinal()) return OrdinalToText(*type_, GetOrdinal(instance));
    if (Kind() == TypeKind::Float) {
        const double value = GetFloat(instance);
        return type_->floatForm == FloatForm::Single ? FloatToGeneral(value, kSingleDigits) : FloatToStr(value);
    }
    TObject* const object = GetObject(instance);
    if (object != nullptr && Kind() == TypeKind::StringList) return As<TStringList>(*object).Text();
    if (object != nullptr && Kind() == TypeKind::Reference) return As<TComponent>(*object).Name();
    return {};
}

void PropertyInfo::SetText(TPersistent& instance, std::string_view text) const {
    if (Kind() == TypeKind::Set) return SetOrdinal(instance, TextToSet(*type_, text));
    if (type_->IsOrdinal()) return SetOrdinal(instance, TextToOrdinal(*type_, text));
    if (Kind() == TypeKind::Float) return SetFloat(instance, StrToFloat(text));
    if (Kind() != TypeKind::StringList) return SetValue(instance, std::string{text});
    TStringList lines;
    lines.SetText(text);
    SetObject(instance, &lines);
}

std::optional<PropertyValue> PropertyInfo::DefaultValue(const TPersistent& instance) const {
    return computedDefault_ ? computedDefault_(instance) : default_;
}

bool PropertyInfo::IsDefault(const TPersistent& instance) const {
    if (!IsStoredInPlace()) return DefaultValue(instance) == GetValue(instance);
    TObject* const object = GetObject(instance);
    if (object == nullptr) return true;
    if (Kind() == TypeKind::StringList) return As<TStringList>(*object).Empty();
    return Kind() == TypeKind::Object && StoresOnlyDefaults(As<TPersistent>(*object));
}

std::string OrdinalToText(const TypeInfo& type, std::int64_t value) {
    if (const auto name = IntToIdent(value, type.names)) return std::string{*name};
    return type.IsUnsigned64() ? std::to_string(static_cast<std::uint64_t>(value)) : std::to_string(value);
}

std::int64_t TextToOrdinal(const TypeInfo& type, std::string_view text) {
    // A number starts with a digit, a blank, a sign or '$'; a name such as True or ukStd is looked up at once.
    const bool named = !text.empty() && (IsAsciiLetter(text.front()) || text.front() == '_');
    if (const auto number = named ? std::nullopt : TryStrToInt64(text)) return *number;
    if (const auto value = LookupIdent(text, type.names)) return *value;
    std::uint64_t large = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), large);
    if (!type.IsUnsigned64() || error != std::errc{} || end != text.end()) throw EPropertyError{};
    return static_cast<std::int64_t>(large);
}

std::vector<std::string> SetToNames(const TypeInfo& type, std::int64_t bits) {
    std::vector<std::string> names;
    for (int member = 0; member < kSetCapacity; ++member) {
        if ((bits >> member & 1) != 0) names.push_back(OrdinalToText(type, member));
    }
    return names;
}

std::int64_t NamesToSet(const TypeInfo& type, const std::vector<std::string>& names) {
    std::uint64_t bits = 0;
    for (const std::string& name : names) {
        const std::int64_t member = TextToOrdinal(type, name);
        if (member < 0 || member >= kSetCapacity) throw EPropertyError{};
        bits |= std::uint64_t{1} << member;
    }
    return static_cast<std::int64_t>(bits);
}

}  // namespace velmora
