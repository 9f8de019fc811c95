// The executable elements of a diagram, which run in the order of their numbers: the base with its number and
// breakpoint, the label, and the jump and return, which act only while their input is true when one is wired.
#pragma once

#include <string>

#include "desktop/iec/fbd/fbd_element.h"
#include "platform/controls/graphics/bitmap.h"

namespace velmora {

class TImageList;

class TIecExecElement : public TIecPinnedElement {
    VELMORA_CLASS(TIecExecElement, TIecPinnedElement)

    // The rows of pins and the footer of every executable face.
    static constexpr int kRow = 20;
    static constexpr int kStub = 10;

    TIecExecElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::ExecBase; }
    int ExecIndex() const { return execIndex_; }
    void SetExecIndex(int index);
    bool ShowExecIndex() const { return showExecIndex_; }
    void SetShowExecIndex(bool show);
    bool BreakPoint() const { return breakPoint_; }
    void SetBreakPoint(bool breakPoint);
    void ToggleBreakPoint() { SetBreakPoint(!breakPoint_); }
    bool Current() const { return current_; }
    void SetCurrent(bool current);
    bool NoCode() const { return noCode_; }
    void SetNoCode(bool noCode);

    virtual bool IsCallElement() const { return false; }
    virtual bool IsFunctionCall() const { return false; }
    virtual bool HasInstanceName() const { return false; }
    // The point by which the automatic order places the element, unscaled, on the diagram.
    virtual TPoint GetOrderPoint() { return OrigTopLeft(); }
    // The data type of a pin; false when the pin has none.
    virtual bool GetPinType(int pin, FbdPinSide side, TTypeClass& typeClass, IecTypeNo& typeNo);
    // Whether the pin's dock carries no line.
    bool IsPinFree(int pin, FbdPinSide side);
    virtual bool HasFreePins(int sides);
    // Whether a pin of that side lies at the point (unscaled, in the element) and carries no line; true for an
    // element that has no pins to tell.
    virtual bool IsPinAtPointFree(TPoint /*point*/, FbdPinSide /*side*/) { return true; }
    // Where the instance name is drawn; false for an element without one.
    virtual bool GetInstanceNameRect(TRect& rect) {
        rect = {};
        return false;
    }

    void ResetContent() override {}
    // The colour behind the breakpoint marks.
    virtual TColor GetMarkBackColor() const { return FillColor(); }
    // Draws the diagram's three breakpoint marks side by side on the mark colour. The picture is made at the first
    // breakpoint drawn: a diagram read for a compile never needs one.
    void UpdateMarkBitmap();
    const TBitmap& MarkBitmap() const { return markBitmap_; }

    static constexpr int kMarkSide = 16;

protected:
    // The pin of that side under the point, when its dock carries no line.
    bool PinUnderPointIsFree(TPoint point, FbdPinSide side);
    void Paint(TCanvas& canvas) override;
    // The box of labels, jumps and returns: the fill, the footer with its divider, the frame and the caption.
    void DrawBody(TCanvas& canvas) override;
    // The instance name of a block call; nothing here.
    virtual void DrawInstanceLine(TCanvas& /*canvas*/) {}
    void DrawBreakPoint(TCanvas& canvas);
    void DrawExecIndex(TCanvas& canvas);
    // The footer line and its divider in the frame colour.
    void DrawFooter(TCanvas& canvas, const TRect& body, int penWidth);
    // The frame of the body, wider while the element is the current one.
    int FramePenWidth() const { return PenWidth() + (current_ ? 2 : 0); }

private:
    // Repaints one field of the face, or the whole element while the face has no such field.
    void InvalidateField(const TRect& field);

    int execIndex_ = 0;
    bool showExecIndex_ = true;
    bool breakPoint_ = false;
    bool current_ = false;
    bool noCode_ = false;
    TBitmap markBitmap_;
    // What the mark bitmap was drawn from.
    Ref<TImageList> markImages_;
    TColor markBack_ = clNone;
};

class TIecLabelElement : public TIecExecElement {
    VELMORA_CLASS(TIecLabelElement, TIecExecElement)

    TIecLabelElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::Label; }
    const std::string& LabelName() const { return labelName_; }
    // Jumps to the old name follow the new one.
    void SetLabelName(std::string_view name);
    // The height stays 42, and the width at least that.
    void SetOrigRect(const TRect& rect) override;
    // Only the width is the user's to drag.
    std::uint8_t GetSizeableSides() override { return kSideLeft | kSideRight; }
    std::string GetHintTitle() override;
    void GetHintLines(TStringList& lines) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;

protected:
    std::unique_ptr<TIecElementFace> NewFace() override;

private:
    std::string labelName_;
};

class TIecTransitionElement : public TIecExecElement {
    VELMORA_CLASS(TIecTransitionElement, TIecExecElement)

    static constexpr int kHeight = 42;

    TIecTransitionElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::TransitionBase; }
    int GetInputCount() const override { return 1; }
    std::optional<int> PinToDock(int pin, FbdPinSide side) const override;
    TPoint GetDockPoint(int dockIndex) override;
    TPoint GetOrderPoint() override;
    bool GetPinType(int pin, FbdPinSide side, TTypeClass& typeClass, IecTypeNo& typeNo) override;
    // Only the input counts.
    bool HasFreePins(int sides) override;
    bool IsPinAtPointFree(TPoint point, FbdPinSide side) override { return PinUnderPointIsFree(point, side); }
    // The height stays 42.
    void SetOrigRect(const TRect& rect) override;
    // Only the width is the user's to drag.
    std::uint8_t GetSizeableSides() override { return kSideLeft | kSideRight; }

protected:
    std::unique_ptr<TIecElementFace> NewFace() override;
    // "Условный" when a line is wired to the input.
    std::string ConditionText();
};

class TIecGotoElement : public TIecTransitionElement {
    VELMORA_CLASS(TIecGotoElement, TIecTransitionElement)

    TIecGotoElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::Goto; }
    const std::string& LabelName() const { return labelName_; }
    void SetLabelName(std::string_view name);
    std::string GetHintTitle() override;
    void GetHintLines(TStringList& lines) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;

private:
    std::string labelName_;
};

class TIecReturnElement : public TIecTransitionElement {
    VELMORA_CLASS(TIecReturnElement, TIecTransitionElement)

    TIecReturnElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::Return; }
    std::string GetHintTitle() override;
    void GetHintLines(TStringList& lines) override;
    TElementParamKinds GetParamKinds() override;
};

}  // namespace velmora
