#include "platform/controls/input.h"

#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr char kHintSeparator = '|';

struct ModifierName {
    TShift modifier;
    std::string_view prefix;
};

constexpr ModifierName kModifiers[] = {{TShift::ssCtrl, "Ctrl+"}, {TShift::ssShift, "Shift+"}, {TShift::ssAlt, "Alt+"}};

struct KeyName {
    TKey key;
    std::string_view name;
};

constexpr KeyName kKeyNames[] = {
    {TKey::Back, "BkSp"},      {TKey::Tab, "Tab"},       {TKey::Return, "Enter"},   {TKey::Pause, "Pause"},
    {TKey::Escape, "Esc"},     {TKey::Space, "Space"},   {TKey::PageUp, "PgUp"},    {TKey::PageDown, "PgDn"},
    {TKey::End, "End"},        {TKey::Home, "Home"},     {TKey::Left, "Left"},      {TKey::Up, "Up"},
    {TKey::Right, "Right"},    {TKey::Down, "Down"},     {TKey::Insert, "Ins"},     {TKey::Delete, "Del"},
    {TKey::Multiply, "Num *"}, {TKey::Add, "Num +"},     {TKey::Subtract, "Num -"}, {TKey::Divide, "Num /"},
    {TKey::Plus, "="},         {TKey::Comma, ","},       {TKey::Minus, "-"},        {TKey::Period, "."},
    {TKey::Slash, "/"},        {TKey::LeftBracket, "["}, {TKey::Backslash, "\\"},   {TKey::RightBracket, "]"},
};

std::string NameOf(TKey key) {
    const auto code = static_cast<char>(key);
    if (IsAsciiDigit(code) || (code >= 'A' && code <= 'Z')) return {code};
    if (key >= TKey::F1 && key <= TKey::F12) return "F" + std::to_string(code - static_cast<int>(TKey::F1) + 1);
    const auto* const found = std::ranges::find(kKeyNames, key, &KeyName::key);
    return std::string{found != std::end(kKeyNames) ? found->name : ""};
}

bool TakeModifier(std::string_view& text, TShiftState& shift) {
    for (const auto& [modifier, prefix] : kModifiers) {
        if (!StartsText(prefix, text)) continue;
        text.remove_prefix(prefix.size());
        shift.Include(modifier);
        return true;
    }
    return false;
}

}  // namespace

TShortCut TextToShortCut(std::string_view text) {
    TShiftState shift;
    while (TakeModifier(text, shift)) continue;
    for (int code = 1; code <= UINT8_MAX && !text.empty(); ++code) {
        if (const auto key = static_cast<TKey>(code); EqualsNoCase(NameOf(key), text)) return {key, shift};
    }
    return {};
}

std::string ShortCutToText(TShortCut shortCut) {
    const std::string name = NameOf(shortCut.key);
    if (name.empty()) return {};
    std::string text;
    for (const auto& [modifier, prefix] : kModifiers) {
        if (shortCut.shift.Has(modifier)) text += prefix;
    }
    return text + name;
}

std::string_view GetShortHint(std::string_view hint) {
    return hint.substr(0, hint.find(kHintSeparator));
}

std::string_view GetLongHint(std::string_view hint) {
    const std::size_t separator = hint.find(kHintSeparator);
    return separator == std::string_view::npos ? hint : hint.substr(separator + 1);
}

}  // namespace velmora
