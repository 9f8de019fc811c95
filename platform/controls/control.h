// The root of everything that has a place on a scheme, a diagram or a form. A control lives without a display: parent,
// bounds, layout and hit tests are plain geometry. docs/guides/controls.md shows how to write one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/components/component.h"
#include "platform/components/values/cursor.h"
#include "platform/components/values/font.h"
#include "platform/controls/input.h"
#include "platform/controls/layout.h"

namespace velmora {

class TCanvas;
class TPopupMenu;
class TSurface;
class TWinControl;
struct TOverlayShape;

VELMORA_ENUM(THelpType, htKeyword, htContext);
VELMORA_ENUM(TDragMode, dmManual, dmAutomatic);

enum class TControlOption {
    csAcceptsControls,  // a designer may put controls into it
    csOpaque,           // its Paint covers the whole client area, so nothing erases that first
    csNoDesignVisible,  // Visible hides it in design mode too
    csAlignsAll,        // AlignControls runs at every change of any child, aligned or not
};
using TControlStyle = EnumSet<TControlOption>;

using TMouseHandler = std::function<void(TObject& sender, const TMouseEvent& event)>;

// An event of a control: a handler that is set, tested and called as a std::function is, but kept on the heap once
// one is set, so that the many controls that handle none of their events carry a pointer for each, not a function.
template <class Signature>
class THandlerSlot;

template <class Result, class... Parameters>
class THandlerSlot<Result(Parameters...)> {
public:
    using Function = std::function<Result(Parameters...)>;

    THandlerSlot() = default;
    THandlerSlot(const THandlerSlot&) = delete;
    THandlerSlot& operator=(const THandlerSlot&) = delete;

    THandlerSlot& operator=(std::nullptr_t) {
        function_.reset();
        return *this;
    }
    template <class Handler>
    requires std::is_constructible_v<Function, Handler&&> THandlerSlot& operator=(Handler&& handler) {
        Function function(std::forward<Handler>(handler));
        if (!function) {
            function_.reset();
        } else if (function_ != nullptr) {
            *function_ = std::move(function);
        } else {
            function_ = std::make_unique<Function>(std::move(function));
        }
        return *this;
    }

    explicit operator bool() const { return function_ != nullptr; }
    // Without a handler this throws std::bad_function_call, as an empty function does.
    Result operator()(Parameters... parameters) const {
        if (function_ == nullptr) throw std::bad_function_call();
        return (*function_)(std::forward<Parameters>(parameters)...);
    }
    // A copy of the handler, empty if none is set; the copy lives on if the handler is replaced while it runs.
    Function Get() const { return function_ != nullptr ? *function_ : Function{}; }

private:
    std::unique_ptr<Function> function_;
};

class TControl : public TComponent {
    VELMORA_CLASS(TControl, TComponent)

    TControl();

    THandlerSlot<void(TObject& sender)> OnClick;
    THandlerSlot<void(TObject& sender)> OnDblClick;
    THandlerSlot<void(TObject& sender)> OnResize;
    THandlerSlot<void(TObject& sender, const TMouseEvent& event)> OnMouseDown;
    THandlerSlot<void(TObject& sender, const TMouseEvent& event)> OnMouseMove;
    THandlerSlot<void(TObject& sender, const TMouseEvent& event)> OnMouseUp;
    THandlerSlot<bool(TObject& sender, const TWheelEvent& event)> OnMouseWheel;
    THandlerSlot<bool(TObject& sender, std::optional<TPoint> position)> OnContextPopup;
    THandlerSlot<bool(TObject& sender, TObject& dragged, TPoint position)> OnDragOver;
    THandlerSlot<void(TObject& sender, TObject& dragged, TPoint position)> OnDragDrop;
    THandlerSlot<void(TObject& sender)> OnStartDrag;
    THandlerSlot<void(TObject& sender, bool dropped)> OnEndDrag;

    // The tree. A parent frees its children with itself, whoever owns them.
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The root that a window shows this control in; null while there is none.
    TSurface* Surface() const;
    virtual TWinControl* AsWinControl() { return nullptr; }
    // Cheaper than a dynamic cast, which a parentless control would pay for every repaint it asks while it is made.
    virtual TSurface* AsSurface() { return nullptr; }
    // Whether `control` is this one or lies inside it at any depth.
    bool ContainsControl(const TControl* control) const;
    // Among the siblings of its own kind.
    void BringToFront();
    void SendToBack();
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

    // Bounds, in the parent's client coordinates. Every change goes through SetBounds.
    const TRect& BoundsRect() const { return bounds_; }
    virtual void SetBounds(const TRect& bounds);
    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    void SetLeft(int left) { SetPosition({left, Top()}); }
    void SetTop(int top) { SetPosition({Left(), top}); }
    void SetWidth(int width) { SetSize({width, Height()}); }
    void SetHeight(int height) { SetSize({Width(), height}); }
    void SetPosition(TPoint position);
    void SetSize(TSize size);

    // The part inside borders and scroll bars; its corner is (0, 0).
    TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().right; }
    int ClientHeight() const { return ClientRect().bottom; }
    const TInsets& ClientInsets() const { return insets_; }
    // Between client coordinates and those of another control of the tree, of the root, and of the screen.
    TPoint MapTo(const TControl& other, TPoint point) const { return point + ClientOrigin() - other.ClientOrigin(); }
    TPoint ClientOrigin() const;
    // What the parents leave of the client area, in the root's coordinates.
    TRect VisibleClientArea() const;
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const { return point - ClientToScreen({}); }

    TAlign Align() const { return align_; }
    virtual void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    bool AlignWithMargins() const { return alignWithMargins_; }
    void SetAlignWithMargins(bool withMargins);
    TMargins& Margins() { return margins_; }
    TSizeConstraints& Constraints() { return constraints_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Makes it visible, and asks every parent to bring it into view (ShowControl).
    void Show();
    void Hide() { SetVisible(false); }
    // Whether its parent shows it: visible, or being designed.
    bool IsShown() const { return visible_ || (IsDesigning() && !style_.Has(TControlOption::csNoDesignVisible)); }
    // Whether it and all its parents are shown, on a surface.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    bool EnabledWithParents() const;

    // Setting a colour, a font or ShowHint switches the Parent... flag off; while that is on, the parent's is followed.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool follow);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font) { font_.SetData(font.Data()); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool follow);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool follow);

    // The text of an edit, the caption of anything else.
    const std::string& Text() const { return text_; }
    virtual void SetText(std::string_view text);
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string_view hint) { hint_ = hint; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    TPopupMenu* PopupMenu() const;
    void SetPopupMenu(TPopupMenu* menu);
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode mode) { dragMode_ = mode; }
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor cursor) { dragCursor_ = cursor; }
    TControlStyle ControlStyle() const { return style_; }
    void SetControlOption(TControlOption option, bool on = true) { style_.Set(option, on); }

    // Ask for a repaint at the next turn of the event loop: all with the frame, or a part of the client area.
    virtual void Invalidate();
    void InvalidateRect(const TRect& rect);
    // Paints the control and its children with its top left corner at that point, whether it is shown or not.
    void PaintTo(TCanvas& canvas, TPoint topLeft = {});
    // Draws a shape on the client area, above all children and siblings; the same shape again removes it.
    void ToggleOverlay(const TOverlayShape& shape);

    // A press takes the capture until the last button is released; one taken by hand is held until it is given up.
    bool MouseCapture() const;
    void SetMouseCapture(bool capture);
    bool MouseInside() const;
    // Drags the object until it is dropped (true) or the drag is given up. The object must outlive the call.
    bool BeginDrag(TObject& dragged);

    // False where a click should go to what lies below. Asked only within the bounds, in client coordinates.
    virtual bool AcceptsMouseAt(TPoint /*point*/) { return true; }
    // True where the control, and not the designer, takes the mouse.
    virtual bool DesignHitTest(TPoint /*point*/) { return false; }
    virtual TCursor CursorAt(TPoint /*point*/) { return cursor_; }
    // Asked while ShowHint is on; false leaves the hint to the parent. `cursorRect` starts as the client rectangle.
    virtual bool GetHint(THintInfo& info);

protected:
    void Done() override;

    // The canvas has the client origin and clip, a black pen, a brush of Color and the control's Font.
    // It must not change the tree.
    virtual void Paint(TCanvas& /*canvas*/) {}

    // Stores a value that changes the control's look.
    template <class Value>
    bool SetAndInvalidate(Value& field, const Value& value) {
        if (field == value) return false;
        field = value;
        Invalidate();
        return true;
    }

    // Hooks, each called after a real change. An override calls the inherited one.
    virtual void Resize();
    virtual void ParentChanged() {}
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void TextChanged() { Invalidate(); }
    virtual void ShowHintChanged() {}
    // The parent, or its font, is another one now. Here: takes that font if ParentFont is on.
    virtual void ParentFontChanged();

    // Input. A handler may free its control: the memory stays until the event is over, so ask IsDestroying.
    virtual void MouseDown(const TMouseEvent& event);
    virtual void MouseMove(const TMouseEvent& event);
    virtual void MouseUp(const TMouseEvent& event);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // The capture ended with no release to follow: a menu or a dialog opened, or the control was hidden or disabled.
    virtual void CaptureLost() {}
    // Before the release of a left press that ends inside, and before the second press of a double click.
    virtual void Click() { Fire(OnClick.Get(), *this); }
    virtual void DblClick() { Fire(OnDblClick.Get(), *this); }
    // False passes these two to the parent. A context menu that the keyboard asks for has no position; the mouse
    // asks after the right press, unless that press has opened a menu or a dialog.
    virtual bool MouseWheel(const TWheelEvent& event);
    virtual bool ContextPopup(std::optional<TPoint> position);
    // A character typed with Alt, and an Enter or Escape that the focused control leaves to the form, are offered to
    // every shown, enabled control.
    virtual bool DialogChar(char /*character*/) { return false; }
    virtual bool DialogKey(const TKeyEvent& /*event*/) { return false; }
    virtual bool DragOver(TObject& dragged, TPoint position);
    virtual void DragLeave() {}
    virtual void DragDrop(TObject& dragged, TPoint position);

private:
    friend class TWinControl;
    friend class TSurface;
    friend class MouseRouter;
    friend class KeyRouter;

    void PaintInParent(TCanvas& canvas);
    virtual void PaintTree(TCanvas& canvas);
    void PaintStep(TCanvas& canvas, const std::function<void()>& paint);
    void InvalidateInParent(TRect rect);
    TPoint OffsetInParent() const;
    bool AffectsLayout() const;
    void RequestAlign();
    void WithdrawFromInput();
    void RememberAnchors();
    void FollowParent();
    void ApplyColor(TColor color);
    void ApplyShowHint(bool show);
    void FontEdited();
    void NotifyChildren(void (*notice)(TControl&));

    TWinControl* parent_ = nullptr;
    TRect bounds_;
    TInsets insets_;
    TControlStyle style_;
    bool visible_ = true;
    bool enabled_ = true;
    bool inFrame_ = false;  // a scroll bar of its parent
    bool parentColor_ = true;
    bool parentFont_ = true;
    bool parentShowHint_ = true;
    bool showHint_ = false;
    bool takingParentFont_ = false;
    bool alignWithMargins_ = false;
    bool paintFailed_ = false;
    TAlign align_ = TAlign::alNone;
    TDragMode dragMode_ = TDragMode::dmManual;
    THelpType helpType_ = THelpType::htContext;
    TCursor cursor_ = TCursor::crDefault;
    TCursor dragCursor_ = TCursor::crDrag;
    TColor color_ = clWindow;
    TFont font_;
    TAnchors anchors_ = kDefaultAnchors;
    TAnchorRule anchorRule_;
    TMargins margins_;
    TSizeConstraints constraints_;
    std::string text_;
    std::string hint_;
    std::string helpKeyword_;
    int helpContext_ = 0;
    Ref<TComponent> popupMenu_;
};

// A control without focus or children. It lies below all its windowed siblings and erases no background.
class TGraphicControl : public TControl {
    VELMORA_CLASS(TGraphicControl, TControl)
};

}  // namespace velmora
