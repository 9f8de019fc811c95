// What the mouse and the keyboard tell a control. Positions are in the receiving control's client coordinates.
// Keys are named by their place, so Ctrl+C is the same under a Russian layout; characters are CP1251.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/enum_set.h"
#include "platform/controls/geometry.h"

namespace velmora {

class TCanvas;

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// ssDouble is on the second press of a double click and on its release.
enum class TShift : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = EnumSet<TShift>;
inline constexpr TShiftState kModifierKeys{TShift::ssShift, TShift::ssAlt, TShift::ssCtrl};
inline constexpr TShiftState kMouseButtons{TShift::ssLeft, TShift::ssRight, TShift::ssMiddle};

struct TMouseEvent {
    TPoint position;
    TMouseButton button = TMouseButton::mbLeft;  // of a press or a release
    TShiftState shift{};                         // the buttons as they are after the event

    bool IsLeft() const { return button == TMouseButton::mbLeft; }
    bool IsRight() const { return button == TMouseButton::mbRight; }
    bool IsDouble() const { return shift.Has(TShift::ssDouble); }
};

struct TWheelEvent {
    TPoint position;
    int notches = 0;  // positive away from the user
    TShiftState shift{};
};

// The numbers are those of stored shortcuts. Digits and Latin letters are their own capitals: see KeyOf.
enum class TKey : std::uint8_t {
    None = 0,
    Back = 8,
    Tab = 9,
    Return = 13,
    Shift = 16,
    Control,
    Alt,
    Pause,
    Escape = 27,
    Space = 32,
    PageUp,
    PageDown,
    End,
    Home,
    Left,
    Up,
    Right,
    Down,
    Insert = 45,
    Delete,
    Menu = 93,
    Multiply = 106,  // these four are on the numeric pad
    Add,
    Subtract = 109,
    Divide = 111,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Plus = 187,
    Comma,
    Minus,
    Period,
    Slash,
    LeftBracket = 219,
    Backslash,
    RightBracket,
};

constexpr TKey KeyOf(char capitalOrDigit) {
    return static_cast<TKey>(capitalOrDigit);
}

constexpr bool IsArrowKey(TKey key) {
    return key >= TKey::Left && key <= TKey::Down;
}

// A held key gives one press, further presses marked `repeat`, and one release.
struct TKeyEvent {
    TKey key = TKey::None;
    TShiftState shift{};
    bool repeat = false;
    bool handled = false;  // set it to keep the key, and the character it types, from everybody else
};

// The keys that a focused control takes for itself instead of leaving them to its form.
enum class TKeyWish { Arrows, Tab, ReturnAndEscape };
using TKeyWishes = EnumSet<TKeyWish>;

struct TShortCut {
    TKey key = TKey::None;
    TShiftState shift{};
    bool operator==(const TShortCut&) const = default;
};

// "Ctrl+Shift+F5". A text that names no key gives TKey::None.
TShortCut TextToShortCut(std::string_view text);
std::string ShortCutToText(TShortCut shortCut);

// A hint is written "short|long"; without the bar it is both.
std::string_view GetShortHint(std::string_view hint);
std::string_view GetLongHint(std::string_view hint);

struct THintInfo {
    TPoint position;     // of the mouse
    std::string text{};  // may have several lines
    TRect cursorRect{};  // the hint is asked for again when the mouse leaves this
    std::optional<std::chrono::milliseconds> hideTimeout{};
    std::optional<TPoint> place{};  // where to show it, if not at the mouse
    // A hint that its control draws itself, such as a grid cell's whole text: a window of that size, which the
    // pointer passes through, with its client area given to `paint`.
    std::function<void(TCanvas& canvas, const TRect& rect)> paint{};
    TSize size{};
};

}  // namespace velmora
