#include "desktop/designer/base/design_utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/controls/control.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/overlay.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/message_box.h"
#include "platform/controls/win_control.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

constexpr double kRoundingNoise = 5e-8;

struct ColorName {
    TColor color;
    const char* name;
};

const ColorName kColorNames[] = {
    {clBlack, "Черный"_cp},
    {clMaroon, "Темно-бордовый"_cp},
    {clGreen, "Зеленый"_cp},
    {clOlive, "Оливковый"_cp},
    {clNavy, "Темно-синий"_cp},
    {clPurple, "Фиолетовый"_cp},
    {clTeal, "Сине-зеленый"_cp},
    {clGray, "Темно-серый"_cp},
    {clSilver, "Серебристый"_cp},
    {clRed, "Красный"_cp},
    {clLime, "Ярко-зеленый"_cp},
    {clLime, "Светло-зеленый"_cp},
    {clYellow, "Желтый"_cp},
    {clBlue, "Синий"_cp},
    {clFuchsia, "Сиреневый"_cp},
    {clAqua, "Бирюзовый"_cp},
    {clWhite, "Белый"_cp},
    {clMoneyGreen, "Цвет зеленых денег"_cp},
    {clSkyBlue, "Голубой"_cp},
    {clCream, "Кремовый"_cp},
    {clMedGray, "Серый"_cp},
    {clActiveBorder, "Граница активного окна"_cp},
    {clActiveCaption, "Заголовок активного окна"_cp},
    {clAppWorkSpace, "Рабочая область приложения"_cp},
    {clBackground, "Рабочий стол"_cp},
    {clBtnFace, "Фон кнопки"_cp},
    {clBtnHighlight, "Выделенная кнопка"_cp},
    {clBtnShadow, "Тень кнопки"_cp},
    {clBtnText, "Текст кнопки"_cp},
    {clCaptionText, "Текст заголовка"_cp},
    {clDefault, "По умолчанию"_cp},
    {clGradientActiveCaption, "Градиент активного заголовка"_cp},
    {clGradientInactiveCaption, "Градиент неактивного заголовка"_cp},
    {clGrayText, "Серый текст"_cp},
    {clHighlight, "Выделение"_cp},
    {clHighlightText, "Текст выделения"_cp},
    {clHotLight, "Гиперссылка"_cp},
    {clInactiveBorder, "Граница неактивного окна"_cp},
    {clInactiveCaption, "Заголовок неактивного окна"_cp},
    {clInactiveCaptionText, "Текст заголовка неактивного окна"_cp},
    {clInfoBk, "Фон информации"_cp},
    {clInfoText, "Текст информации"_cp},
    {clMenu, "Меню"_cp},
    {clMenuBar, "Строка меню"_cp},
    {clMenuHighlight, "Выделенное меню"_cp},
    {clMenuText, "Текст меню"_cp},
    {clNone, "Нет"_cp},
    {clScrollBar, "Полоса прокрутки"_cp},
    {cl3DDkShadow, "3Д тень"_cp},
    {cl3DLight, "3Д свет"_cp},
    {clWindow, "Фон окна"_cp},
    {clWindowFrame, "Рамка окна"_cp},
    {clWindowText, "Текст окна"_cp},
};

// The standard colours: the first 21 entries without the second green.
constexpr int kSecondGreen = 11;
constexpr int kStandardEntries = kStandardColorCount + 1;

template <class Proc>
void ForEachStandardColor(Proc proc) {
    int index = 0;
    for (int entry = 0; entry < kStandardEntries; ++entry) {
        if (entry != kSecondGreen) proc(index++, kColorNames[entry]);
    }
}

const char* const kOtherColorText = "Другой..."_cp;
const char* const kStatusColorText = "Цвет статуса"_cp;

constexpr int kScaleSteps[] = {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 300, 400};
constexpr double kPercent = 100;
constexpr double kScaleStepping = 0.2;

constexpr const char* kBrushStyleNames[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                            "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};

// Whole percents, so that 0.4 + 0.2 finds the 60% step.
int ToPercent(double scale) {
    return static_cast<int>(std::lround(scale * kPercent));
}

std::string StepName(int percent) {
    return std::to_string(percent) + "%";
}

bool VisitTree(TComponent& root, const std::function<bool(TComponent&)>& visit) {
    if (visit(root)) return true;
    for (TComponent* const component : TComponentList{root.Components()}) {
        if (VisitTree(*component, visit)) return true;
    }
    return false;
}

bool IsLatinLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The outcodes of line clipping.
enum Outcode : int { kLeftOf = 1, kRightOf = 2, kBelow = 4, kAbove = 8 };

int OutcodeOf(const TRect& rect, double x, double y) {
    int code = 0;
    if (x < rect.left) code |= kLeftOf;
    if (x > rect.right) code |= kRightOf;
    if (y < rect.top) code |= kAbove;
    if (y > rect.bottom) code |= kBelow;
    return code;
}

}  // namespace

int RoundOutward(double value) {
    // Beyond what a coordinate can hold it stops at the end; no number at all is 0.
    if (std::isnan(value)) return 0;
    constexpr double kLeast = std::numeric_limits<int>::min();
    constexpr double kMost = std::numeric_limits<int>::max();
    if (value <= kLeast || value >= kMost)
        return value < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    // Inside the range a conversion truncates toward zero in one instruction, where the library's truncation takes
    // a dozen: every coordinate of every element on screen comes through here.
    const int whole = static_cast<int>(value);
    const double fraction = value - whole;
    if (std::fabs(fraction) <= kRoundingNoise) return whole;
    return whole + (value > 0 ? 1 : -1);
}

bool ColorToIdentEx(TColor color, std::string& name) {
    for (const ColorName& entry : kColorNames) {
        if (entry.color != color) continue;
        name = entry.name;
        return true;
    }
    return false;
}

bool IdentToColorEx(std::string_view name, TColor& color) {
    for (const ColorName& entry : kColorNames) {
        if (!EqualsNoCase(name, entry.name)) continue;
        color = entry.color;
        return true;
    }
    return false;
}

TColor StringToColorEx(std::string_view text) {
    TColor color{};
    if (IdentToColorEx(text, color)) return color;
    return TColor{StrToInt(text)};
}

std::string ColorToStringEx(TColor color) {
    std::string name;
    if (ColorToIdentEx(color, name)) return name;
    return Format("%s%.8x", "$", static_cast<std::uint32_t>(color));
}

void EnumStandardColorNames(const std::function<void(const std::string&)>& proc) {
    ForEachStandardColor([&](int, const ColorName& entry) { proc(entry.name); });
}

void GetStandardColorNames(TStringList& strings) {
    EnumStandardColorNames([&](const std::string& name) { strings.Add(name); });
}

void EnumColorNamesWithOther(const std::function<void(const std::string&)>& proc) {
    EnumStandardColorNames(proc);
    proc(kOtherColorText);
}

void GetColorNamesWithOther(TStringList& strings) {
    EnumColorNamesWithOther([&](const std::string& name) { strings.Add(name); });
}

int IndexOfStandardColor(TColor color) {
    int found = -1;
    ForEachStandardColor([&](int index, const ColorName& entry) {
        if (found < 0 && entry.color == color) found = index;
    });
    return found;
}

int ColorNameToListIndex(std::string_view name) {
    int found = kOtherColorIndex;
    ForEachStandardColor([&](int index, const ColorName& entry) {
        if (found == kOtherColorIndex && EqualsNoCase(name, entry.name)) found = index;
    });
    return found;
}

std::string GetSpecialColorText(int index) {
    if (index == kOtherColorIndex) return kOtherColorText;
    if (index == kStatusColorIndex) return kStatusColorText;
    return {};
}

bool IsOtherColorText(std::string_view text) {
    return EqualsNoCase(text, kOtherColorText);
}

bool IsStatusColorText(std::string_view text) {
    return EqualsNoCase(text, kStatusColorText);
}

bool IsSpecialColorText(std::string_view text) {
    return IsOtherColorText(text) || IsStatusColorText(text);
}

bool ExecuteColorDialog(TColor& color, bool /*fullOpen*/, const std::string& customColorsFile) {
    std::vector<TColor> custom;
    if (!customColorsFile.empty()) {
        if (const auto text = ReadWholeFile(customColorsFile)) {
            TStringList lines;
            lines.SetText(*text);
            for (const std::string& line : lines) {
                if (const auto value = TryStrToInt(Trim(line))) custom.push_back(TColor{*value});
            }
        }
    }
    TColor chosen = color;
    const bool confirmed = Dialogs().ChooseColor(chosen, custom);
    if (!customColorsFile.empty()) {
        std::string text;
        for (const TColor value : custom) text += std::to_string(static_cast<std::int32_t>(value)) + "\r\n";
        ReplaceFile(customColorsFile, text);
    }
    if (confirmed) color = chosen;
    return confirmed;
}

std::string GradientKindToText(int value) {
    return value >= 0 && value < static_cast<int>(std::size(kBrushStyleNames)) ? kBrushStyleNames[value] : "?";
}

int CompareIntervals(double a1, double a2, double b1, double b2) {
    const double aLow = std::min(a1, a2);
    const double aHigh = std::max(a1, a2);
    const double bLow = std::min(b1, b2);
    const double bHigh = std::max(b1, b2);
    if (bLow < aLow) {
        if (bHigh < aLow) return 0;
        return bHigh <= aHigh ? 1 : 2;
    }
    if (bLow > aHigh) return 5;
    return bHigh <= aHigh ? 3 : 4;
}

int ClassifySpan(double a, double b, double c, double d, double e, double f, bool reversed) {
    const auto place = [&](double limit) {
        if (!reversed) {
            if (b < limit) return 0;
            return a > limit ? 2 : 1;
        }
        if (b > limit) return 0;
        return a < limit ? 2 : 1;
    };
    return place(reversed ? d : c) * 3 + place(reversed ? f : e);
}

std::int64_t DateTimeToSeconds(double dateTime) {
    constexpr std::int64_t kSecondsPerDay = 86400;
    constexpr double kMillisecondsPerDay = 86400000;
    constexpr std::int64_t kMillisecondsPerSecond = 1000;
    const double days = std::trunc(dateTime);
    const auto milliseconds = static_cast<std::int64_t>(std::llround(std::fabs(dateTime - days) * kMillisecondsPerDay));
    return static_cast<std::int64_t>(days) * kSecondsPerDay + milliseconds / kMillisecondsPerSecond;
}

double ClampScale(double scale) {
    if (scale <= kMinScale) return kMinScale;
    if (scale >= kMaxScale) return kMaxScale;
    return scale;
}

bool GetNextScaleStep(double& next, double current) {
    const int wanted = ToPercent(ClampScale(current + kScaleStepping));
    next = current;
    for (const int step : kScaleSteps) {
        if (step < wanted) continue;
        next = step / kPercent;
        break;
    }
    return ToPercent(next) != ToPercent(current);
}

bool GetPrevScaleStep(double& previous, double current) {
    const int wanted = ToPercent(ClampScale(current - kScaleStepping));
    previous = current;
    for (const int step : kScaleSteps) {
        if (step <= wanted) previous = step / kPercent;
    }
    return ToPercent(previous) != ToPercent(current);
}

void EnumScaleStepNames(const std::function<void(const std::string&)>& proc) {
    for (const int step : kScaleSteps) proc(StepName(step));
}

double ScaleStepTextToScale(std::string_view text) {
    for (const int step : kScaleSteps) {
        if (EqualsNoCase(text, StepName(step))) return step / kPercent;
    }
    return 1.0;
}

bool ScaleToStepText(double scale, std::string& text) {
    const int percent = RoundOutward(scale * kPercent);
    if (std::find(std::begin(kScaleSteps), std::end(kScaleSteps), percent) == std::end(kScaleSteps)) return false;
    text = StepName(percent);
    return true;
}

TComponent* GetNestedComponent(std::string_view name, TComponent* root) {
    TComponent* found = nullptr;
    FindNestedComponent(name, root, found);
    return found;
}

bool FindNestedComponent(std::string_view name, TComponent* root, TComponent*& component) {
    component = nullptr;
    if (name.empty() || root == nullptr) return false;
    component = root->FindNestedComponent(name);
    return component != nullptr;
}

bool FindComponentDeep(std::string_view name, TComponent* root, TComponent*& component) {
    return FindNestedComponent(name, root, component);
}

bool NestedComponentExists(std::string_view name, TComponent* root) {
    return root != nullptr && root->HasNestedComponent(name);
}

bool FindNestedComponentName(const TComponent& component, TComponent* root, std::string& name) {
    if (root == nullptr) return false;
    const bool found = VisitTree(*root, [&](TComponent& each) { return &each == &component; });
    if (found) name = component.Name();
    return found;
}

std::string GetNestedComponentName(const TComponent& component, TComponent* root) {
    std::string name;
    FindNestedComponentName(component, root, name);
    return name;
}

void EnumComponentNames(TComponent& root, const ClassInfo& componentClass,
                        const std::function<void(const std::string&)>& proc) {
    VisitTree(root, [&](TComponent& each) {
        if (each.Class().InheritsFrom(componentClass)) proc(each.Name());
        return false;
    });
}

void CollectComponents(TComponent& root, const ClassInfo& componentClass, std::vector<TComponent*>& list) {
    VisitTree(root, [&](TComponent& each) {
        if (each.Class().InheritsFrom(componentClass)) list.push_back(&each);
        return false;
    });
}

std::string MakeUniqueComponentName(TComponent& root, std::string_view prefix) {
    for (int number = 1;; ++number) {
        std::string name = Format("%s%d", prefix, number);
        if (!root.HasNestedComponent(name)) return name;
    }
}

int CompareComponentNames(const TComponent& a, const TComponent& b) {
    return CompareText(a.Name(), b.Name());
}

bool IsValidIdentText(std::string_view text) {
    const std::string trimmed{Trim(text)};
    if (trimmed.empty() || !IsLatinLetter(trimmed.front())) return false;
    return std::all_of(trimmed.begin(), trimmed.end(),
                       [](char c) { return IsLatinLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

TRect CornerMarkRect(const TRect& rect, int corner) {
    constexpr TSize kMark{kCornerMarkSize, kCornerMarkSize};
    switch (corner) {
        case 0: return TRect::At(rect.TopLeft(), kMark);
        case 1: return TRect::At({rect.right - kCornerMarkSize, rect.top}, kMark);
        case 2: return TRect::At({rect.left, rect.bottom - kCornerMarkSize}, kMark);
        case 3: return TRect::At({rect.right - kCornerMarkSize, rect.bottom - kCornerMarkSize}, kMark);
        default: return rect;
    }
}

void DrawCornerMarks(TCanvas& canvas, const TRect& rect, int corners) {
    static constexpr int kCornerBits[] = {kCornerTopLeft, kCornerTopRight, kCornerBottomLeft, kCornerBottomRight};
    const TCanvas::InkScope ink{canvas};
    canvas.pen = TPen{.color = clBlack};
    canvas.brush = TBrush{.color = clSilver};
    for (int corner = 0; corner < static_cast<int>(std::size(kCornerBits)); ++corner) {
        if ((corners & kCornerBits[corner]) != 0) canvas.Rectangle(CornerMarkRect(rect, corner));
    }
}

void DrawElementCorners(TCanvas& canvas, const TControl& element, int corners) {
    DrawCornerMarks(canvas, TRect::At({}, element.BoundsRect().Size()), corners);
}

void DrawAllElementCorners(TCanvas& canvas, const TControl& element) {
    DrawElementCorners(canvas, element, kAllCorners);
}

void InvalidateElementCorners(TControl& element) {
    TWinControl* const parent = element.Parent();
    if (parent == nullptr) return;
    for (int corner = 0; corner < 4; ++corner) parent->InvalidateRect(CornerMarkRect(element.BoundsRect(), corner));
}

int CornersNearWindow(const TRect& window, const TRect& element) {
    const auto near = [](int a, int b) { return std::abs(a - b) <= kCornerMarkSize; };
    const bool top = near(element.top, window.top);
    const bool bottom = near(element.bottom, window.bottom);
    const bool left = near(element.left, window.left);
    const bool right = near(element.right, window.right);
    int corners = 0;
    if (top && left) corners |= kCornerTopLeft;
    if (top && right) corners |= kCornerTopRight;
    if (bottom && left) corners |= kCornerBottomLeft;
    if (bottom && right) corners |= kCornerBottomRight;
    return corners;
}

namespace {

void ToggleCornerMarks(TControl& control, const TRect& rect, int corners) {
    static constexpr int kCornerBits[] = {kCornerTopLeft, kCornerTopRight, kCornerBottomLeft, kCornerBottomRight};
    for (int corner = 0; corner < static_cast<int>(std::size(kCornerBits)); ++corner) {
        if ((corners & kCornerBits[corner]) == 0) continue;
        control.ToggleOverlay(TOverlayShape::Box(TOverlayShape::Kind::Rectangle, CornerMarkRect(rect, corner),
                                                 TPen{.color = clBlack}, TBrush{.color = clSilver}));
    }
}

}  // namespace

void DrawDesignCorners(TControl& control) {
    ToggleCornerMarks(control, TRect::At({}, control.BoundsRect().Size()), kAllCorners);
}

void DrawCornersOnWindow(TWinControl& window, const TControl& element) {
    const TRect windowRect = TRect::At(window.ClientToScreen({}), window.ClientRect().Size());
    const TRect elementRect = TRect::At(element.ClientToScreen({}), element.BoundsRect().Size());
    const int corners = CornersNearWindow(windowRect, elementRect);
    if (corners != 0) ToggleCornerMarks(window, elementRect.Moved(-windowRect.left, -windowRect.top), corners);
}

TMoveMode ShiftStateToMoveMode(TShiftState shift) {
    const bool withShift = shift.Has(TShift::ssShift);
    const bool withCtrl = shift.Has(TShift::ssCtrl);
    if (withShift) return withCtrl ? TMoveMode::SizeByPixel : TMoveMode::SizeByGrid;
    return withCtrl ? TMoveMode::ByPixel : TMoveMode::ByGrid;
}

bool ConfirmDeclined(const std::string& text) {
    const TModalResult answer = ShowMessageBox({.text = text,
                                                .icon = TMessageIcon::Question,
                                                .buttons = {TModalResult::mrYes, TModalResult::mrNo},
                                                .defaultButton = TModalResult::mrNo});
    return answer != TModalResult::mrYes;
}

void ShowInfoMessage(const std::string& text) {
    ShowMessageBox({.text = text, .icon = TMessageIcon::Information});
}

TFileDialog CreateOpenDialog(std::string_view filter) {
    return TFileDialog{.kind = TFileDialog::Kind::Open, .filter = std::string{filter}};
}

TFileDialog CreateSaveDialog(std::string_view filter, std::string_view defaultExt,
                             const std::filesystem::path& fileName) {
    return TFileDialog{.kind = TFileDialog::Kind::Save,
                       .filter = std::string{filter},
                       .defaultExt = std::string{defaultExt},
                       .fileName = fileName};
}

bool ClipLineToRect(const TRect& rect, TPoint p1, TPoint p2) {
    double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    int code1 = OutcodeOf(rect, x1, y1);
    int code2 = OutcodeOf(rect, x2, y2);
    // Each step puts one end on an edge, so four steps an end are the most there can be.
    constexpr int kMostSteps = 8;
    for (int step = 0; step < kMostSteps && (code1 | code2) != 0; ++step) {
        if ((code1 & code2) != 0) return false;
        const bool first = code1 != 0;
        const int code = first ? code1 : code2;
        double x = 0;
        double y = 0;
        if ((code & kLeftOf) != 0 || (code & kRightOf) != 0) {
            x = (code & kLeftOf) != 0 ? rect.left : rect.right;
            y = RoundOutward(y1 + (y2 - y1) * (x - x1) / (x2 - x1));
        } else {
            y = (code & kAbove) != 0 ? rect.top : rect.bottom;
            x = RoundOutward(x1 + (x2 - x1) * (y - y1) / (y2 - y1));
        }
        if (first) {
            x1 = x, y1 = y, code1 = OutcodeOf(rect, x1, y1);
        } else {
            x2 = x, y2 = y, code2 = OutcodeOf(rect, x2, y2);
        }
    }
    return (code1 | code2) == 0;
}

double PointToLineDistance(int x1, int y1, int x2, int y2, int px, int py) {
    if (x1 == x2 && y1 == y2) return IntPointDistance(x1, y1, px, py);
    if (x1 == x2) return std::abs(px - x1);
    if (y1 == y2) return std::abs(py - y1);
    const double cross = static_cast<double>(x2) * y1 - static_cast<double>(x1) * y2;
    const double distance = (static_cast<double>(px) * (y2 - y1) + static_cast<double>(py) * (x1 - x2) + cross) /
                            FloatPointDistance(x1, y1, x2, y2);
    return cross > 0 ? -distance : distance;
}

double IntPointDistance(int x1, int y1, int x2, int y2) {
    return FloatPointDistance(x1, y1, x2, y2);
}

double FloatPointDistance(double x1, double y1, double x2, double y2) {
    if (x1 == x2) return std::fabs(y2 - y1);
    if (y1 == y2) return std::fabs(x2 - x1);
    return std::hypot(x2 - x1, y2 - y1);
}

bool PointNearLine(int x1, int y1, int x2, int y2, double tolerance, int px, int py) {
    return std::fabs(PointToLineDistance(x1, y1, x2, y2, px, py)) < tolerance;
}

bool PointNearSegment(int x1, int y1, int x2, int y2, double tolerance, TPoint point) {
    if (!PointNearLine(x1, y1, x2, y2, tolerance, point.x, point.y)) return false;
    const int margin = static_cast<int>(std::nearbyint(tolerance));
    const TRect box = TRect{x1, y1, x2, y2}.Normalized().Inflated(margin);
    return point.x >= box.left && point.x <= box.right && point.y >= box.top && point.y <= box.bottom;
}

bool PointOnSegment(int x1, int y1, int x2, int y2, TPoint point) {
    constexpr double kOnSegment = 2;
    return PointNearSegment(x1, y1, x2, y2, kOnSegment, point);
}

bool FindClosedSegmentAt(std::span<const TPoint> points, TPoint point, int& first, int& second) {
    first = second = -1;
    const int count = static_cast<int>(points.size());
    if (count < 3) return false;
    // The closing edge first, then the others in node order.
    for (int i = -1; i + 1 < count; ++i) {
        const int a = i < 0 ? count - 1 : i;
        const int b = i < 0 ? 0 : i + 1;
        if (!PointOnSegment(points[a].x, points[a].y, points[b].x, points[b].y, point)) continue;
        first = a;
        second = b;
        return true;
    }
    return false;
}

}  // namespace velmora
