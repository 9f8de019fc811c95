// The sources and sinks of a diagram's networks: a variable (written through its input, read through its output),
// a literal constant and a declared constant. They store the name, class and mark of what they refer to and are
// bound again after loading. A reference that is not found stays as it was read, unbound and white, so that it is
// saved unchanged and the compiler names it.
#pragma once

#include <string>

#include "desktop/iec/fbd/fbd_element.h"
#include "desktop/iec/model/values/typed_value.h"

namespace velmora {

class TIecDataElement : public TIecPinnedElement {
    VELMORA_CLASS(TIecDataElement, TIecPinnedElement)

    static constexpr int kDefaultAngleOffset = 5;

    TIecDataElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::DataBase; }
    // A declaration dropped on the element binds it, as one undo step. The diagram passes on the drops that land on
    // the element.
    bool DragOver(TObject& dragged, TPoint position) override;
    void DragDrop(TObject& dragged, TPoint position) override;
    IecTypeNo TypeNo() const { return typeNo_; }
    virtual void SetTypeNo(IecTypeNo typeNo);
    TTypeClass TypeClass() const { return typeClass_; }
    TCalcBase IntCalcBase() const { return intCalcBase_; }
    void SetIntCalcBase(TCalcBase base);
    const std::string& FloatFormat() const { return floatFormat_; }
    void SetFloatFormat(std::string_view format);
    int AngleOffset() const { return angleOffset_; }
    void SetAngleOffset(int offset);
    // Not found after loading: kept as read, and filled white.
    bool Unresolved() const { return unresolved_; }

    virtual void UpdateText() {}
    void ResetContent() override;
    // Never below the least size of the class.
    void SetOrigRect(const TRect& rect) override;
    // The outline of a body rectangle in the element's pixels, with slants of that width.
    // A variable's body starts after its input stub; a constant's at the left edge.
    virtual std::vector<TPoint> BuildOutline(const TRect& /*body*/, int /*angle*/) const { return {}; }
    TPath GetBodyRegion() override;

protected:
    virtual TSize LeastSize() const { return {}; }
    virtual bool ShowsTypeName() const { return false; }
    std::unique_ptr<TIecElementFace> NewFace() override;
    void DrawBody(TCanvas& canvas) override;
    void DrawCaption(TCanvas& canvas) override;
    int ScaledAngle() const { return OrigSize().ScaleValue(angleOffset_); }
    void StoreType(IecTypeNo typeNo, TTypeClass typeClass) {
        typeNo_ = typeNo;
        typeClass_ = typeClass;
    }

    IecTypeNo typeNo_ = kLrealType;
    TTypeClass typeClass_ = tcBasic;
    TCalcBase intCalcBase_ = cbDec;
    std::string floatFormat_;
    int angleOffset_ = kDefaultAngleOffset;
    bool unresolved_ = false;
};

class TIecVarElement : public TIecDataElement {
    VELMORA_CLASS(TIecVarElement, TIecDataElement)

    TIecVarElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::Var; }
    int GetInputCount() const override { return 1; }
    int GetOutputCount() const override { return 1; }
    std::optional<int> PinToDock(int pin, FbdPinSide side) const override;
    TPoint GetDockPoint(int dockIndex) override;

    const std::string& VarName() const { return varName_; }
    void SetVarName(std::string_view name);
    TVarClass VarClass() const { return varClass_; }
    void SetVarClass(TVarClass varClass);
    const std::string& VarMark() const { return varMark_; }
    void SetVarMark(std::string_view mark);
    void SetTypeNo(IecTypeNo /*typeNo*/) override {}

    // Throws for a declaration of no known class; a block instance or an embedded variable changes nothing.
    void BindVar(const TCustomVar& variable);
    void Resolve();
    void Refresh();
    bool RefersTo(std::string_view name, TVarClass varClass) const;
    void UpdateText() override;
    void ResetContent() override;
    std::string GetHintTitle() override;
    void GetHintLines(TStringList& lines) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;
    // Six points: the pointed sides of a place that is written and read.
    std::vector<TPoint> BuildOutline(const TRect& body, int angle) const override;

protected:
    static constexpr TSize kLeastSize{51, 21};
    TSize LeastSize() const override { return kLeastSize; }
    bool ShowsTypeName() const override { return !varName_.empty(); }
    void InitAllowedTypeClasses() override;
    void ClearLoadRefs() override;

private:
    std::string varName_;
    TVarClass varClass_ = vcNone;
    std::string varMark_;
    std::string loadName_;
    TVarClass loadClass_ = vcNone;
    std::string loadMark_;
};

class TIecConstElement : public TIecDataElement {
    VELMORA_CLASS(TIecConstElement, TIecDataElement)

    TIecConstElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::Const; }
    int GetOutputCount() const override { return 1; }
    std::optional<int> PinToDock(int pin, FbdPinSide side) const override;
    TPoint GetDockPoint(int dockIndex) override;

    char Prefix() const { return prefix_; }
    void SetPrefix(char prefix);
    const TIecValue& Value() const { return value_; }
    // Empty for a type without values.
    std::string GetValue() const;
    // A text that does not parse throws and leaves the value.
    virtual void SetValue(std::string_view text);
    void SetTypedValue(const TIecValue& value);
    void SetTypeNo(IecTypeNo typeNo) override;
    virtual bool GetUnnamed() const { return true; }
    virtual void SetUnnamed(bool /*unnamed*/) {}
    // What the element shows: the prefix and the value or the name.
    void UpdateText() override;
    void ResetContent() override;
    std::string GetHintTitle() override;
    void GetHintLines(TStringList& lines) override;
    // Five points: a value that only flows out.
    std::vector<TPoint> BuildOutline(const TRect& body, int angle) const override;

protected:
    static constexpr TSize kLeastSize{41, 21};
    TSize LeastSize() const override { return kLeastSize; }
    bool ShowsTypeName() const override { return true; }

    TIecValue value_{};
    char prefix_ = '=';
};

class TIecNamedConstElement : public TIecConstElement {
    VELMORA_CLASS(TIecNamedConstElement, TIecConstElement)

    TIecNamedConstElement() = default;

    FbdElementKind ElementKind() const override { return FbdElementKind::NamedConst; }
    const std::string& ConstName() const { return constName_; }
    void SetConstName(std::string_view name);
    TConstClass ConstClass() const { return constClass_; }
    void SetConstClass(TConstClass constClass);
    const std::string& ConstMark() const { return constMark_; }
    void SetConstMark(std::string_view mark);
    bool GetUnnamed() const override { return constName_.empty(); }
    void SetUnnamed(bool unnamed) override;
    void SetValue(std::string_view text) override;
    void SetTypeNo(IecTypeNo typeNo) override;

    // Throws for a constant of no known class.
    void BindConst(const TCustomConst& constant);
    void Resolve();
    void Refresh();
    bool RefersTo(std::string_view name, TConstClass constClass) const;
    void UpdateText() override;
    void ResetContent() override;
    std::string GetHintTitle() override;
    void GetHintLines(TStringList& lines) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;

protected:
    void ClearLoadRefs() override;

private:
    void Unbind();

    std::string constName_;
    TConstClass constClass_ = ccNone;
    std::string constMark_;
    std::string loadName_;
    TConstClass loadClass_ = ccNone;
    std::string loadMark_;
};

void AssignVarElementName(TIecVarElement& element, std::string_view name, TVarClass varClass);
void AssignNamedConstElementName(TIecNamedConstElement& element, std::string_view name, TConstClass constClass);

}  // namespace velmora
