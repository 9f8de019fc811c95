// What every element of a function block diagram shares: its kind code, the hint and linked bases, the pinned base
// with its face and pins, and the look-ups of declarations through the diagram that holds the element.
// Geometry is in unscaled units: the element's original rectangle, never font metrics.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/elements/docking.h"
#include "desktop/iec/model/units/diagram.h"
#include "desktop/iec/model/units/program.h"

namespace velmora {

class TFbdContainer;

enum class FbdElementKind : int {
    None = 0,
    Line = 10,
    Cross = 12,
    Text = 13,
    Label = 14,
    DataBase = 15,
    Var = 16,
    Const = 17,
    NamedConst = 18,
    ExecBase = 19,
    TransitionBase = 20,
    Goto = 21,
    Return = 22,
    UnitBase = 23,
    Function = 24,
    Block = 25,
};

// Implemented by every element class of a diagram.
class IFbdElement {
public:
    virtual ~IFbdElement() = default;
    virtual FbdElementKind ElementKind() const = 0;
};

// None for anything that is no diagram element.
FbdElementKind GetElementKind(const TObject* object);

enum class FbdPinSide : std::uint8_t { Input = 1, Output = 2 };

struct FbdPinAt {
    FbdPinSide side = FbdPinSide::Input;
    int pin = 0;  // from 1
};

// A connection point tied to an element pin; the compiler fills one for every docked pin.
struct FbdLinkRec {
    FbdPinKind kind = FbdPinKind::None;
    const TControl* element = nullptr;  // a crossing's own junction names none
    int pin = 0;
    bool operator==(const FbdLinkRec&) const = default;
};

// The data flow of one net: its one source and what it feeds.
struct FbdPinRec {
    FbdLinkRec source;
    std::vector<FbdLinkRec> receivers;
};

// The geometry of a pinned element in unscaled element coordinates.
class TIecElementFace {
public:
    virtual ~TIecElementFace() = default;

    virtual void Calculate() {}
    void Clear();
    void SetInputCount(int count);
    void SetOutputCount(int count);
    // i from 1, not checked.
    TPoint GetInputPoint(int i) const { return inputPoints[i - 1]; }
    TPoint GetOutputPoint(int i) const { return outputPoints[i - 1]; }
    TRect GetInputRect(int i) const { return inputRects[i - 1]; }
    TRect GetOutputRect(int i) const { return outputRects[i - 1]; }

    TRect titleRect;
    int firstPinY = 0;
    TRect textRect;
    TRect bodyRect;
    std::vector<TPoint> inputPoints;
    std::vector<TRect> inputRects;
    std::vector<TPoint> outputPoints;
    std::vector<TRect> outputRects;
    int footerY = 0;
    int footerX = 0;
    TRect markRect;
    TRect indexRect;
    bool busy = false;

protected:
    // What a face whose figures follow from these numbers alone was last calculated from, so that a calculation from
    // the same numbers can stop at once. It goes with the figures when the face is cleared.
    using TFaceInputs = std::array<int, 4>;
    std::optional<TFaceInputs> calculatedFrom;
};

class TIecHintedElement : public TVelCustomDockingText, public IElementHint, public IFbdElement {
    VELMORA_CLASS(TIecHintedElement, TVelCustomDockingText)

    TIecHintedElement() { SetVisible(false); }

    virtual void GetHintLines(TStringList& /*lines*/) {}
    virtual std::string GetHintTitle() { return {}; }

    // IElementHint
    void AddHint(TStringList& lines) override { GetHintLines(lines); }
    FbdElementKind ElementKind() const override { return FbdElementKind::None; }

protected:
    // Hidden while the constructors set it up, so that no change asks for a repaint.
    void Init() override {
        Inherited::Init();
        SetVisible(true);
    }
};

// While one lives, the catalogue is searched once for each name, unit class and kind, and later searches for the same
// are answered with what that one found: for a pass that binds the elements of a load, during which the catalogue does
// not change. An inner one leaves the outer's answers in place.
class TCatalogueSearchScope {
public:
    TCatalogueSearchScope();
    ~TCatalogueSearchScope();
    TCatalogueSearchScope(const TCatalogueSearchScope&) = delete;
    TCatalogueSearchScope& operator=(const TCatalogueSearchScope&) = delete;

private:
    bool outermost_;
};

// The diagram, its program and scope, and the look-ups of declarations seen from the element.
class TIecLinkedElement : public TIecHintedElement {
    VELMORA_CLASS(TIecLinkedElement, TIecHintedElement)

    TIecLinkedElement();

    bool ShowTypeName() const { return showTypeName_; }
    void SetShowTypeName(bool show);
    bool ParentShowTypeName() const { return parentShowTypeName_; }
    // Takes the diagram's value while it follows the diagram.
    void FollowDiagramTypeName();
    EnumSet<TTypeClass> AllowedTypeClasses() const { return allowedTypeClasses_; }

    TFbdContainer* Diagram() const;
    TProgram* DiagramProgram() const;
    // The unit, else the program.
    TCustomUnitContainer* Scope() const;

    TCustomUnitTemplate* FindBlockTemplate(std::string_view name) const;
    TCustomUnitTemplate* FindBlockTemplateByMark(std::string_view mark, TUnitKind kind) const;
    TCustomUnitTemplate* FindBlockTemplateByKind(std::string_view name, TUnitKind kind) const;
    TCustomUnitTemplate* FindFunctionTemplate(std::string_view name) const;
    TCustomUnitTemplate* FindFunctionTemplateByMark(std::string_view mark, TUnitKind kind) const;
    TCustomUnitTemplate* FindFunctionTemplateByKind(std::string_view name, TUnitKind kind) const;
    TCustomConst* FindConstByName(std::string_view name) const;
    TCustomConst* FindConstByNameAndClass(std::string_view name, TConstClass constClass) const;
    TCustomConst* FindConstByMarkAndClass(std::string_view mark, TConstClass constClass) const;
    TCustomVar* FindVarByName(std::string_view name) const;
    // Of the allowed classes, or with these.
    TCustomVar* FindVarByNameIn(std::string_view name, EnumSet<TTypeClass> allowed) const;
    TCustomVar* FindVarByNameAndClass(std::string_view name, TVarClass varClass) const;
    TCustomVar* FindVarByMarkAndClass(std::string_view mark, TVarClass varClass) const;
    TDataType* FindElementType(IecTypeNo typeNo) const;
    std::string GetTypeNoText(IecTypeNo typeNo) const;

protected:
    virtual void InitAllowedTypeClasses() { allowedTypeClasses_ = {}; }
    virtual void ClearLoadRefs() {}
    void Loaded() override;
    void ParentChanged() override;

    EnumSet<TTypeClass> allowedTypeClasses_;

private:
    bool showTypeName_ = true;
    bool parentShowTypeName_ = true;
};

class TIecPinnedElement : public TIecLinkedElement {
    VELMORA_CLASS(TIecPinnedElement, TIecLinkedElement)

    TIecPinnedElement();

    TIecElementFace& Face();
    // Whether the face has been made: an element is drawn from its face, so one without has not been drawn yet.
    bool HasFace() const { return face_ != nullptr; }
    virtual int GetInputCount() const { return 0; }
    virtual int GetOutputCount() const { return 0; }
    void UpdateFace();
    // The dock of a pin, numbered from 1.
    virtual std::optional<int> PinToDock(int pin, FbdPinSide side) const;
    // The order point of execution, unscaled, on the diagram.
    TPoint OrigTopLeft() const { return OrigSize().OrigRect().TopLeft(); }

    // IVelDockTool: one multiple dock for each pin, inputs first.
    void CreateDocks() override;
    // The docks are the ones CreateDocks makes for the pins as they stand, and none is linked yet.
    virtual bool HasFreshDocks();

    // Hits in the element's pixels: the title row, the body and, while selected, the corner marks; the pin stubs
    // count as the extra parts.
    bool ContainsPoint(TPoint point) override;
    bool ContainsPointExtra(TPoint point) override;
    bool IntersectsRect(const TRect& rect) override;
    bool IntersectsRectExtra(const TRect& rect) override;
    // The body in the element's pixels; empty when the face has none.
    virtual TPath GetBodyRegion();
    // The face's rectangles and points in the element's pixels.
    TRect ScaledRect(const TRect& rect) const { return OrigSize().ScaleRect(rect); }
    TPoint ScaledPoint(TPoint point) const { return {OrigSize().ScaleValue(point.x), OrigSize().ScaleValue(point.y)}; }
    // The fill colour darkened by 150 on each of red, green and blue.
    virtual TColor FrameColor() const;

protected:
    void Paint(TCanvas& canvas) override;
    // The scaled border width, 1 below 2.
    int PenWidth() const;
    virtual void SetFramePen(TCanvas& canvas);
    virtual void DrawBody(TCanvas& /*canvas*/) {}
    virtual void DrawInputPins(TCanvas& canvas);
    virtual void DrawOutputPins(TCanvas& canvas);
    virtual void DrawCaption(TCanvas& /*canvas*/) {}
    virtual void DrawTitle(TCanvas& /*canvas*/) {}
    // The docks as ShowDocks asks, then the selection marks.
    void PaintMarks(TCanvas& canvas);
    // The bands of the pin stubs in the element's pixels, 20 units apart.
    std::vector<TRect> PinBands();

    virtual std::unique_ptr<TIecElementFace> NewFace() { return std::make_unique<TIecElementFace>(); }
    void Loaded() override;
    void OrigRectChanged() override;

private:
    std::unique_ptr<TIecElementFace> face_;
};

// The diagram that owns the control, or null.
TFbdContainer* FindFbdContainer(const TControl* control);
// The part after the first ".", or the whole name.
std::string NameAfterDot(std::string_view name);

// Element coordinates, unscaled: the pin's point ± 4, right and bottom exclusive.
std::optional<TRect> GetInputPinRect(TIecPinnedElement& element, int pin);
std::optional<TRect> GetOutputPinRect(TIecPinnedElement& element, int pin);
// The last pin whose rectangle holds the point wins.
std::optional<int> FindInputPinAt(TIecPinnedElement& element, TPoint point);
std::optional<int> FindOutputPinAt(TIecPinnedElement& element, TPoint point);
std::optional<FbdPinAt> FindPinAt(TIecPinnedElement& element, TPoint point);
bool IsPinUnconnected(TIecPinnedElement& element, int pin, FbdPinSide side);

// The link of a connection point that lies on the element at `point`, in diagram coordinates; `self` names a
// crossing that is the element itself.
FbdLinkRec ResolveLinkAt(const TControl* element, TPoint point, bool self);

// Whether the dragged declaration may land on a diagram whose scope is `scope`.
bool CanDropVar(const TCustomVar& variable, const TCustomUnitContainer* scope);
bool CanDropConst(const TCustomConst& constant, const TCustomUnitContainer* scope);
bool CanDropBlock(const TBlock& block, const TCustomUnitContainer* scope);
bool CanDropFunction(const TFunction& function, const TCustomUnitContainer* scope);
bool CanDropTemplate(const TCustomUnitTemplate& unitTemplate, const TCustomUnitContainer* scope);

}  // namespace velmora
