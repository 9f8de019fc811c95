#include "desktop/designer/properties/property_editors.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "desktop/designer/base/design_types.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/elements/design_field.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/designer/elements/original_size.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/components/component.h"
#include "platform/controls/control.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

[[noreturn]] void RangeError(std::int64_t low, std::int64_t high) {
    throw EPropertyError{Format("Value must be between %d and %d", low, high)};
}

bool IsUnsigned32(const TypeInfo& type) {
    return type.min == 0 && type.max == std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

// Ordinals

bool TVelOrdinalProperty::AllEqual() {
    for (int i = 1; i < Count(); ++i) {
        if (GetOrdValueAt(i) != GetOrdValue()) return false;
    }
    return true;
}

std::int64_t TVelOrdinalProperty::ParseValue(std::string_view text) const {
    const TypeInfo& type = GetPropType();
    const std::string_view digits = Trim(text);
    const std::optional<std::int64_t> value = TryStrToInt64(digits);
    if (type.IsUnsigned64()) {
        std::uint64_t large = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), large);
        if (error == std::errc{} && end == digits.data() + digits.size()) return static_cast<std::int64_t>(large);
    }
    if (!value) throw EConvertError{InvalidIntegerText(text)};
    if (type.IsUnsigned64()) return *value;
    if (*value < type.min || *value > type.max) RangeError(type.min, type.max);
    return *value;
}

std::string TVelIntegerProperty::GetValue() {
    const std::int64_t value = GetOrdValue();
    if (IsUnsigned32(GetPropType())) return std::to_string(static_cast<std::uint32_t>(value));
    if (GetPropType().IsUnsigned64()) return std::to_string(static_cast<std::uint64_t>(value));
    return std::to_string(value);
}

void TVelIntegerProperty::SetValue(std::string_view text) {
    GuardedWrite([&] { SetOrdValue(ParseValue(text)); });
}

TPropertyAttributes TVelEnumProperty::GetAttributes() {
    if (IsWritable()) return attrValueList | attrMultiSelect | attrSortList;
    return attrMultiSelect | attrSortList | attrReadOnly | attrDisplayReadOnly;
}

std::string TVelEnumProperty::GetValue() {
    const TypeInfo& type = GetPropType();
    const std::int64_t value = std::clamp(GetOrdValue(), type.min, type.max);
    return OrdinalToText(type, value == GetOrdValue() ? value : type.max);
}

void TVelEnumProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    const TypeInfo& type = GetPropType();
    const std::int64_t low = type.min < 0 ? 0 : type.min;
    const std::int64_t high = type.min < 0 ? 1 : type.max;
    for (std::int64_t value = low; value <= high; ++value) proc(OrdinalToText(type, value));
}

void TVelEnumProperty::SetValue(std::string_view text) {
    GuardedWrite([&] {
        const TypeInfo& type = GetPropType();
        const auto found = std::ranges::find_if(
            type.names, [&](const TIdentMapEntry& entry) { return EqualsNoCase(entry.name, Trim(text)); });
        if (found == type.names.end() || found->value < type.min || found->value > type.max) throw EPropertyError{};
        SetOrdValue(found->value);
    });
}

std::string TVelBoolProperty::FalseText() {
    return "Нет"_cp;
}

std::string TVelBoolProperty::TrueText() {
    return "Да"_cp;
}

std::string TVelBoolProperty::GetValue() {
    return GetOrdValue() != 0 ? TrueText() : FalseText();
}

void TVelBoolProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    proc(FalseText());
    proc(TrueText());
}

void TVelBoolProperty::SetValue(std::string_view text) {
    GuardedWrite([&] {
        if (EqualsNoCase(text, FalseText()) || text == "0") {
            SetOrdValue(0);
        } else if (EqualsNoCase(text, TrueText()) || text == "1") {
            SetOrdValue(1);
        }
    });
}

// Reals and texts

bool TVelFloatProperty::AllEqual() {
    for (int i = 1; i < Count(); ++i) {
        if (GetFloatValueAt(i) != GetFloatValue()) return false;
    }
    return true;
}

std::string TVelFloatProperty::GetValue() {
    const int digits = GetPropType().floatForm == FloatForm::Single ? 7 : 15;
    return FloatToGeneral(GetFloatValue(), digits);
}

void TVelFloatProperty::SetValue(std::string_view text) {
    GuardedWrite([&] { SetFloatValue(StrToFloat(Trim(text))); });
}

bool TVelStringProperty::AllEqual() {
    for (int i = 1; i < Count(); ++i) {
        if (GetStrValueAt(i) != GetStrValue()) return false;
    }
    return true;
}

void TVelStringProperty::SetValue(std::string_view text) {
    GuardedWrite([&] { SetStrValue(text); });
}

void TVelComponentNameProperty::SetValue(std::string_view text) {
    GuardedWrite([&] {
        if (text.empty()) throw Exception{"Имя не может быть пустым"_cp};
        if (!IsValidIdent(text)) throw Exception{Format("\"%s\" - недопустимое имя"_cp, std::string{text})};
        const auto* const component = dynamic_cast<const TComponent*>(GetComponent(0));
        const TComponent* const owner = component != nullptr ? component->Owner() : nullptr;
        const TComponent* const bearer = owner != nullptr ? owner->FindComponent(text) : nullptr;
        if (bearer != nullptr && bearer != component)
            throw Exception{Format("Имя \"%s\" уже занято другим элементом"_cp, std::string{text})};
        SetStrValue(text);
    });
}

// Sets

bool TVelSetElementProperty::AllEqual() {
    for (int i = 1; i < Count(); ++i) {
        if (Bit(GetOrdValueAt(i)) != Bit(GetOrdValue())) return false;
    }
    return true;
}

TPropertyAttributes TVelSetElementProperty::GetAttributes() {
    const TPropertyAttributes base = attrValueList | attrMultiSelect | attrSortList;
    return IsWritable() ? base : base | attrReadOnly | attrDisplayReadOnly;
}

std::string TVelSetElementProperty::GetValue() {
    return Bit(GetOrdValue()) ? "True" : "False";
}

void TVelSetElementProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    proc("False");
    proc("True");
}

void TVelSetElementProperty::SetValue(std::string_view text) {
    GuardedWrite([&] {
        std::int64_t value = GetOrdValue();
        const std::int64_t mask = std::int64_t{1} << bit_;
        value = EqualsNoCase(Trim(text), "True") ? value | mask : value & ~mask;
        SetOrdValue(value);
    });
}

bool TVelSetElementProperty::IsDefaultValue() {
    if (TVelPropertyEditor::IsDefaultValue()) return true;
    const TPropEntry& first = Entries().front();
    const std::optional<PropertyValue> fallback = first.property->DefaultValue(*first.instance);
    if (!fallback || !std::holds_alternative<std::int64_t>(*fallback)) return false;
    return Bit(std::get<std::int64_t>(*fallback)) == Bit(GetOrdValue());
}

TPropertyAttributes TVelSetProperty::GetAttributes() {
    const TPropertyAttributes base = attrSubProperties | attrMultiSelect | attrReadOnly;
    return IsWritable() ? base : base | attrDisplayReadOnly;
}

std::string TVelSetProperty::GetValue() {
    return "[" + JoinTexts(SetToNames(GetPropType(), GetOrdValue()), ",") + "]";
}

void TVelSetProperty::GetProperties(const TPropertyEditorProc& proc) {
    const TypeInfo& type = GetPropType();
    for (const TIdentMapEntry& member : type.names) {
        auto element = std::make_unique<TVelSetElementProperty>(Designer(), Count());
        for (int i = 0; i < Count(); ++i) element->SetPropEntry(i, *Entries()[i].instance, *Entries()[i].property);
        element->SetElement(member.value, std::string{member.name});
        element->SetInspector(Inspector());
        proc(std::move(element));
    }
}

// Objects

void TVelClassProperty::GetProperties(const TPropertyEditorProc& proc) {
    std::vector<TPersistent*> objects;
    for (int i = 0; i < Count(); ++i) {
        if (auto* const object = dynamic_cast<TPersistent*>(GetObjectValueAt(i))) objects.push_back(object);
    }
    if (!objects.empty()) GetComponentProperties(objects, Designer(), proc, Inspector());
}

bool TVelComponentProperty::AllEqual() {
    for (int i = 1; i < Count(); ++i) {
        if (GetObjectValueAt(i) != GetObjectValueAt(0)) return false;
    }
    return true;
}

TPropertyAttributes TVelComponentProperty::GetAttributes() {
    TPropertyAttributes attributes =
        IsWritable() ? attrValueList | attrMultiSelect | attrSortList : attrMultiSelect | attrReadOnly;
    if (GetComponentReference() != nullptr && AllEqual()) attributes |= attrSubProperties;
    return attributes;
}

TComponent* TVelComponentProperty::GetComponentReference() const {
    return dynamic_cast<TComponent*>(GetObjectValueAt(0));
}

bool TVelComponentProperty::ReferenceOwnedByRoot() const {
    const TComponent* const reference = GetComponentReference();
    if (reference == nullptr || reference->IsSubComponent()) return true;
    const TComponent* const owner = reference->Owner();
    return owner != nullptr && owner->Owner() == nullptr;
}

std::vector<TPersistent*> TVelComponentProperty::GetReferences() {
    std::vector<TPersistent*> references;
    if (GetComponentReference() == nullptr || !AllEqual()) return references;
    for (int i = 0; i < Count(); ++i) {
        if (auto* const reference = dynamic_cast<TPersistent*>(GetObjectValueAt(i))) references.push_back(reference);
    }
    return references;
}

std::string TVelComponentProperty::GetValue() {
    TComponent* const reference = GetComponentReference();
    if (reference == nullptr) return {};
    return Designer() != nullptr ? Designer()->GetComponentName(*reference) : reference->Name();
}

void TVelComponentProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    TComponent* const root = Designer() != nullptr ? Designer()->GetRoot() : nullptr;
    if (root == nullptr || GetPropType().objectClass == nullptr) return;
    EnumComponentNames(*root, GetPropType().objectClass(), [&](const std::string& name) {
        if (!name.empty()) proc(name);
    });
}

void TVelComponentProperty::SetValue(std::string_view text) {
    GuardedWrite(
        [&] {
            TComponent* target = nullptr;
            const std::string name{Trim(text)};
            if (!name.empty() && Designer() != nullptr) target = Designer()->GetComponent(name);
            const ClassInfo* const wanted =
                GetPropType().objectClass != nullptr ? &GetPropType().objectClass() : nullptr;
            if (target != nullptr && wanted != nullptr && !target->InheritsFrom(*wanted)) throw EPropertyError{};
            SetObjectValue(target);
        },
        [&] { ValueChanged(); });
}

void TVelComponentProperty::ValueChanged() {
    if (Inspector() != nullptr) Inspector()->PostRebuildKeepPath();
}

void TVelComponentProperty::Edit() {
    TComponent* const reference = GetComponentReference();
    if (Designer() != nullptr && reference != nullptr) {
        const TShiftState shift = Designer()->GetShiftState();
        if (shift.Has(TShift::ssCtrl) && shift.Has(TShift::ssLeft)) return Designer()->SelectComponent(reference);
    }
    TVelPropertyEditor::Edit();
}

void TVelComponentProperty::GetProperties(const TPropertyEditorProc& proc) {
    const std::vector<TPersistent*> references = GetReferences();
    if (!references.empty()) GetComponentProperties(references, Designer(), proc, Inspector());
}

// Colours

std::string TVelColorProperty::GetValue() {
    return ColorToStringEx(TColor{static_cast<std::int32_t>(GetOrdValue())});
}

void TVelColorProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    EnumColorNamesWithOther(proc);
}

void TVelColorProperty::SetValue(std::string_view text) {
    if (IsOtherColorText(Trim(text))) return Edit();
    TColor color{};
    if (IdentToColorEx(Trim(text), color)) {
        GuardedWrite([&] { SetOrdValue(static_cast<std::int32_t>(color)); });
        return;
    }
    GuardedWrite([&] { SetOrdValue(static_cast<std::int32_t>(StringToColorEx(Trim(text)))); });
}

void TVelColorProperty::Edit() {
    TColor color{static_cast<std::int32_t>(GetOrdValue())};
    const std::filesystem::path folder = DesignerSettingsFolder();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    const std::string file = folder.empty() ? std::string{} : (folder / kCustomColorsFile).string();
    if (!ExecuteColorDialog(color, true, file)) return;
    GuardedWrite([&] { SetOrdValue(static_cast<std::int32_t>(color)); });
}

bool TVelColorProperty::GetValueImageIndex(std::string_view text, int& index) {
    TColor color{};
    const int standard = IdentToColorEx(text, color) ? IndexOfStandardColor(color) : -1;
    index = standard >= 0 ? standard : kOtherColorIndex;
    return true;
}

void TVelColorProperty::MeasureValueWidth(std::string_view /*value*/, TCanvas& canvas, int& width) {
    width += canvas.TextHeight();
}

void TVelColorProperty::DrawValueText(std::string_view value, TCanvas& canvas, const TRect& rect, bool selected) {
    const TCanvas::InkScope ink{canvas};
    const TColor background = canvas.brush.color;
    canvas.FillRect(TRect{rect.left, rect.top, rect.left + 1, rect.bottom}, background);
    const bool special = IsSpecialColorText(value);
    if (!special) {
        const int side = rect.Height();
        TColor color = clBlack;
        try {
            color = StringToColorEx(value);
        } catch (const EConvertError&) {
        }
        constexpr int kLightPart = 192;
        const TRgb rgb = ColorToRGB(color);
        const bool light = rgb.red > kLightPart || rgb.green > kLightPart || rgb.blue > kLightPart;
        canvas.pen = TPen{.color = light ? clBlack : selected ? clWhite : color};
        canvas.brush = TBrush{.color = color};
        canvas.Rectangle({rect.left + 1, rect.top + 1, rect.left + side - 1, rect.bottom - 1});
        canvas.brush = TBrush{.color = background};
    }
    TVelPropertyEditor::DrawValueText(
        value, canvas, TRect{rect.left + (special ? 1 : rect.Height()), rect.top, rect.right, rect.bottom}, selected);
}

void TVelColorProperty::DrawValue(TCanvas& canvas, const TRect& rect, bool selected) {
    const std::string value = GetVisualValue();
    if (value.empty()) return TVelPropertyEditor::DrawValue(canvas, rect, selected);
    DrawValueText(value, canvas, rect, true);
}

// Fonts

void TVelFontNameProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    for (const std::string& name : ScreenFontNames()) proc(name);
}

std::string TVelFontCharsetProperty::GetValue() {
    return OrdinalToText(GetPropType(), GetOrdValue());
}

void TVelFontCharsetProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    for (const TIdentMapEntry& entry : GetPropType().names) proc(std::string{entry.name});
}

void TVelFontCharsetProperty::SetValue(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    if (const std::optional<std::int64_t> named = LookupIdent(trimmed, GetPropType().names)) {
        return TVelIntegerProperty::SetValue(std::to_string(*named));
    }
    TVelIntegerProperty::SetValue(trimmed);
}

void TVelFontProperty::Edit() {
    auto* const font = dynamic_cast<TFont*>(GetObjectValueAt(0));
    if (font == nullptr) return;
    TFontData data = font->Data();
    if (!Dialogs().ChooseFont(data)) return;
    GuardedWrite([&] {
        for (int i = 0; i < Count(); ++i) {
            if (auto* const each = dynamic_cast<TFont*>(GetObjectValueAt(i))) each->SetData(data);
        }
        Modified();
    });
}

std::string TVelOrigFontProperty::GetValue() {
    auto* const font = dynamic_cast<TElementFontParams*>(GetObjectValueAt(0));
    if (font == nullptr) return {};
    std::string text = font->Name() + "; " + std::to_string(font->Size()) + "; " + ColorToStringEx(font->Color());
    const TFontStyles style = font->Style();
    if (!style.Empty()) {
        text += "; ";
        const std::pair<TFontStyle, std::string_view> kWords[] = {{TFontStyle::fsBold, "Полужирный"_cp},
                                                                  {TFontStyle::fsItalic, "Наклонный"_cp},
                                                                  {TFontStyle::fsUnderline, "Подчеркнутый"_cp},
                                                                  {TFontStyle::fsStrikeOut, "Зачеркнутый"_cp}};
        for (const auto& [member, word] : kWords) {
            if (!style.Has(member)) continue;
            text += word;
            if (member != TFontStyle::fsStrikeOut) text += ", ";
        }
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.pop_back();
    return text;
}

void TVelOrigFontProperty::Edit() {
    auto* const font = dynamic_cast<TElementFontParams*>(GetObjectValueAt(0));
    if (font == nullptr) return;
    TFontData data = font->Data();
    if (!Dialogs().ChooseFont(data)) return;
    TFont chosen;
    chosen.SetData(data);
    GuardedWrite([&] {
        for (int i = 0; i < Count(); ++i) {
            if (auto* const each = dynamic_cast<TElementFontParams*>(GetObjectValueAt(i)))
                each->AssignFromFont(&chosen);
        }
        Modified();
    });
}

std::string TVelOrigFontOrientationProperty::GetValue() {
    if (dynamic_cast<TElementFontParams*>(GetComponent(0)) == nullptr) return {};
    return QuarterToText(OrientationToQuarter(static_cast<int>(GetOrdValue())));
}

void TVelOrigFontOrientationProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    GetQuarterNames(proc);
}

void TVelOrigFontOrientationProperty::SetValue(std::string_view text) {
    const std::optional<int> quarter = QuarterFromText(Trim(text));
    if (!quarter) return;
    GuardedWrite([&] { SetOrdValue(QuarterToOrientation(*quarter)); });
}

// Positions and sizes

TRect TVelOrigSizeProperty::OrigSizeRect(int index) const {
    TPersistent* const instance = GetComponent(index);
    if (auto* const scaled = dynamic_cast<IVelScaleTool*>(instance)) return scaled->GetOrigRect();
    if (auto* const control = dynamic_cast<TControl*>(instance)) return control->BoundsRect();
    return {};
}

std::string TVelOrigSizeProperty::GetValue() {
    const TRect r = OrigSizeRect(0);
    switch (GetSide()) {
        case Side::Left: return std::to_string(r.left);
        case Side::Top: return std::to_string(r.top);
        case Side::Width: return std::to_string(r.Width());
        case Side::Height: return std::to_string(r.Height());
    }
    return {};
}

// A width or height below one unit would leave an element that can no longer be hit.
void TVelOrigSizeProperty::SetValue(std::string_view text) {
    const bool size = GetSide() == Side::Width || GetSide() == Side::Height;
    std::unique_ptr<TVelDesignerUndoData> undo;
    try {
        const std::optional<std::int32_t> parsed = TryStrToInt(Trim(text));
        if (!parsed) throw EConvertError{InvalidIntegerText(text)};
        const int value = *parsed;
        if (size && (value < 1 || value > kCoordinateLimit)) RangeError(1, kCoordinateLimit);
        if (Designer() != nullptr) undo = Designer()->MakeSelectionUndoData();
        for (int i = 0; i < Count(); ++i) {
            TPersistent* const instance = GetComponent(i);
            auto* const scaled = dynamic_cast<IVelScaleTool*>(instance);
            auto* const control = dynamic_cast<TControl*>(instance);
            if (scaled == nullptr && control == nullptr) continue;
            TRect r = scaled != nullptr ? scaled->GetOrigRect() : control->BoundsRect();
            switch (GetSide()) {
                case Side::Left: r = r.Moved(value - r.left, 0); break;
                case Side::Top: r = r.Moved(0, value - r.top); break;
                case Side::Width: r.right = r.left + value; break;
                case Side::Height: r.bottom = r.top + value; break;
            }
            if (scaled != nullptr) {
                scaled->SetOrigRect(r);
            } else {
                control->SetBounds(r);
            }
        }
        if (Designer() != nullptr) {
            Designer()->RestoreDocks(0);
            if (undo) Designer()->StoreUndoData(*undo);
            Designer()->UpdateDots();
        }
        Modified();
    } catch (const std::exception& error) {
        if (Designer() != nullptr) Designer()->UpdateDots();
        Modified();
        RaiseWrapped(error);
    }
}

// Zoom, masks and maps

std::string TVelScaleProperty::GetValue() {
    std::string text;
    ScaleToStepText(GetFloatValue(), text);
    return text;
}

void TVelScaleProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    EnumScaleStepNames(proc);
}

void TVelScaleProperty::SetValue(std::string_view text) {
    try {
        SetFloatValue(ScaleStepTextToScale(Trim(text)));
    } catch (const std::exception& error) {
        RaiseWrapped(error);
    }
}

std::string TVelHexIntProperty::GetValue() {
    return "0x" + IntToHex(static_cast<std::uint32_t>(GetOrdValue()), 8);
}

const TIdentMap& TVelIdentMapEntryProperty::Map() {
    if (!map_) map_ = TIdentMap{GetPropType().names};
    return *map_;
}

TPropertyAttributes TVelIdentMapEntryProperty::GetAttributes() {
    if (IsWritable()) return attrValueList | attrMultiSelect;
    return attrMultiSelect | attrReadOnly | attrDisplayReadOnly;
}

void TVelIdentMapEntryProperty::SetIdentMap(TIdentMap map) {
    if (map_ && map_->data() == map.data() && map_->size() == map.size()) return;
    map_ = map;
    mapChanged_ = true;
}

std::string TVelIdentMapEntryProperty::GetValue() {
    if (const std::optional<std::string_view> name = IntToIdent(GetOrdValue(), Map())) return std::string{*name};
    return std::to_string(GetOrdValue());
}

void TVelIdentMapEntryProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    for (const TIdentMapEntry& entry : Map()) proc(std::string{entry.name});
}

std::optional<std::int64_t> TVelIdentMapEntryProperty::TextToValue(std::string_view text) {
    for (const TIdentMapEntry& entry : Map()) {
        if (entry.name == text) return entry.value;
    }
    if (const std::optional<std::int64_t> number = TryStrToInt64(Trim(text))) {
        const TypeInfo& type = GetPropType();
        if (*number >= type.min && *number <= type.max) return number;
    }
    return std::nullopt;
}

void TVelIdentMapEntryProperty::SetValue(std::string_view text) {
    GuardedWrite([&] {
        const std::optional<std::int64_t> value = TextToValue(text);
        if (!value) throw EPropertyError{};
        SetOrdValue(*value);
    });
    if (mapChanged_) ValueChanged();
}

void TVelIdentMapEntryProperty::ValueChanged() {
    if (Inspector() != nullptr) Inspector()->PostRebuildKeepPath();
}

// The registry's defaults

const TPropertyEditorClass* DefaultEditorClass(const TypeInfo& type) {
    switch (type.kind) {
        case TypeKind::Integer:
            if (type.name == "TColor") return &EditorClassOf<TVelColorProperty>();
            if (!type.names.empty()) return &EditorClassOf<TVelIdentMapEntryProperty>();
            return &EditorClassOf<TVelIntegerProperty>();
        case TypeKind::Boolean: return &EditorClassOf<TVelBoolProperty>();
        case TypeKind::Enumeration: return &EditorClassOf<TVelEnumProperty>();
        case TypeKind::Set: return &EditorClassOf<TVelSetProperty>();
        case TypeKind::Float: return &EditorClassOf<TVelFloatProperty>();
        case TypeKind::String: return &EditorClassOf<TVelStringProperty>();
        case TypeKind::StringList:
        case TypeKind::Object:
        case TypeKind::Collection: return &EditorClassOf<TVelClassProperty>();
        case TypeKind::Reference: return &EditorClassOf<TVelComponentProperty>();
    }
    return nullptr;
}

namespace {

void RegisterFor(const ClassInfo& owner, std::string_view name, const TPropertyEditorClass& editorClass,
                 const ClassInfo* forClass = nullptr) {
    if (const PropertyInfo* const property = owner.FindProperty(name)) {
        RegisterPropertyEditorClass(property->Type(), forClass != nullptr ? forClass : &owner, property->Name(),
                                    &editorClass);
    }
}

}  // namespace

void RegisterStandardPropertyEditors() {
    static const bool registered = [] {
        const ClassInfo& control = TControl::StaticClass();
        RegisterFor(TComponent::StaticClass(), "Name", EditorClassOf<TVelComponentNameProperty>());
        RegisterFor(control, "Left", EditorClassOf<TVelLeftProperty>());
        RegisterFor(control, "Top", EditorClassOf<TVelTopProperty>());
        RegisterFor(control, "Width", EditorClassOf<TVelWidthProperty>());
        RegisterFor(control, "Height", EditorClassOf<TVelHeightProperty>());
        for (const ClassInfo* root :
             {&TGraphicControlWithContextMenu::StaticClass(), &TCustomControlWithContextMenu::StaticClass()}) {
            RegisterFor(*root, "ContextMenu", EditorClassOf<TVelComponentLinkProperty>());
            RegisterFor(*root, "OrigFont", EditorClassOf<TVelOrigFontProperty>());
            RegisterFor(*root, "Font", EditorClassOf<TVelFontProperty>());
        }
        RegisterFor(TVelDesignField::StaticClass(), "Scale", EditorClassOf<TVelScaleProperty>());
        for (const ClassInfo* font : {&TFont::StaticClass(), &TElementFontParams::StaticClass()}) {
            RegisterFor(*font, "Name", EditorClassOf<TVelFontNameProperty>());
            RegisterFor(*font, "Charset", EditorClassOf<TVelFontCharsetProperty>());
        }
        RegisterFor(TElementFontParams::StaticClass(), "Orientation", EditorClassOf<TVelOrigFontOrientationProperty>());
        struct Alias {
            std::string_view name;
            std::string_view alias;
            std::string_view hint;
        };
        const Alias kFontAliases[] = {
            {"Charset", "Набор символов"_cp, "Charset Hint"},
            {"Color", "Цвет"_cp, "Color Hint"},
            {"Height", "Высота"_cp, "Height Hint"},
            {"Name", "Шрифт"_cp, "Name Hint"},
            {"Orientation", "Угол поворота"_cp, "Orientation Hint"},
            {"Pitch", "Шаг"_cp, "Pitch Hint"},
            {"Size", "Размер"_cp, "Size Hint"},
            {"Style", "Начертание"_cp, "Начертание"_cp},
        };
        for (const Alias& row : kFontAliases) {
            if (const PropertyInfo* const property = TFont::StaticClass().FindProperty(row.name)) {
                RegisterPropertyInfo(TFont::StaticClass(), row.name, property->Type(), "", row.alias, row.hint);
            }
        }
        return true;
    }();
    static_cast<void>(registered);
}

}  // namespace velmora
