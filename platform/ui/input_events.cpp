#include "platform/ui/input_events.h"

#include <QGuiApplication>
#include <span>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct KeyPair {
    int qt;
    TKey key;
};

constexpr KeyPair kPadKeys[] = {{Qt::Key_Asterisk, TKey::Multiply},
                                {Qt::Key_Plus, TKey::Add},
                                {Qt::Key_Minus, TKey::Subtract},
                                {Qt::Key_Slash, TKey::Divide}};

constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, TKey::Back},
    {Qt::Key_Tab, TKey::Tab},
    {Qt::Key_Backtab, TKey::Tab},
    {Qt::Key_Return, TKey::Return},
    {Qt::Key_Enter, TKey::Return},
    {Qt::Key_Shift, TKey::Shift},
    {Qt::Key_Control, TKey::Control},
    {Qt::Key_Alt, TKey::Alt},
    {Qt::Key_Pause, TKey::Pause},
    {Qt::Key_Escape, TKey::Escape},
    {Qt::Key_Space, TKey::Space},
    {Qt::Key_PageUp, TKey::PageUp},
    {Qt::Key_PageDown, TKey::PageDown},
    {Qt::Key_End, TKey::End},
    {Qt::Key_Home, TKey::Home},
    {Qt::Key_Left, TKey::Left},
    {Qt::Key_Up, TKey::Up},
    {Qt::Key_Right, TKey::Right},
    {Qt::Key_Down, TKey::Down},
    {Qt::Key_Insert, TKey::Insert},
    {Qt::Key_Delete, TKey::Delete},
    {Qt::Key_Menu, TKey::Menu},
    {Qt::Key_Equal, TKey::Plus},
    {Qt::Key_Plus, TKey::Plus},
    {Qt::Key_Comma, TKey::Comma},
    {Qt::Key_Minus, TKey::Minus},
    {Qt::Key_Period, TKey::Period},
    {Qt::Key_Slash, TKey::Slash},
    {Qt::Key_BracketLeft, TKey::LeftBracket},
    {Qt::Key_Backslash, TKey::Backslash},
    {Qt::Key_BracketRight, TKey::RightBracket},
};

// What another layout, or Shift, puts on the keys of the second row.
constexpr std::u16string_view kOtherFaces = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЯЧСМИТЬБЮ!@#$%^&*()";
constexpr std::u16string_view kPlainFaces = u"QWERTYUIOP[]ASDFGHJKLZXCVBNM,.1234567890";
static_assert(kOtherFaces.size() == kPlainFaces.size());

constexpr int kFunctionKeyOffset = Qt::Key_F1 - static_cast<int>(TKey::F1);

TKey Find(std::span<const KeyPair> pairs, int qt) {
    const auto found = std::ranges::find(pairs, qt, &KeyPair::qt);
    return found != pairs.end() ? found->key : TKey::None;
}

TKey KeyOfEvent(const QKeyEvent& event) {
    int code = event.key();
    if (event.modifiers().testFlag(Qt::KeypadModifier) && Find(kPadKeys, code) != TKey::None)
        return Find(kPadKeys, code);
    if (const auto face = std::ranges::find(kOtherFaces, code); face != kOtherFaces.end()) {
        code = kPlainFaces[face - kOtherFaces.begin()];
    }
    if ((code >= Qt::Key_0 && code <= Qt::Key_9) || (code >= Qt::Key_A && code <= Qt::Key_Z))
        return static_cast<TKey>(code);
    if (code >= Qt::Key_F1 && code <= Qt::Key_F12) return static_cast<TKey>(code - kFunctionKeyOffset);
    return Find(kKeys, code);
}

}  // namespace

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift;
    shift.Set(TShift::ssShift, modifiers.testFlag(Qt::ShiftModifier));
    shift.Set(TShift::ssCtrl, modifiers.testFlag(Qt::ControlModifier));
    shift.Set(TShift::ssAlt, modifiers.testFlag(Qt::AltModifier));
    shift.Set(TShift::ssLeft, buttons.testFlag(Qt::LeftButton));
    shift.Set(TShift::ssRight, buttons.testFlag(Qt::RightButton));
    shift.Set(TShift::ssMiddle, buttons.testFlag(Qt::MiddleButton));
    return shift;
}

TKeyEvent FromQt(const QKeyEvent& event) {
    return {.key = KeyOfEvent(event), .shift = ShiftStateOf(event.modifiers()), .repeat = event.isAutoRepeat()};
}

char CharacterOf(const QKeyEvent& event) {
    if (event.text().size() != 1 || event.key() == Qt::Key_Delete) return 0;
    return cp1251::FromUnicode(event.text().front().unicode()).value_or(0);
}

TShiftState CurrentShiftState() {
    return ShiftStateOf(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons());
}

Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, shift.Has(TShift::ssShift));
    modifiers.setFlag(Qt::ControlModifier, shift.Has(TShift::ssCtrl));
    modifiers.setFlag(Qt::AltModifier, shift.Has(TShift::ssAlt));
    return modifiers;
}

int QtKeyOf(TKey key) {
    if (key >= TKey::F1 && key <= TKey::F12) return static_cast<int>(key) + kFunctionKeyOffset;
    for (const std::span<const KeyPair> pairs : {std::span<const KeyPair>{kKeys}, std::span<const KeyPair>{kPadKeys}}) {
        if (const auto found = std::ranges::find(pairs, key, &KeyPair::key); found != pairs.end()) return found->qt;
    }
    return static_cast<int>(key);
}

}  // namespace velmora
