#include "desktop/iec/fbd/unit_elements.h"

#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/fbd_painting.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {
namespace {

constexpr int kGradientDelta = -25;
constexpr int kUnboundFunctionHeight = 61;
constexpr int kUnboundBlockHeight = 81;
// Below the rows of pins: the footer with the mark and the number.
constexpr int kFooterHeight = 42;
constexpr int kMaxPins = 32;
// The breakpoint mark in the footer.
constexpr int kMarkSide = 16;
constexpr int kMarkInset = 2;

std::uint32_t PinBit(int pin) {
    return std::uint32_t{1} << (pin - 1);
}

// The box of a call: the instance row of a block, the unit's name, a row for each pin, and the footer.
// Its figures follow from the size and the pin counts alone: calculated again from the same numbers, it keeps them.
class TUnitElementFace : public TIecElementFace {
public:
    TUnitElementFace(TIecUnitElement& element, bool block) : element_{element}, titleRows_{block ? 1 : 0} {}

    void Calculate() override {
        const TRect& rect = element_.OrigSize().OrigRect();
        const int width = rect.Width();
        const int height = rect.Height();
        const TFaceInputs inputs{width, height, element_.GetInputCount(), element_.GetOutputCount()};
        if (calculatedFrom == inputs) return;
        calculatedFrom = inputs;
        titleRect = titleRows_ != 0 ? TRect{0, 0, width, TIecExecElement::kRow} : TRect{};
        bodyRect = {TIecExecElement::kStub, titleRect.bottom, width - TIecExecElement::kStub, height - 1};
        firstPinY = bodyRect.top + TIecExecElement::kRow;
        textRect = {bodyRect.left, bodyRect.top, bodyRect.right, firstPinY};
        footerY = bodyRect.bottom - TIecExecElement::kRow;
        footerX = bodyRect.left + TIecExecElement::kRow;
        indexRect = {footerX, footerY, bodyRect.right, bodyRect.bottom};
        markRect = TRect::At({bodyRect.left + kMarkInset, footerY + kMarkInset}, {kMarkSide, kMarkSide});
        const int middle = (bodyRect.left + bodyRect.right) / 2;
        SetInputCount(element_.GetInputCount());
        SetOutputCount(element_.GetOutputCount());
        for (std::size_t i = 0; i < inputPoints.size(); ++i) {
            const int row = firstPinY + TIecExecElement::kRow * static_cast<int>(i);
            inputPoints[i] = {0, row + TIecExecElement::kStub};
            inputRects[i] = {bodyRect.left, row, middle, row + TIecExecElement::kRow};
        }
        for (std::size_t j = 0; j < outputPoints.size(); ++j) {
            const int row = firstPinY + TIecExecElement::kRow * static_cast<int>(j);
            outputPoints[j] = {bodyRect.right + TIecExecElement::kStub, row + TIecExecElement::kStub};
            outputRects[j] = {middle, row, bodyRect.right, row + TIecExecElement::kRow};
        }
    }

private:
    TIecUnitElement& element_;
    int titleRows_;
};

}  // namespace

// TIecUnitElement

VELMORA_DESCRIBE(TIecUnitElement) {
    for (const std::string_view name : {"GradientKind", "GradientColor1", "GradientColor2", "OrigFont"}) {
        c.Redeclare(name).Stored(false);
    }
    c.Redeclare("ShowDocks").Default(TShowDocksMode::sdOnlyDocked);
    c.Property("BreakPoint", &TIecUnitElement::BreakPoint, &TIecUnitElement::SetBreakPoint).Stored(false);
    c.Property("CompactView", &TIecUnitElement::CompactView, &TIecUnitElement::SetCompactView).Default(false);
    c.Property(
         "CompactViewSupports", [](const TIecUnitElement& e) { return e.CompactViewSupports(); },
         [](TIecUnitElement&, bool) {})
        .Default(false);
    c.Property("InvertedInputs", &TIecUnitElement::InvertedInputs, &TIecUnitElement::SetInvertedInputs).Default(0U);
    c.Property("InvertedOutputs", &TIecUnitElement::InvertedOutputs, &TIecUnitElement::SetInvertedOutputs).Default(0U);
    c.Property("PersonalTemplate", &TIecUnitElement::PersonalTemplate, &TIecUnitElement::SetPersonalTemplate)
        .Default(false);
    c.Property("ShowArgNames", &TIecUnitElement::ShowArgNames, &TIecUnitElement::SetShowArgNames).Default(true);
    c.Property("Untemplated", &TIecUnitElement::Untemplated, &TIecUnitElement::SetUntemplated).Default(false);
}

TIecUnitElement::TIecUnitElement() {
    SetShowDocks(TShowDocksMode::sdOnlyDocked);
    SetBorderWidth(1);
    SetFillStyle(TBrushStyle::bsSolid);
    SetWordWrap(true);
    SetGradientKind(TGradientKind::gkVert);
    SetGradientColor1(FillColor());
    SetGradientColor2(AdjustColorBrightness(FillColor(), kGradientDelta));
    SetText(GetDefaultCaption());
    TFont font;
    SetUnitFaceFont(font);
    OrigFont().AssignFromFont(&font);
    SetUseParentFont(false);
    SetDefaultRect({0, 0, kUnboundWidth, kUnboundFunctionHeight}, true);
}

void TIecUnitElement::Done() {
    personal_.Reset();
    Inherited::Done();
}

std::string TIecUnitElement::GetDefaultCaption() const {
    return "Единица исполнения"_cp;
}

std::unique_ptr<TIecElementFace> TIecUnitElement::NewFace() {
    return std::make_unique<TUnitElementFace>(*this, IsBlockCall());
}

void TIecUnitElement::SetTemplate(TCustomUnitTemplate* unitTemplate) {
    if (unitTemplate == template_.Get()) return;
    if (personal_ && personal_.Get() != unitTemplate) personal_.Reset();
    template_ = unitTemplate;
    invertedInputs_ = invertedOutputs_ = 0;
    personalRequested_ = false;
    compactView_ = CompactViewSupports() && unitTemplate->Group().compactView;
    if (unitTemplate != nullptr) {
        savedInputCount_ = unitTemplate->Inputs().GetCount();
        showArgNames_ = unitTemplate->ShowVarNames();
    } else {
        savedInputCount_ = 0;
    }
    RefreshFromTemplate();
}

// The element owns a template only when it made the copy: a text's flag is no more than a request.
void TIecUnitElement::SetPersonalTemplate(bool personal) {
    if (IsReading()) personalRequested_ = personal;
}

void TIecUnitElement::RestoreNegations(std::uint32_t inputs, std::uint32_t outputs) {
    invertedInputs_ = inputs;
    invertedOutputs_ = outputs;
    Invalidate();
}

std::string TIecUnitElement::GetFnName() const {
    return template_ ? template_->UnitName() : std::string{};
}

TCustomUnitTemplate* TIecUnitElement::MakePersonal(const TCustomUnitTemplate& shared, int inputs) {
    try {
        Owned<TCustomUnitTemplate> copy = shared.UnitClass() == ucFunction
                                              ? Owned<TCustomUnitTemplate>{NewOwned<TFunctionTemplate>()}
                                              : Owned<TCustomUnitTemplate>{NewOwned<TBlockTemplate>()};
        copy->Assign(shared);
        if (shared.Inputs().GetCount() > 0) {
            copy->SetInputCount(inputs, shared.Inputs().GetItem(shared.Inputs().GetCount() - 1));
        }
        TCustomUnitTemplate* const made = copy.Get();
        SetTemplate(made);
        personal_ = std::move(copy);
        return made;
    } catch (const std::exception&) {
        SetTemplate(nullptr);
        return nullptr;
    }
}

void TIecUnitElement::BindByName(std::string_view name) {
    const std::string trimmed{Trim(name)};
    if (template_ && EqualsNoCase(trimmed, GetFnName())) return;
    TCustomUnitTemplate* const found = trimmed.empty() ? nullptr : FindTemplateByName(trimmed);
    if (found == nullptr) return SetTemplate(nullptr);
    const int count = GetInputCount();
    if (personalRequested_) {
        personalRequested_ = false;
        MakePersonal(*found, savedInputCount_);
        return;
    }
    const bool keepsInputs = template_ && template_->UnitClass() == ucFunction && template_->InputExtend() &&
                             count > template_->InVarMin() && found->UnitClass() == ucFunction &&
                             found->InputExtend() && found->InVarMin() < count && found->InVarMax() >= count;
    if (keepsInputs && count != found->Inputs().GetCount()) {
        MakePersonal(*found, count);
    } else {
        SetTemplate(found);
    }
}

void TIecUnitElement::Rebind() {
    UpdateFace();
    if (template_) {
        const TIecElementFace& face = Face();
        const int rows = std::max({GetInputCount(), GetOutputCount(), 1});
        const int width = (compactView_ ? CompactWidth() : template_->UnitWidth()) + 1;
        const int height = TIecExecElement::kRow * rows + kFooterHeight + (face.titleRect.Empty() ? 0 : kRow);
        const TRect& rect = OrigSize().OrigRect();
        if (rect.Width() != width || rect.Height() != height) SetOrigRect(TRect::At(rect.TopLeft(), {width, height}));
    } else {
        const TRect& rect = OrigSize().OrigRect();
        const int height = IsBlockCall() ? kUnboundBlockHeight : kUnboundFunctionHeight;
        SetOrigRect(TRect::At(rect.TopLeft(), {kUnboundWidth, height}));
    }
    UpdateFace();
    SetText(template_ ? GetFnName() : GetDefaultCaption());
}

// The unit's compact width, or wider where the caption beside the name of the result's type needs it, measured at
// half, whole and double size so that the width does not change with the zoom. At a zoom in between where rounding
// leaves too little room, the title's layout cuts the name short rather than let it run into the caption.
int TIecUnitElement::CompactWidth() {
    const int width = template_->Group().compactWidth;
    const IecTypeNo type = template_->FnDataTypeNo();
    if (type == kNoType || !CanMeasureText()) return width;
    const std::string typeName = GetTypeNoText(type);
    const std::string& caption = template_->Group().groupName;
    int needed = 0;
    for (const double scale : {0.5, 1.0, 2.0}) {
        TFontData font = OrigFont().ScaledData(scale);
        const int captionWidth = FontMetrics(font).TextWidth(caption);
        font.height = RoundOutward(font.height * kTypeNameHeight);
        font.style = {};
        const int typeWidth = FontMetrics(font).TextWidth(typeName);
        // The name's inset, the name, the gap, the caption and the caption's inset, between the two pin stubs.
        const double row = kResultTypeLeft + kResultTypeGap + kTextInsetX + 2 * TIecExecElement::kStub +
                           (typeWidth + captionWidth + 2) / scale;
        needed = std::max(needed, static_cast<int>(std::ceil(row)));
    }
    return std::max(width, needed);
}

// The font and the colours are the unit's: a face changed in its declaration shows on every call at once.
void TIecUnitElement::RefreshFromTemplate() {
    const TColor color = template_ ? template_->Color() : FillColor();
    if (template_) OrigFont().AssignFromFont(&template_->Font());
    SetGradientColor1(color);
    SetGradientColor2(AdjustColorBrightness(color, kGradientDelta));
    Rebind();
    const bool hadDocks = GetDockCount() > 0;
    // While the pins stay the same ones, the lines on them follow them to where the new face puts them, as they do to
    // a compact view's width; a line left where its pin stood would no longer be wired to it.
    if (hadDocks && dockedInputs_ == GetInputCount() && GetDockCount() == GetInputCount() + GetOutputCount()) {
        SetAllDockLinks(false, nullptr);
    }
    CreateDocks();
    if (hadDocks && Parent() != nullptr) SetAllDockLinks(true, nullptr);
    Invalidate();
}

int TIecUnitElement::GetInputCount() const {
    return template_ ? template_->Inputs().GetCount() : 0;
}

int TIecUnitElement::GetOutputCount() const {
    return template_ ? template_->Outputs().GetCount() : 0;
}

std::optional<int> TIecUnitElement::PinToDock(int pin, FbdPinSide side) const {
    const int count = side == FbdPinSide::Input ? GetInputCount() : GetOutputCount();
    if (pin < 1 || pin > count) return std::nullopt;
    return side == FbdPinSide::Input ? pin : GetInputCount() + pin;
}

void TIecUnitElement::CreateDocks() {
    Inherited::CreateDocks();
    dockedInputs_ = GetInputCount();
}

TPoint TIecUnitElement::GetDockPoint(int dockIndex) {
    const int inputs = GetInputCount();
    if (!template_ || dockIndex < 1 || dockIndex > inputs + GetOutputCount()) return {};
    const int title = IsBlockCall() ? kRow : 0;
    const TRect& rect = OrigSize().OrigRect();
    if (dockIndex <= inputs) return rect.TopLeft() + TPoint{0, kRow * dockIndex + kStub + title};
    return rect.TopLeft() + TPoint{rect.Width() - 1, kRow * (dockIndex - inputs) + kStub + title};
}

bool TIecUnitElement::GetPinType(int pin, FbdPinSide side, TTypeClass& typeClass, IecTypeNo& typeNo) {
    const int count = side == FbdPinSide::Input ? GetInputCount() : GetOutputCount();
    if (!template_ || pin < 1 || pin > count) return Inherited::GetPinType(pin, side, typeClass, typeNo);
    const TVarList& pins = side == FbdPinSide::Input ? template_->Inputs() : template_->Outputs();
    typeClass = pins.GetItem(pin - 1).TypeClass();
    typeNo = pins.GetItem(pin - 1).TypeNo();
    return true;
}

bool TIecUnitElement::CanInvert(const TVarList& pins, int pin) const {
    if (!template_ || pin < 1 || pin > pins.GetCount() || pin > kMaxPins) return false;
    return IsNegatableType(pins.GetItem(pin - 1).TypeNo(), DiagramProgram());
}

bool TIecUnitElement::CanInvertInput(int pin) const {
    return template_ && CanInvert(template_->Inputs(), pin);
}

bool TIecUnitElement::CanInvertOutput(int pin) const {
    return template_ && CanInvert(template_->Outputs(), pin);
}

bool TIecUnitElement::IsInputInverted(int pin) const {
    return CanInvertInput(pin) && (invertedInputs_ & PinBit(pin)) != 0;
}

bool TIecUnitElement::IsOutputInverted(int pin) const {
    return CanInvertOutput(pin) && (invertedOutputs_ & PinBit(pin)) != 0;
}

// Read as stored; set later, only the pins that can be negated keep their bit.
void TIecUnitElement::SetInverted(std::uint32_t& field, std::uint32_t pins, const TVarList* parameters) {
    if (IsReading()) {
        field = pins;
        return;
    }
    std::uint32_t kept = 0;
    for (int pin = 1; pin <= kMaxPins; ++pin) {
        if ((pins & PinBit(pin)) != 0 && parameters != nullptr && CanInvert(*parameters, pin)) kept |= PinBit(pin);
    }
    SetAndInvalidate(field, kept);
}

void TIecUnitElement::SetInvertedInputs(std::uint32_t pins) {
    SetInverted(invertedInputs_, pins, template_ ? &template_->Inputs() : nullptr);
}

void TIecUnitElement::SetInvertedOutputs(std::uint32_t pins) {
    SetInverted(invertedOutputs_, pins, template_ ? &template_->Outputs() : nullptr);
}

bool TIecUnitElement::CompactViewSupports() const {
    return template_ && template_->Group().compactViewSupports;
}

// The lines on the docks follow them to the new width.
void TIecUnitElement::SetCompactView(bool compact) {
    if (IsReading()) {
        compactView_ = compact;
        return;
    }
    if (!CompactViewSupports() || compact == compactView_) return;
    compactView_ = compact;
    Rebind();
    SetAllDockLinks(false, nullptr);
    Invalidate();
}

void TIecUnitElement::SetShowArgNames(bool show) {
    if (show == showArgNames_) return;
    showArgNames_ = show;
    UpdateFace();
    Invalidate();
}

void TIecUnitElement::SetUntemplated(bool untemplated) {
    if (untemplated) SetTemplate(nullptr);
}

void TIecUnitElement::RestoreLoadedView(bool compact) {
    compactView_ = compact && CompactViewSupports();
    Rebind();
}

std::string TIecUnitElement::GetHintTitle() {
    return template_ ? Format("%s (%s)", GetFnName(), Name()) : Name();
}

// TIecFunctionElement

VELMORA_DESCRIBE(TIecFunctionElement) {
    const auto bound = [](const TIecFunctionElement& e) { return !e.Untemplated(); };
    c.Property("FnKind", &TIecFunctionElement::FnKind, &TIecFunctionElement::SetFnKind).StoredIf(bound);
    c.Property("FnMark", &TIecFunctionElement::FnMark, &TIecFunctionElement::SetFnMark).StoredIf(bound);
    c.Property("FnName", &TIecFunctionElement::GetFnName, &TIecFunctionElement::SetFnName).StoredIf(bound);
    c.Property("InputCount", &TIecFunctionElement::InputCount, &TIecFunctionElement::SetInputCount).NoDefault();
    c.Property(
         "UnitName", [](const TIecFunctionElement&) { return std::string{}; },
         [](TIecFunctionElement& e, const std::string& name) { e.SetFnName(name); })
        .Stored(false);
}

bool TIecFunctionElement::IsFunctionCall() const {
    return Template() != nullptr && Template()->UnitClass() == ucFunction;
}

TUnitKind TIecFunctionElement::FnKind() const {
    return Template() != nullptr ? Template()->UnitKind() : ukNone;
}

std::string TIecFunctionElement::FnMark() const {
    return Template() != nullptr ? Template()->UnitMark() : std::string{};
}

void TIecFunctionElement::SetFnName(std::string_view name) {
    if (!IsReading()) return BindByName(name);
    loadName_ = name;
    GetUnitElementRefs().Add(name, this);
}

void TIecFunctionElement::SetFnKind(TUnitKind kind) {
    if (IsReading()) loadKind_ = kind;
}

void TIecFunctionElement::SetFnMark(std::string_view mark) {
    if (IsReading()) loadMark_ = mark;
}

TCustomUnitTemplate* TIecFunctionElement::FindTemplateByName(std::string_view name) const {
    return FindFunctionTemplate(name);
}

std::string TIecFunctionElement::GetDefaultCaption() const {
    return "Функция"_cp;
}

void TIecFunctionElement::SetInputCount(int count) {
    if (IsReading()) {
        savedInputCount_ = count;
        return;
    }
    TCustomUnitTemplate* const bound = Template();
    if (bound == nullptr || !bound->InputExtend() || count == GetInputCount() || count < bound->InVarMin() ||
        count > bound->InVarMax()) {
        return;
    }
    const int old = GetInputCount();
    TCustomUnitTemplate* const shared = FindTemplateByName(GetFnName());
    if (shared == nullptr) return;
    const std::uint32_t inputs = InvertedInputs();
    const std::uint32_t outputs = InvertedOutputs();
    if (count == shared->Inputs().GetCount()) {
        SetTemplate(shared);
    } else {
        MakePersonal(*shared, count);
    }
    savedInputCount_ = count;
    const int kept = std::min(old, count);
    const std::uint32_t mask = kept >= kMaxPins ? ~std::uint32_t{0} : PinBit(kept + 1) - 1;
    SetInvertedInputs(inputs & mask);
    SetInvertedOutputs(outputs);
}

void TIecFunctionElement::ResolveAfterLoad() {
    const bool compact = CompactView();
    TCustomUnitTemplate* found = FindFunctionTemplateByKind(loadName_, loadKind_);
    if (found == nullptr) found = FindFunctionTemplateByMark(loadMark_, loadKind_);
    if (found == nullptr) found = FindFunctionTemplate(loadName_);
    if (found != nullptr) {
        const int count = savedInputCount_;
        const std::uint32_t inputs = InvertedInputs();
        const std::uint32_t outputs = InvertedOutputs();
        if (found->InputExtend() && count != found->Inputs().GetCount() && count >= found->InVarMin() &&
            count <= found->InVarMax()) {
            MakePersonal(*found, count);
        } else {
            SetTemplate(found);
        }
        // The negations stay as read; IsInputInverted still asks whether the pin can be negated.
        RestoreNegations(inputs, outputs);
        RestoreLoadedView(compact);
    }
    loadName_.clear();
    loadKind_ = ukNone;
    loadMark_.clear();
    personalRequested_ = false;
}

// TIecBlockElement

VELMORA_DESCRIBE(TIecBlockElement) {
    const auto byUnit = [](const TIecBlockElement& e) { return !e.Untemplated() && !e.HasInstanceName(); };
    const auto byInstance = [](const TIecBlockElement& e) { return !e.Untemplated() && e.HasInstanceName(); };
    c.Property("BlockKind", &TIecBlockElement::BlockKind, &TIecBlockElement::SetBlockKind).StoredIf(byUnit);
    c.Property("BlockMark", &TIecBlockElement::BlockMark, &TIecBlockElement::SetBlockMark).StoredIf(byUnit);
    c.Property("BlockName", &TIecBlockElement::GetFnName, &TIecBlockElement::SetBlockName).StoredIf(byUnit);
    c.Property("BlockVarClass", &TIecBlockElement::BlockVarClass, &TIecBlockElement::SetBlockVarClass)
        .StoredIf(byInstance);
    c.Property("BlockVarMark", &TIecBlockElement::BlockVarMark, &TIecBlockElement::SetBlockVarMark)
        .StoredIf(byInstance);
    c.Property("BlockVarName", &TIecBlockElement::BlockVarName, &TIecBlockElement::SetBlockVarName)
        .StoredIf(byInstance);
    c.Property("ShowBlockVarName", &TIecBlockElement::ShowBlockVarName, &TIecBlockElement::SetShowBlockVarName)
        .Default(true);
    c.Property(
         "UnitName", [](const TIecBlockElement&) { return std::string{}; },
         [](TIecBlockElement& e, const std::string& name) { e.SetBlockName(name); })
        .Stored(false);
}

TIecBlockElement::TIecBlockElement() : identifier_{CreateGUIDIdent()} {
    InitAllowedTypeClasses();
    SetText(GetDefaultCaption());
    SetDefaultRect({0, 0, kUnboundWidth, kUnboundBlockHeight}, true);
}

TUnitKind TIecBlockElement::BlockKind() const {
    return Template() != nullptr ? Template()->UnitKind() : ukNone;
}

std::string TIecBlockElement::BlockMark() const {
    return Template() != nullptr ? Template()->UnitMark() : std::string{};
}

void TIecBlockElement::SetBlockName(std::string_view name) {
    if (IsReading()) {
        loadName_ = name;
        GetUnitElementRefs().Add(identifier_, this);
        return;
    }
    BindByName(name);
    ClearInstance();
}

void TIecBlockElement::SetBlockKind(TUnitKind kind) {
    if (IsReading()) loadKind_ = kind;
}

void TIecBlockElement::SetBlockMark(std::string_view mark) {
    if (IsReading()) loadMark_ = mark;
}

void TIecBlockElement::SetBlockVarName(std::string_view name) {
    if (IsReading()) {
        loadVarName_ = name;
        GetVarElementRefs().Add(identifier_, this);
        return;
    }
    const std::string trimmed{Trim(name)};
    if (trimmed == blockVarName_) return;
    if (trimmed.empty()) {
        ClearInstance();
        Invalidate();
        return;
    }
    if (const TCustomVar* const variable = FindVarByName(trimmed)) BindInstance(*variable);
}

void TIecBlockElement::SetBlockVarClass(TVarClass varClass) {
    if (IsReading()) loadVarClass_ = varClass;
}

void TIecBlockElement::SetBlockVarMark(std::string_view mark) {
    if (IsReading()) loadVarMark_ = mark;
}

void TIecBlockElement::SetShowBlockVarName(bool show) {
    if (show == showBlockVarName_) return;
    showBlockVarName_ = show;
    UpdateFace();
    Invalidate();
}

bool TIecBlockElement::GetInstanceNameRect(TRect& rect) {
    rect = {};
    if (blockVarName_.empty()) return false;
    const TRect title = ScaledRect(Face().titleRect);
    const int width = std::min(FontMetrics(ScaledFont()).TextWidth(blockVarName_), title.Width());
    const int left = title.left + (title.Width() - width) / 2;
    rect = {left, title.top, left + width, title.bottom};
    return true;
}

TPoint TIecBlockElement::GetOrderPoint() {
    return OrigTopLeft() + TPoint{kStub, kRow};
}

void TIecBlockElement::BindInstance(const TCustomVar& variable) {
    if (variable.TypeClass() != tcBlock || GetOwnerUnit(variable) == nullptr || Diagram() == nullptr) return;
    if (blockVarClass_ == variable.VarClass() && blockVarName_ == variable.VarName() &&
        blockVarMark_ == variable.ObjectMark()) {
        return;
    }
    const TDataType* const type = FindElementType(variable.TypeNo());
    TCustomUnitTemplate* const block = type != nullptr ? FindBlockTemplate(type->GetItemName()) : nullptr;
    if (block == nullptr) return;
    BeginUpdate();
    SetTemplate(block);
    blockVarName_ = variable.VarName();
    blockVarClass_ = variable.VarClass();
    blockVarMark_ = variable.ObjectMark();
    Invalidate();
    EndUpdate();
}

void TIecBlockElement::ClearInstance() {
    blockVarName_.clear();
    blockVarClass_ = vcNone;
    blockVarMark_.clear();
}

bool TIecBlockElement::RefersToInstance(std::string_view name, TVarClass varClass) const {
    return varClass == blockVarClass_ && EqualsNoCase(NameAfterDot(blockVarName_), name);
}

TCustomUnitTemplate* TIecBlockElement::FindTemplateByName(std::string_view name) const {
    return FindBlockTemplate(name);
}

std::string TIecBlockElement::GetDefaultCaption() const {
    return "Блок"_cp;
}

void TIecBlockElement::ResolveAfterLoad() {
    const bool compact = CompactView();
    const std::uint32_t inputs = InvertedInputs();
    const std::uint32_t outputs = InvertedOutputs();
    const auto isInstance = [](const TCustomVar* v) { return v != nullptr && v->TypeClass() == tcBlock; };
    const TCustomVar* variable = FindVarByNameAndClass(loadVarName_, loadVarClass_);
    if (!isInstance(variable)) variable = FindVarByMarkAndClass(loadVarMark_, loadVarClass_);
    if (!isInstance(variable)) variable = FindVarByName(loadVarName_);
    if (!loadVarName_.empty() && isInstance(variable)) {
        BindInstance(*variable);
    } else if (loadVarName_.empty()) {
        TCustomUnitTemplate* found = FindBlockTemplateByKind(loadName_, loadKind_);
        if (found == nullptr) found = FindBlockTemplateByMark(loadMark_, loadKind_);
        if (found == nullptr) found = FindBlockTemplate(loadName_);
        if (found != nullptr) {
            SetTemplate(found);
            ClearInstance();
        }
    }
    if (Template() != nullptr) {
        RestoreNegations(inputs, outputs);
        RestoreLoadedView(compact);
    }
    loadName_.clear();
    loadKind_ = ukNone;
    loadMark_.clear();
    loadVarName_.clear();
    loadVarClass_ = vcNone;
    loadVarMark_.clear();
    personalRequested_ = false;
}

void AssignBlockVarElementName(TIecBlockElement& element, std::string_view name, TVarClass varClass) {
    const TCustomVar* const variable = element.FindVarByNameAndClass(name, varClass);
    if (variable != nullptr) element.BindInstance(*variable);
}

// The commands of calls

bool TIecUnitElement::HasSourceUnit() const {
    return template_ != nullptr && (template_->UnitKind() == ukLib || template_->UnitKind() == ukUser);
}

TElementParamKinds TIecFunctionElement::GetParamKinds() {
    using namespace fbd_command;
    return Bit(kChooseFunction) | Bit(kPinNegation) | Bit(kInputCount) | Bit(kFunctionDeclaration) |
           Bit(kFunctionSource) | Bit(kUnitParameters) | Bit(kBreakPoint) | Bit(kLinkFreePinVar) |
           Bit(kLinkFreePinConst);
}

TElementParamKinds TIecFunctionElement::GetParamKinds2() {
    return fbd_command::Bit(HasSourceUnit() ? fbd_command::kFunctionSource : fbd_command::kChooseFunction);
}

TElementParamKinds TIecBlockElement::GetParamKinds() {
    using namespace fbd_command;
    return Bit(kChooseBlockVar) | Bit(kChooseBlock) | Bit(kPinNegation) | Bit(kBlockDeclaration) |
           Bit(kBlockVarDeclaration) | Bit(kBlockSource) | Bit(kUnitParameters) | Bit(kBreakPoint) |
           Bit(kLinkFreePinVar) | Bit(kLinkFreePinConst);
}

TElementParamKinds TIecBlockElement::GetParamKinds2() {
    return fbd_command::Bit(HasSourceUnit() ? fbd_command::kBlockSource : fbd_command::kChooseBlock);
}

}  // namespace velmora
