// What the designers, their editors and the elements share: the rounding of scaled coordinates, the colour names,
// zoom steps, searches in a component tree, the corner marks of selected elements and the geometry of hit tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/format.h"
#include "platform/components/class_info.h"
#include "platform/components/component.h"
#include "platform/components/values/color.h"
#include "platform/controls/geometry.h"
#include "platform/controls/input.h"
#include "platform/controls/services/desktop_services.h"

namespace velmora {

class TCanvas;
class TControl;
class TWinControl;
class TStringList;

// Every scaled coordinate and font height: the integer part, plus the sign when the fraction is more than 5e-8.
// So 2.1 gives 3 and -2.1 gives -3, while the noise of a product such as 2.00000004 is dropped.
int RoundOutward(double value);

// Colours by their Russian names.
inline constexpr int kStandardColorCount = 20;
inline constexpr int kOtherColorIndex = 20;
inline constexpr int kStatusColorIndex = 21;

bool ColorToIdentEx(TColor color, std::string& name);
bool IdentToColorEx(std::string_view name, TColor& color);
// A name, else a number ("$" for hexadecimal); throws EConvertError for neither.
TColor StringToColorEx(std::string_view text);
// The name, else "$" and eight hexadecimal digits.
std::string ColorToStringEx(TColor color);
void EnumStandardColorNames(const std::function<void(const std::string&)>& proc);
void GetStandardColorNames(TStringList& strings);
// The standard names, then "Другой...".
void EnumColorNamesWithOther(const std::function<void(const std::string&)>& proc);
void GetColorNamesWithOther(TStringList& strings);
// 0 to 19, or -1.
int IndexOfStandardColor(TColor color);
// The standard index of the colour of that name, else the index of "Другой...".
int ColorNameToListIndex(std::string_view name);
// "Другой..." and "Цвет статуса" by their list indexes; empty for others.
std::string GetSpecialColorText(int index);
bool IsOtherColorText(std::string_view text);
bool IsStatusColorText(std::string_view text);
bool IsSpecialColorText(std::string_view text);
// The colour dialog, with its custom colours kept in a file when one is named (also when it is cancelled).
bool ExecuteColorDialog(TColor& color, bool fullOpen, const std::string& customColorsFile = {});
// The brush style's name, "?" for a value that is none.
std::string GradientKindToText(int value);

// Points and rectangles.
constexpr TPoint MakeOffsetPoint(int x, int y, int dx, int dy) {
    return {x + dx, y + dy};
}
constexpr void OffsetFloatPoint(TPointF& point, float dx, float dy) {
    point = {point.x + dx, point.y + dy};
}
constexpr TRect RectWithWidth(TRect rect, int width) {
    rect.right = rect.left + width;
    return rect;
}
constexpr TRect RectWithHeight(TRect rect, int height) {
    rect.bottom = rect.top + height;
    return rect;
}
constexpr void SetRectWidth(TRect& rect, int width) {
    rect.right = rect.left + width;
}
constexpr void SetRectHeight(TRect& rect, int height) {
    rect.bottom = rect.top + height;
}
constexpr int RectCenterX(const TRect& rect) {
    return rect.left + rect.Width() / 2;
}
constexpr int RectCenterY(const TRect& rect) {
    return rect.top + rect.Height() / 2;
}
// A copy moved so that its centre, by halves that truncate, is at (x, y).
constexpr TRect CenteredRect(const TRect& rect, int x, int y) {
    return rect.Moved(x - RectCenterX(rect), y - RectCenterY(rect));
}
constexpr void CenterRect(TRect& rect, int x, int y) {
    rect = CenteredRect(rect, x, y);
}
constexpr void CenterRectAt(TRect& rect, TPoint point) {
    CenterRect(rect, point.x, point.y);
}
constexpr float FloatRectWidth(const TRectF& rect) {
    return rect.right - rect.left;
}
constexpr float FloatRectHeight(const TRectF& rect) {
    return rect.bottom - rect.top;
}
// Same size, another place.
constexpr bool IsMovedOnly(const TRect& a, const TRect& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && (a.left != b.left || a.top != b.top);
}

// Where the interval [B1, B2] lies against [A1, A2]: 0 wholly before, 1 from before into, 2 across, 3 inside,
// 4 from inside beyond, 5 wholly after.
int CompareIntervals(double a1, double a2, double b1, double b2);
// The line trend's classification of a span against two limits: row × 3 + column.
int ClassifySpan(double a, double b, double c, double d, double e, double f, bool reversed);
// Whole seconds since 1899-12-30.
std::int64_t DateTimeToSeconds(double dateTime);

// Zoom.
inline constexpr double kMinScale = 0.1;
inline constexpr double kMaxScale = 4.0;
double ClampScale(double scale);
// Each is true when the step differs from the current scale.
bool GetNextScaleStep(double& next, double current);
bool GetPrevScaleStep(double& previous, double current);
void EnumScaleStepNames(const std::function<void(const std::string&)>& proc);
// 1.0 for a text that names no step.
double ScaleStepTextToScale(std::string_view text);
bool ScaleToStepText(double scale, std::string& text);

// The component tree, depth first with the root first. Names compare without letter case.
TComponent* GetNestedComponent(std::string_view name, TComponent* root);
bool FindComponentDeep(std::string_view name, TComponent* root, TComponent*& component);
bool FindNestedComponent(std::string_view name, TComponent* root, TComponent*& component);
bool NestedComponentExists(std::string_view name, TComponent* root);
bool FindNestedComponentName(const TComponent& component, TComponent* root, std::string& name);
std::string GetNestedComponentName(const TComponent& component, TComponent* root);
// Of that class or a descendant, the root included.
void EnumComponentNames(TComponent& root, const ClassInfo& componentClass,
                        const std::function<void(const std::string&)>& proc);
void CollectComponents(TComponent& root, const ClassInfo& componentClass, std::vector<TComponent*>& list);
// The prefix and the first number from 1 on that no component under the root has in its name.
std::string MakeUniqueComponentName(TComponent& root, std::string_view prefix);
int CompareComponentNames(const TComponent& a, const TComponent& b);
// A Latin letter, then Latin letters, digits and "_".
bool IsValidIdentText(std::string_view text);

// The corner marks of a selected element: 7 × 7 squares, framed black and filled silver.
inline constexpr int kCornerMarkSize = 7;
enum TCornerBit : std::uint8_t {
    kCornerTopLeft = 1,
    kCornerTopRight = 2,
    kCornerBottomLeft = 4,
    kCornerBottomRight = 8,
    kAllCorners = 15
};
// Corner 0 top left, 1 top right, 2 bottom left, 3 bottom right; the rectangle itself for any other.
TRect CornerMarkRect(const TRect& rect, int corner);
// The squares of the corners set in the mask, at the corners of `rect`.
void DrawCornerMarks(TCanvas& canvas, const TRect& rect, int corners);
// Inside the element's own paint.
void DrawElementCorners(TCanvas& canvas, const TControl& element, int corners);
void DrawAllElementCorners(TCanvas& canvas, const TControl& element);
// Repaints the four squares in the parent, as they vanish when an element is deselected.
void InvalidateElementCorners(TControl& element);
// The corners of the element that lie within 7 pixels of those of the window, both in screen coordinates; the
// designer draws their marks above a windowed element that has painted over them.
int CornersNearWindow(const TRect& window, const TRect& element);
// Marks drawn outside a paint lie on the surface's overlay: calling again with the same arguments takes them away.
void DrawDesignCorners(TControl& control);
void DrawCornersOnWindow(TWinControl& window, const TControl& element);

// What the arrow keys do in the designer with these modifiers.
enum class TMoveMode { ByGrid = 2, ByPixel = 3, SizeByGrid = 4, SizeByPixel = 5 };
TMoveMode ShiftStateToMoveMode(TShiftState shift);

// A Yes/No question whose default is No; true when the answer is No.
bool ConfirmDeclined(const std::string& text);
void ShowInfoMessage(const std::string& text);
template <class... Args>
void ShowInfoMessageFmt(std::string_view pattern, const Args&... args) {
    ShowInfoMessage(Format(pattern, args...));
}
// The file dialogs of the editors; Dialogs().ChooseFile runs them. Saving asks before it overwrites.
TFileDialog CreateOpenDialog(std::string_view filter);
TFileDialog CreateSaveDialog(std::string_view filter, std::string_view defaultExt,
                             const std::filesystem::path& fileName);

// Hit tests.
// Whether any part of the segment lies in the rectangle, edges included.
bool ClipLineToRect(const TRect& rect, TPoint p1, TPoint p2);
// Signed; callers use its magnitude.
double PointToLineDistance(int x1, int y1, int x2, int y2, int px, int py);
double IntPointDistance(int x1, int y1, int x2, int y2);
double FloatPointDistance(double x1, double y1, double x2, double y2);
bool PointNearLine(int x1, int y1, int x2, int y2, double tolerance, int px, int py);
bool PointNearSegment(int x1, int y1, int x2, int y2, double tolerance, TPoint point);
bool PointOnSegment(int x1, int y1, int x2, int y2, TPoint point);
// The edge of a closed polygon that the point lies on, tried in the order (last, first), (first, second), ...: the
// indexes of its two nodes. Fewer than three nodes have none.
bool FindClosedSegmentAt(std::span<const TPoint> points, TPoint point, int& first, int& second);

}  // namespace velmora
