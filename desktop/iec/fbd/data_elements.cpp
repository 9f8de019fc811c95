#include "desktop/iec/fbd/data_elements.h"

#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/language/type_numbers.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_bodies.h"
#include "desktop/iec/model/values/literals.h"
#include "desktop/iec/model/values/value_text.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"

namespace velmora {

namespace {

// The body of a data element with the stub of its input, when it has one, on the left and that of its output on the
// right, both at half the height.
class TDataElementFace : public TIecElementFace {
public:
    TDataElementFace(TIecDataElement& element, int left) : element_{element}, left_{left} {}

    void Calculate() override {
        const TRect& rect = element_.OrigSize().OrigRect();
        const int width = rect.Width();
        const int height = rect.Height();
        const TFaceInputs inputs{width, height, element_.GetInputCount(), element_.GetOutputCount()};
        if (calculatedFrom == inputs) return;
        calculatedFrom = inputs;
        bodyRect = {left_, 0, width - kStub, height - 1};
        textRect = {bodyRect.left + kStub, bodyRect.top, bodyRect.right - kStub, bodyRect.bottom};
        SetInputCount(element_.GetInputCount());
        SetOutputCount(element_.GetOutputCount());
        if (!inputPoints.empty()) inputPoints[0] = {0, height / 2};
        if (!outputPoints.empty()) outputPoints[0] = {width - 1, height / 2};
    }

private:
    static constexpr int kStub = 10;
    TIecDataElement& element_;
    int left_;
};

}  // namespace
namespace {

constexpr TSize kVarSize{101, 21};
constexpr TSize kConstSize{91, 21};
// The format version whose conversion maps a constant's type number and clears its value.
constexpr int kTypeRenumberingVersion = 40001;

TColor VarClassColor(TVarClass varClass) {
    const TFbdColors& colors = FbdColors();
    switch (varClass) {
        case vcEmbedded: return colors.embeddedVar;
        case vcGlobal: return colors.globalVar;
        case vcLocal: return colors.localVar;
        case vcIn: return colors.inVar;
        case vcOut: return colors.outVar;
        default: return colors.unknownVar;
    }
}

TColor ConstClassColor(TConstClass constClass) {
    const TFbdColors& colors = FbdColors();
    switch (constClass) {
        case ccEmbedded: return colors.embeddedVar;
        case ccGlobal: return colors.globalVar;
        case ccLocal: return colors.localVar;
        default: return colors.unknownVar;
    }
}

std::string TrimmedName(std::string_view name) {
    return std::string{Trim(name)};
}

}  // namespace

// TIecDataElement

VELMORA_DESCRIBE(TIecDataElement) {
    for (const std::string_view name : {"BorderWidth", "WordWrap", "ParentColor"}) c.Redeclare(name).Stored(false);
    c.Property("AngleOffset", &TIecDataElement::AngleOffset, &TIecDataElement::SetAngleOffset)
        .Default(kDefaultAngleOffset);
    c.Redeclare("BorderType").Default(TBorderType::btFlat);
    c.Redeclare("FillStyle").Default(TBrushStyle::bsSolid);
    c.Redeclare("TextAlignment").Default(TAlignment::taCenter);
}

TIecDataElement::TIecDataElement() {
    SetBorderType(TBorderType::btFlat);
    SetBorderStyle(TPenStyle::psSolid);
    SetBorderColor(clBlack);
    SetBorderWidth(1);
    SetFillStyle(TBrushStyle::bsSolid);
    SetFillColor(clWhite);
    SetParentColor(false);
    SetTextAlignment(TAlignment::taCenter);
    SetTextLayout(TTextLayout::tlCenter);
    SetWordWrap(false);
    SetDefaultRect(TRect::At({}, kVarSize), true);
}

void TIecDataElement::SetTypeNo(IecTypeNo typeNo) {
    if (typeNo == typeNo_) return;
    typeNo_ = typeNo;
    Invalidate();
}

void TIecDataElement::SetIntCalcBase(TCalcBase base) {
    if (base == intCalcBase_) return;
    intCalcBase_ = base;
    UpdateText();
}

void TIecDataElement::SetFloatFormat(std::string_view format) {
    if (format == floatFormat_) return;
    floatFormat_ = format;
    UpdateText();
}

std::unique_ptr<TIecElementFace> TIecDataElement::NewFace() {
    return std::make_unique<TDataElementFace>(*this, GetInputCount() > 0 ? 10 : 0);
}

void TIecDataElement::SetAngleOffset(int offset) {
    if (offset < 0 || offset == angleOffset_) return;
    angleOffset_ = offset;
    UpdateFace();
    Invalidate();
}

void TIecDataElement::SetOrigRect(const TRect& rect) {
    const TSize least = LeastSize();
    Inherited::SetOrigRect(
        TRect::At(rect.TopLeft(), {std::max(rect.Width(), least.width), std::max(rect.Height(), least.height)}));
}

void TIecDataElement::ResetContent() {
    StoreType(kLrealType, tcBasic);
    UpdateText();
}

// TIecVarElement

VELMORA_DESCRIBE(TIecVarElement) {
    c.Property("TypeNo", &TIecVarElement::TypeNo, &TIecVarElement::SetTypeNo).Stored(false);
    c.Property("VarClass", &TIecVarElement::VarClass, &TIecVarElement::SetVarClass).Default(vcNone);
    c.Property("VarName", &TIecVarElement::VarName, &TIecVarElement::SetVarName);
    c.Property("VarMark", &TIecVarElement::VarMark, &TIecVarElement::SetVarMark);
}

TIecVarElement::TIecVarElement() {
    InitAllowedTypeClasses();
    UpdateText();
}

void TIecVarElement::InitAllowedTypeClasses() {
    allowedTypeClasses_ = {tcBasic, tcEnum, tcSubrange, tcString, tcArray, tcStruct};
}

std::optional<int> TIecVarElement::PinToDock(int pin, FbdPinSide side) const {
    if (pin != 1) return std::nullopt;
    return side == FbdPinSide::Input ? 1 : 2;
}

TPoint TIecVarElement::GetDockPoint(int dockIndex) {
    const TRect& rect = OrigSize().OrigRect();
    const int x = dockIndex == 1 ? 0 : rect.Width() - 1;
    return {rect.left + x, rect.top + rect.Height() / 2};
}

void TIecVarElement::SetVarName(std::string_view name) {
    if (IsReading()) {
        GetVarElementRefs().Add(name, this);
        loadName_ = varName_ = name;
        unresolved_ = true;
        return;
    }
    const std::string trimmed = TrimmedName(name);
    if (trimmed == varName_) return;
    if (trimmed.empty()) return ResetContent();
    if (const TCustomVar* const variable = FindVarByName(trimmed)) BindVar(*variable);
}

void TIecVarElement::SetVarClass(TVarClass varClass) {
    if (IsReading()) loadClass_ = varClass_ = varClass;
}

void TIecVarElement::SetVarMark(std::string_view mark) {
    if (IsReading()) loadMark_ = varMark_ = mark;
}

void TIecVarElement::BindVar(const TCustomVar& variable) {
    if (variable.TypeClass() == tcBlock || variable.VarClass() == vcEmbedded) return;
    if (variable.VarClass() < vcGlobal || variable.VarClass() > vcOut) {
        throw Exception{Format("Var of Unknown Class: %s", variable.VarName())};
    }
    if (GetOwnerUnit(variable) == nullptr) return;
    BeginUpdate();
    varClass_ = variable.VarClass();
    StoreType(variable.TypeNo(), variable.TypeClass());
    varName_ = variable.VarName();
    varMark_ = variable.ObjectMark();
    unresolved_ = false;
    SetFillColor(VarClassColor(varClass_));
    UpdateText();
    EndUpdate();
}

void TIecVarElement::Resolve() {
    const TCustomVar* variable = FindVarByNameAndClass(loadName_, loadClass_);
    if (variable == nullptr) variable = FindVarByMarkAndClass(loadMark_, loadClass_);
    if (variable != nullptr && variable->TypeClass() != tcNone && variable->TypeClass() != tcBlock) {
        BindVar(*variable);
    } else {
        unresolved_ = !varName_.empty();
        SetFillColor(clWhite);
    }
    ClearLoadRefs();
}

// By name and class: a global must not turn into a local of the same name.
void TIecVarElement::Refresh() {
    const TCustomVar* const variable = FindVarByNameAndClass(varName_, varClass_);
    if (variable == nullptr) return;
    EnumSet<TTypeClass> allowed = AllowedTypeClasses();
    allowed.Include(tcNone);
    if (allowed.Has(variable->TypeClass())) BindVar(*variable);
}

bool TIecVarElement::RefersTo(std::string_view name, TVarClass varClass) const {
    return varClass_ == varClass && EqualsNoCase(NameAfterDot(varName_), name);
}

void TIecVarElement::ClearLoadRefs() {
    loadName_.clear();
    loadClass_ = vcNone;
    loadMark_.clear();
}

void TIecVarElement::UpdateText() {
    if (varName_.empty()) return SetText("Переменная"_cp);
    if (typeClass_ != tcArray) return SetText(varName_);
    const TDataType* const type = FindElementType(typeNo_);
    static constexpr std::string_view kDims[] = {"[?]", "[X]", "[X, Y]", "[X, Y, Z]"};
    const TArrayDataTypeContainer* const array = type != nullptr ? type->AsArray() : nullptr;
    const int dims = array != nullptr ? array->DimCount() : 0;
    SetText(varName_ + std::string{kDims[dims >= 1 && dims <= 3 ? dims : 0]});
}

void TIecVarElement::ResetContent() {
    Inherited::ResetContent();
    varClass_ = vcNone;
    varMark_.clear();
    varName_.clear();
    unresolved_ = false;
    ClearLoadRefs();
    UpdateText();
    SetFillColor(VarClassColor(vcNone));
}

std::string TIecVarElement::GetHintTitle() {
    return varName_.empty() ? Name() : Format("%s (%s)", varName_, Name());
}

TElementParamKinds TIecVarElement::GetParamKinds() {
    return fbd_command::Bit(fbd_command::kChooseVar) | fbd_command::Bit(fbd_command::kVarDeclaration);
}

TElementParamKinds TIecVarElement::GetParamKinds2() {
    return fbd_command::Bit(fbd_command::kChooseVar);
}

void AssignVarElementName(TIecVarElement& element, std::string_view name, TVarClass varClass) {
    if (const TCustomVar* const variable = element.FindVarByNameAndClass(name, varClass)) element.BindVar(*variable);
}

// TIecConstElement

VELMORA_DESCRIBE(TIecConstElement) {
    c.Property("FloatFormat", &TIecConstElement::FloatFormat, &TIecConstElement::SetFloatFormat);
    c.Property("IntCalcBase", &TIecConstElement::IntCalcBase, &TIecConstElement::SetIntCalcBase).NoDefault();
    c.Property(
         "Prefix", [](const TIecConstElement& e) { return std::string(1, e.Prefix()); },
         [](TIecConstElement& e, const std::string& text) { e.SetPrefix(text.empty() ? '=' : text.front()); })
        .Default(std::string{"="});
    c.Property("TypeNo", &TIecConstElement::TypeNo, &TIecConstElement::SetTypeNo).NoDefault();
    c.Property("Unnamed", &TIecConstElement::GetUnnamed, &TIecConstElement::SetUnnamed).NoDefault();
    c.Property("Value", &TIecConstElement::GetValue, &TIecConstElement::SetValue);
}

TIecConstElement::TIecConstElement() {
    SetDefaultRect(TRect::At({}, kConstSize), true);
    UpdateText();
}

std::optional<int> TIecConstElement::PinToDock(int pin, FbdPinSide side) const {
    if (pin != 1 || side != FbdPinSide::Output) return std::nullopt;
    return 1;
}

TPoint TIecConstElement::GetDockPoint(int /*dockIndex*/) {
    const TRect& rect = OrigSize().OrigRect();
    return {rect.right - 1, rect.top + rect.Height() / 2};
}

void TIecConstElement::SetPrefix(char prefix) {
    if (prefix == prefix_) return;
    prefix_ = prefix;
    UpdateText();
    Invalidate();
}

std::string TIecConstElement::GetValue() const {
    if (!IsValueType(typeNo_)) return {};
    if (IsRealTypeNo(typeNo_)) {
        return floatFormat_.empty() ? TypedValueToStr(typeNo_, value_)
                                    : TypedValueToStrFmt(typeNo_, value_, floatFormat_);
    }
    return TypedValueToStrBase(typeNo_, value_, intCalcBase_);
}

void TIecConstElement::SetValue(std::string_view text) {
    TIecValue parsed = value_;
    const std::string trimmed = TrimmedName(text);
    if (IsIntegerTypeNo(typeNo_) && intCalcBase_ != cbDec) {
        const std::int32_t number = intCalcBase_ == cbBin   ? BinLiteralToInt(trimmed)
                                    : intCalcBase_ == cbHex ? HexLiteralToInt(trimmed)
                                                            : OctLiteralToInt(trimmed);
        if (typeNo_ == kDintType) {
            parsed.Set(number);
        } else {
            parsed.Set(static_cast<std::int16_t>(number));
        }
    } else {
        StrToTypedValue(trimmed, typeNo_, parsed);
    }
    value_ = parsed;
    UpdateText();
}

void TIecConstElement::SetTypedValue(const TIecValue& value) {
    value_ = value;
    UpdateText();
}

void TIecConstElement::SetTypeNo(IecTypeNo typeNo) {
    if (IsReading() && IsConvertingSource()) {
        if (GetConvertingFormatVersion() != kTypeRenumberingVersion) return;
        value_ = {};
        typeNo_ = ConvertOldTypeNo(typeNo);
        return;
    }
    if (typeNo == typeNo_ || !IsSupportedType(typeNo)) return;
    ConvertTypedValue(typeNo_, typeNo, value_);
    typeNo_ = typeNo;
    UpdateText();
}

void TIecConstElement::UpdateText() {
    SetText(std::string(1, prefix_) + GetValue());
}

void TIecConstElement::ResetContent() {
    Inherited::ResetContent();
    value_ = {};
    UpdateText();
}

std::string TIecConstElement::GetHintTitle() {
    return Format("=%s (%s)", GetValue(), Name());
}

void TIecConstElement::GetHintLines(TStringList& lines) {
    lines.Add("Константа: "_cp + GetHintTitle());
    lines.Add("Тип: "_cp + GetTypeNoText(typeNo_));
}

// TIecNamedConstElement

VELMORA_DESCRIBE(TIecNamedConstElement) {
    const auto unnamed = [](const TIecNamedConstElement& e) { return e.ConstName().empty(); };
    const auto named = [](const TIecNamedConstElement& e) { return !e.ConstName().empty(); };
    c.Redeclare("TypeNo").StoredIf(unnamed);
    c.Redeclare("Value").StoredIf(unnamed);
    c.Property("ConstClass", &TIecNamedConstElement::ConstClass, &TIecNamedConstElement::SetConstClass).StoredIf(named);
    c.Property("ConstMark", &TIecNamedConstElement::ConstMark, &TIecNamedConstElement::SetConstMark).StoredIf(named);
    c.Property("ConstName", &TIecNamedConstElement::ConstName, &TIecNamedConstElement::SetConstName).StoredIf(named);
}

void TIecNamedConstElement::SetConstName(std::string_view name) {
    if (IsReading()) {
        GetConstElementRefs().Add(name, this);
        loadName_ = constName_ = name;
        unresolved_ = true;
        return;
    }
    const std::string trimmed = TrimmedName(name);
    if (trimmed == constName_) return;
    if (trimmed.empty()) return Unbind();
    if (const TCustomConst* const constant = FindConstByName(trimmed)) BindConst(*constant);
}

void TIecNamedConstElement::SetConstClass(TConstClass constClass) {
    if (IsReading()) loadClass_ = constClass_ = constClass;
}

void TIecNamedConstElement::SetConstMark(std::string_view mark) {
    if (IsReading()) loadMark_ = constMark_ = mark;
}

void TIecNamedConstElement::SetUnnamed(bool unnamed) {
    if (IsReading() && unnamed) constName_.clear();
}

void TIecNamedConstElement::SetValue(std::string_view text) {
    if (constName_.empty()) Inherited::SetValue(text);
}

void TIecNamedConstElement::SetTypeNo(IecTypeNo typeNo) {
    if (constName_.empty()) Inherited::SetTypeNo(typeNo);
}

void TIecNamedConstElement::BindConst(const TCustomConst& constant) {
    const TConstClass constClass = constant.ConstClass();
    if (constClass != ccEmbedded) {
        if (constClass != ccGlobal && constClass != ccLocal) {
            throw Exception{Format("Const of Unknown Class: %s", constant.ConstName())};
        }
        if (GetOwnerUnit(constant) == nullptr) return;
    }
    BeginUpdate();
    constClass_ = constClass;
    StoreType(constant.TypeNo(), tcBasic);
    value_ = constant.InitValue().GetValue();
    intCalcBase_ = constant.IntCalcBase();
    constName_ = constant.ConstName();
    constMark_ = constant.ObjectMark();
    unresolved_ = false;
    SetFillColor(ConstClassColor(constClass_));
    UpdateText();
    EndUpdate();
}

void TIecNamedConstElement::Resolve() {
    const TCustomConst* constant = FindConstByNameAndClass(loadName_, loadClass_);
    if (constant == nullptr) constant = FindConstByMarkAndClass(loadMark_, loadClass_);
    if (constant != nullptr) {
        BindConst(*constant);
    } else {
        unresolved_ = !constName_.empty();
        SetFillColor(clWhite);
    }
    ClearLoadRefs();
}

// By name and class, as the variable does.
void TIecNamedConstElement::Refresh() {
    if (constName_.empty()) return;
    if (const TCustomConst* const constant = FindConstByNameAndClass(constName_, constClass_)) BindConst(*constant);
}

bool TIecNamedConstElement::RefersTo(std::string_view name, TConstClass constClass) const {
    return constClass_ == constClass && EqualsNoCase(NameAfterDot(constName_), name);
}

void TIecNamedConstElement::ClearLoadRefs() {
    loadName_.clear();
    loadClass_ = ccNone;
    loadMark_.clear();
}

void TIecNamedConstElement::Unbind() {
    constName_.clear();
    constMark_.clear();
    constClass_ = ccNone;
    unresolved_ = false;
    ClearLoadRefs();
    UpdateText();
    SetFillColor(ConstClassColor(ccNone));
}

void TIecNamedConstElement::UpdateText() {
    if (constName_.empty()) return Inherited::UpdateText();
    SetText(std::string(1, prefix_) + constName_);
}

void TIecNamedConstElement::ResetContent() {
    Inherited::ResetContent();
    Unbind();
}

std::string TIecNamedConstElement::GetHintTitle() {
    return constName_.empty() ? Name() : Format("%s (%s)", constName_, Name());
}

TElementParamKinds TIecNamedConstElement::GetParamKinds() {
    return fbd_command::Bit(fbd_command::kConstNameValue) | fbd_command::Bit(fbd_command::kConstDeclaration);
}

TElementParamKinds TIecNamedConstElement::GetParamKinds2() {
    return fbd_command::Bit(fbd_command::kConstNameValue);
}

void AssignNamedConstElementName(TIecNamedConstElement& element, std::string_view name, TConstClass constClass) {
    if (const TCustomConst* const constant = element.FindConstByNameAndClass(name, constClass)) {
        element.BindConst(*constant);
    }
}

}  // namespace velmora
