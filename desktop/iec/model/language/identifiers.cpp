#include "desktop/iec/model/language/identifiers.h"

#include <algorithm>
#include <functional>

#include "platform/base/format.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

bool IsBareIdentifier(std::string_view text) {
    return !text.empty() && IsAsciiLetter(text.front()) && std::ranges::all_of(text, IsIdentChar);
}

// `subject` is in the genitive.
std::string NameRule(std::string_view subject) {
    return Format("Имя %s не может быть пустым или состоять из одних пробелов, "_cp, subject) +
           "может содержать буквы латинского алфавита, цифры, символ подчеркивания и должно начинаться с буквы"_cp;
}

TNameFault CheckName(std::string_view name, std::string_view subject) {
    return IsIecIdentifier(name) ? TNameFault{} : NameRule(subject);
}

}  // namespace

bool IsIecIdentifier(std::string_view text) {
    return IsBareIdentifier(Trim(text));
}

TNameFault CheckProgramName(std::string_view name) {
    return CheckName(name, "программы"_cp);
}

TNameFault CheckFunctionName(std::string_view name) {
    return CheckName(name, "функции"_cp);
}

TNameFault CheckBlockName(std::string_view name) {
    return CheckName(name, "функционального блока"_cp);
}

TNameFault CheckVarName(std::string_view name) {
    return CheckName(name, "переменной"_cp);
}

TNameFault CheckConstName(std::string_view name) {
    return CheckName(name, "константы"_cp);
}

TNameFault CheckTypeName(std::string_view name) {
    return CheckName(name, "типа данных"_cp);
}

TNameFault CheckEnumValueName(std::string_view name) {
    return CheckName(name, "элемента перечисления"_cp);
}

TNameFault CheckLabelName(std::string_view name) {
    const std::string_view label = Trim(name);
    if (label.ends_with(':') && IsBareIdentifier(label.substr(0, label.size() - 1))) return std::nullopt;
    return NameRule("метки"_cp) + ". В конце имени обязательно должен стоять символ \":\""_cp;
}

std::string MakeIdentifier(std::string_view text, std::string_view prefix) {
    std::string name{text};
    std::ranges::replace_if(name, std::not_fn(IsIdentChar), '_');
    if (name.empty() || !IsAsciiLetter(name.front())) name.insert(0, prefix);
    return name;
}

std::string AppendSuffixLimited(std::string_view name, std::string_view suffix, std::size_t maxLength) {
    if (name.empty()) return {};
    return std::string{name.substr(0, maxLength - std::min(maxLength, suffix.size()))}.append(suffix);
}

}  // namespace velmora
