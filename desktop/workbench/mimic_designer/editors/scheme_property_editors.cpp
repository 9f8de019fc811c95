#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"

#include <array>
#include <unordered_map>

#include "desktop/common/grid/grid_columns.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/indicators/arrow_indicator.h"
#include "desktop/mimic/indicators/indicator_element.h"
#include "desktop/mimic/indicators/indicator_zones.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "desktop/mimic/indicators/value_view.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/tanks/tank.h"
#include "desktop/mimic/tanks/tank_sections.h"
#include "desktop/mimic/values/basic_value.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/trends/views/chart_elements.h"
#include "desktop/trends/views/trend_channels.h"
#include "desktop/trends/views/trend_legend.h"
#include "desktop/trends/views/trend_view.h"
#include "desktop/workbench/mimic_designer/dialogs/animation_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"
#include "desktop/workbench/mimic_designer/dialogs/popup_menu_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/scheme_trend_channels.h"
#include "desktop/workbench/mimic_designer/dialogs/status_bits_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/text_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/zone_dialog.h"
#include "desktop/workbench/mimic_designer/editors/event_grid_classes.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"

namespace velmora {

// Shared rules

TDesignScheme* EditorDesignScheme(const TVelPropertyEditor& editor) {
    TDesignScheme* scheme = nullptr;
    if (!DesignerDesignScheme(editor.Designer(), scheme)) return nullptr;
    return scheme;
}

ISchemeServerModule* EditorServerModule(const TVelPropertyEditor& editor) {
    TDesignScheme* const scheme = EditorDesignScheme(editor);
    if (scheme == nullptr || scheme->TreeItem() == nullptr) return nullptr;
    return scheme->TreeItem()->ServerModule();
}

void RaisePropertyError(const TVelPropertyEditor& editor, const std::exception& error) {
    throw Exception{Format("Не удается установить значение свойства \"%s\" из-за следующей ошибки:\r\n\r\n%s."_cp,
                           editor.GetName(), error.what())};
}

void WriteInUndoStep(TVelPropertyEditor& editor, const std::function<void()>& write) {
    IVelDesigner* const designer = editor.Designer();
    const std::unique_ptr<TVelDesignerUndoData> undo =
        designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
    try {
        write();
    } catch (const std::exception& error) {
        if (undo) designer->StoreUndoData(*undo);
        RaisePropertyError(editor, error);
    }
    if (undo) designer->StoreUndoData(*undo);
}

// A dialog that changes the selected elements itself: its OK is one undo step, its Cancel none.
bool EditInUndoStep(TVelPropertyEditor& editor, const std::function<bool()>& dialog) {
    IVelDesigner* const designer = editor.Designer();
    const std::unique_ptr<TVelDesignerUndoData> undo =
        designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
    if (!dialog()) return false;
    if (undo) designer->StoreUndoData(*undo);
    return true;
}

std::string MultiLineToInspector(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            shown += "\\n";
            ++i;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

std::string InspectorToMultiLine(std::string_view text) {
    std::string stored;
    stored.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            stored += "\r\n";
            ++i;
        } else {
            stored += text[i];
        }
    }
    return stored;
}

namespace {

using TValuesProc = std::function<void(const std::string&)>;
constexpr TPropertyAttributes kListAttributes = attrValueList | attrMultiSelect | attrSortList;

// Name tables

constexpr TIdentMapEntry kImageStyles[] = {{0, "По центру"_cp}, {1, "Растянуть"_cp}, {2, "Замостить"_cp}};
constexpr TIdentMapEntry kUnitsPlaces[] = {{0, "Внутри шкалы, выше центра"_cp},
                                           {1, "Внутри шкалы, ниже центра"_cp},
                                           {2, "За пределами шкалы"_cp},
                                           {3, "Пользовательское смещение"_cp}};
constexpr TIdentMapEntry kLineBackColorKinds[] = {{1, "Отсутствует"_cp}, {2, "Свой цвет"_cp}};
constexpr TIdentMapEntry kLineFrameColorKinds[] = {
    {0, "Цвет указателя"_cp}, {1, "Отсутствует"_cp}, {2, "Свой цвет"_cp}};
constexpr TIdentMapEntry kCaptionKinds[] = {{0, "Текст"_cp}, {1, "Поле значения"_cp}};
constexpr TIdentMapEntry kOrients[] = {{0, "Горизонтальная"_cp}, {1, "Вертикальная"_cp}};
// An edit without a border stores 4, not 0.
constexpr TIdentMapEntry kBorderStyles[] = {{4, "Отсутствует"_cp}, {1, "Одиночная"_cp}};
constexpr TIdentMapEntry kTrendKinds[] = {{0, "Горизонтальный"_cp}, {1, "Вертикальный"_cp}};
constexpr TIdentMapEntry kTrendStyles[] = {{0, "Линейный"_cp}, {1, "Гистограмма"_cp}, {2, "Точечный"_cp}};
constexpr TIdentMapEntry kChannelKinds[] = {{0, "Точка"_cp}, {1, "Переменная"_cp}};
constexpr TIdentMapEntry kBlindStyles[] = {{0, "Плоская"_cp},
                                           {1, "Окружность"_cp},
                                           {2, "Плоская с окружностью"_cp},
                                           {3, "Пользовательская настройка"_cp},
                                           {4, "Отсутствует"_cp}};
constexpr TIdentMapEntry kRectAxisKinds[] = {
    {0, "Верхний полукруг  90"_cp},      {1, "Верхний полукруг 120"_cp},         {2, "Верхний полукруг 180"_cp},
    {3, "Правый полукруг  90"_cp},       {4, "Правый полукруг 120"_cp},          {5, "Правый полукруг 180"_cp},
    {6, "Нижний полукруг  90"_cp},       {7, "Нижний полукруг 120"_cp},          {8, "Нижний полукруг 180"_cp},
    {9, "Левый полукруг  90"_cp},        {10, "Левый полукруг 120"_cp},          {11, "Левый полукруг 180"_cp},
    {12, "Шкала по всему кругу 240"_cp}, {13, "Шкала по всему кругу сверху"_cp}, {14, "Шкала по всему кругу снизу"_cp}};
constexpr TIdentMapEntry kCircleAxisKinds[] = {
    {0, "Верхний полукруг  60"_cp},      {1, "Верхний полукруг  90"_cp},         {2, "Верхний полукруг 120"_cp},
    {3, "Правый полукруг  60"_cp},       {4, "Правый полукруг  90"_cp},          {5, "Правый полукруг 120"_cp},
    {6, "Нижний полукруг  60"_cp},       {7, "Нижний полукруг  90"_cp},          {8, "Нижний полукруг 120"_cp},
    {9, "Левый полукруг  60"_cp},        {10, "Левый полукруг  90"_cp},          {11, "Левый полукруг 120"_cp},
    {12, "Шкала по всему кругу 240"_cp}, {13, "Шкала по всему кругу сверху"_cp}, {14, "Шкала по всему кругу снизу"_cp}};
constexpr TIdentMapEntry kCornerAxisKinds[] = {
    {15, "Первый квадрант"_cp}, {16, "Второй квадрант"_cp}, {17, "Третий квадрант"_cp}, {18, "Четвертый квадрант"_cp}};
constexpr TIdentMapEntry kPointerTips[] = {{0, "До линии шкалы"_cp},        {1, "До середины внешних засечек"_cp},
                                           {2, "До внешних засечек"_cp},    {3, "До середине внешних меток"_cp},
                                           {4, "До внешних меток"_cp},      {5, "До середины внутренних засечек"_cp},
                                           {6, "До внутренних засечек"_cp}, {7, "До середины внутренних меток"_cp},
                                           {8, "До внутренних меток"_cp}};
constexpr TIdentMapEntry kPointerKinds[] = {
    {0, "Линия"_cp}, {1, "Треугольник"_cp}, {2, "Стрелка"_cp}, {3, "Толстая стрелка"_cp}, {4, "Сектор"_cp}};
constexpr TIdentMapEntry kCenterLayouts[] = {{0, "Поверх стрелки"_cp}, {1, "Под стрелкой"_cp}};
constexpr TIdentMapEntry kLabelShows[] = {{0, "Отображать все основные метки"_cp},
                                          {1, "Отображать первую и последнюю основную метку"_cp},
                                          {2, "Текстовые метки максимума и минимума"_cp},
                                          {3, "Нет текстовых меток"_cp}};
constexpr TIdentMapEntry kFrameTypes[] = {
    {0, "Нет рамки"_cp}, {1, "Плоская"_cp}, {2, "Плоская с закругленными углами"_cp}};
constexpr TIdentMapEntry kHorzTickPlaces[] = {
    {0, "Нет"_cp}, {1, "Сверху"_cp}, {2, "Снизу"_cp}, {3, "С обеих сторон"_cp}};
constexpr TIdentMapEntry kVertTickPlaces[] = {
    {0, "Нет"_cp}, {1, "Слева"_cp}, {2, "Справа"_cp}, {3, "С обеих сторон"_cp}};
constexpr TIdentMapEntry kArrowTickPlaces[] = {
    {0, "Нет"_cp}, {1, "Снаружи"_cp}, {2, "Внутри"_cp}, {3, "С обеих сторон"_cp}};
constexpr TIdentMapEntry kValueLabelPlaces[] = {
    {0, "Нет"_cp}, {1, "Слева"_cp}, {2, "Справа"_cp}, {3, "Сверху"_cp}, {4, "Снизу"_cp}};
constexpr TIdentMapEntry kHorzTankInputs[] = {{0, "Справа"_cp}, {1, "Слева"_cp}};
constexpr TIdentMapEntry kVertTankInputs[] = {{0, "Снизу"_cp}, {1, "Сверху"_cp}};

TPersistent* FirstInstance(const TVelPropertyEditor& editor) {
    return editor.GetComponent(0);
}

// The table of an editor whose names depend on the edited element; the first instance decides.
using TTableChooser = TIdentMap (*)(const TPersistent* instance);

TIdentMap TickPlaceTable(const TPersistent* instance) {
    if (const auto* const line = dynamic_cast<const TMsLineIndicator*>(instance)) {
        return line->Orient() == TOrient::oHorz ? TIdentMap{kHorzTickPlaces} : TIdentMap{kVertTickPlaces};
    }
    if (dynamic_cast<const TMsCustomArrowIndicator*>(instance) != nullptr) return kArrowTickPlaces;
    return {};
}

// A slider's ticks lie above or below it, or left or right of it when it stands upright.
TIdentMap TickSideTable(const TPersistent* instance) {
    const auto* const bar = dynamic_cast<const TMsTrackBar*>(instance);
    return bar != nullptr && bar->Orient() == TOrient::oVert ? TIdentMap{kVertTickPlaces} : TIdentMap{kHorzTickPlaces};
}

TIdentMap FrameTypeTable(const TPersistent* instance) {
    if (dynamic_cast<const TMsLineIndicator*>(instance) != nullptr ||
        dynamic_cast<const TMsCustomArrowRectIndicator*>(instance) != nullptr) {
        return kFrameTypes;
    }
    return TIdentMap{kFrameTypes}.first(2);
}

TIdentMap TankInputTable(const TPersistent* instance) {
    const auto* const tank = dynamic_cast<const TMsCustomTank*>(instance);
    return tank != nullptr && tank->Orient() == TOrient::oHorz ? TIdentMap{kHorzTankInputs}
                                                               : TIdentMap{kVertTankInputs};
}

struct TNameTableConfig {
    TIdentMap table;
    TTableChooser choose = nullptr;
    bool rebuild = true;
};

// The names of a fixed table for the values of an enumeration or an integer. A text that names no entry changes
// nothing: writing an out-of-range value would store what no table or Boolean has.
class TSchemeNameTableProperty : public TVelIdentMapEntryProperty {
    VELMORA_PROPERTY_EDITOR(TSchemeNameTableProperty, TVelIdentMapEntryProperty)
    void Configure(const TNameTableConfig& config) { config_ = &config; }
    void Initialize() override {
        TVelIdentMapEntryProperty::Initialize();
        SetIdentMap(config_->choose != nullptr ? config_->choose(FirstInstance(*this)) : config_->table);
    }
    TPropertyAttributes GetAttributes() override { return kListAttributes; }
    std::string GetValue() override {
        const std::optional<std::string_view> name = IntToIdent(GetOrdValue(), Table());
        return name ? std::string{*name} : std::string{};
    }
    void GetValues(const TValuesProc& proc) override {
        for (const TIdentMapEntry& entry : Table()) proc(std::string{entry.name});
    }
    void SetValue(std::string_view text) override {
        const TIdentMap table = Table();
        const auto entry = std::ranges::find_if(table, [&](const TIdentMapEntry& e) { return e.name == text; });
        if (entry == table.end()) return;
        WriteInUndoStep(*this, [&] { SetOrdValue(entry->value); });
        if (config_->rebuild) ValueChanged();
    }

private:
    TIdentMap Table() const {
        return config_->choose != nullptr ? config_->choose(FirstInstance(*this)) : config_->table;
    }
    const TNameTableConfig* config_ = nullptr;
};

// Texts

// A text written on one line: a line break shows, and is typed, as backslash-n.
class TVelMultiLineStringProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelMultiLineStringProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override {
        return TVelStringProperty::GetAttributes() | attrDialog | attrMultiSelect;
    }
    std::string GetValue() override { return MultiLineToInspector(GetStrValue()); }
    void SetValue(std::string_view text) override { Write(InspectorToMultiLine(text)); }
    void Edit() override {
        std::string text = GetStrValue();
        if (InputTextDlg({}, {}, text)) Write(text);
    }

private:
    void Write(const std::string& text) {
        WriteInUndoStep(*this, [&] { SetStrValue(text); });
    }
};

struct TTextListConfig {
    std::array<std::string_view, 6> texts{};
};
constexpr TTextListConfig kPointFormats{{"0", "0.#", "0.##", "0.###", "0.0", "0.00"}};
constexpr TTextListConfig kShellVerbs{{"open", "edit", "print", "explore"}};

// Any text, with a list of the usual ones.
class TSchemeTextListProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TSchemeTextListProperty, TVelStringProperty)
    void Configure(const TTextListConfig& config) { config_ = &config; }
    TPropertyAttributes GetAttributes() override { return attrValueList | attrMultiSelect; }
    void GetValues(const TValuesProc& proc) override {
        for (const std::string_view text : config_->texts) {
            if (!text.empty()) proc(std::string{text});
        }
    }

private:
    const TTextListConfig* config_ = nullptr;
};

// Basic value types

class TVelBasicTypeProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelBasicTypeProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrSortList | attrReadOnly; }
    std::string GetValue() override {
        const std::int64_t code = GetOrdValue();
        return BasicTypeName(Supported(code) ? code : 1);
    }
    void GetValues(const TValuesProc& proc) override {
        const std::uint16_t allowed = AllowedTypes();
        for (int code = 1; code <= 7; ++code) {
            if ((allowed & (1u << code)) != 0) proc(BasicTypeName(code));
        }
    }
    void SetValue(std::string_view text) override {
        try {
            const std::optional<TBasicType> type = IdentToBasicType(Trim(text));
            if (!type) throw Exception{Format("Неизвестный базовый тип данных (%s)"_cp, std::string{text})};
            const int code = static_cast<int>(*type);
            if ((AllowedTypes() & (1u << code)) == 0) {
                throw Exception{Format("Неподдерживаемый базовый тип данных (%d)"_cp, code)};
            }
            WriteInUndoStep(*this, [&] { SetOrdValue(code); });
        } catch (const std::exception& error) {
            if (std::string_view{error.what()}.starts_with("Не удается установить значение свойства"_cp)) throw;
            RaisePropertyError(*this, error);
        }
    }

protected:
    static bool Supported(std::int64_t code) { return code >= 1 && code <= 7; }
    static std::string BasicTypeName(std::int64_t code) {
        TStringList names;
        GetBasicTypeNames(names);
        return code >= 1 && code <= names.Count() ? names[static_cast<int>(code) - 1] : std::string{};
    }
    virtual std::uint16_t AllowedTypes() {
        if (auto* const types = dynamic_cast<IElementValueTypes*>(FirstInstance(*this))) {
            return types->GetElementValueTypes();
        }
        return kAllValueTypes;
    }
};

// Point fields and status bits

class TVelPointFieldProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelPointFieldProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return kListAttributes; }
    std::string GetValue() override { return PointFieldToIdentText(static_cast<std::int32_t>(GetOrdValue())); }
    void GetValues(const TValuesProc& proc) override {
        GetPointFieldIdents([&](std::string_view name) { proc(std::string{name}); });
    }
    void SetValue(std::string_view text) override {
        const std::string trimmed{Trim(text)};
        const std::optional<std::int32_t> field =
            trimmed.empty() ? std::optional<std::int32_t>{0} : IdentToPointField(trimmed);
        if (!field) return;
        WriteInUndoStep(*this, [&] { SetOrdValue(*field); });
    }
};

// One status bit by its short name.
class TVelStatusProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelStatusProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return kListAttributes | attrReadOnly; }
    std::string GetValue() override { return StatusBitToStr(static_cast<std::uint32_t>(GetOrdValue())); }
    void GetValues(const TValuesProc& proc) override {
        for (int bit = 0; bit < 32; ++bit) {
            const std::uint32_t mask = 1u << bit;
            if ((GetStatusBitsMask() & mask) != 0) proc(StatusBitToStr(mask));
        }
    }
    void SetValue(std::string_view text) override {
        const std::uint32_t mask = IdentToStatusBit(Trim(text));
        WriteInUndoStep(*this, [&] { SetOrdValue(mask); });
    }
};

class TVelStatusesProperty;

// One bit of a status set: True or False. A change sets or clears only this bit in each instance's own value.
class TVelStatusItemProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelStatusItemProperty, TVelIntegerProperty)
    void SetBit(TVelPropertyEditor& parent, std::uint32_t mask) {
        parent_ = &parent;
        mask_ = mask;
        for (int i = 0; i < Count(); ++i) {
            const TPropEntry& entry = parent.Entries()[static_cast<std::size_t>(i)];
            SetPropEntry(i, *entry.instance, *entry.property);
        }
    }
    bool IsWritable() override { return true; }
    bool AllEqual() override {
        for (int i = 1; i < Count(); ++i) {
            if (State(i) != State(0)) return false;
        }
        return true;
    }
    TPropertyAttributes GetAttributes() override { return kListAttributes | attrReadOnly; }
    std::string GetName() const override { return StatusBitToStr(mask_); }
    std::string GetValue() override { return State(0) ? "True" : "False"; }
    void GetValues(const TValuesProc& proc) override {
        proc("False");
        proc("True");
    }
    void SetValue(std::string_view text) override {
        const std::string trimmed{Trim(text)};
        bool on = false;
        if (EqualsNoCase(trimmed, "True")) {
            on = true;
        } else if (!EqualsNoCase(trimmed, "False")) {
            return;
        }
        for (const TPropEntry& entry : parent_->Entries()) {
            const std::int64_t own = entry.property->GetOrdinal(*entry.instance);
            const std::int64_t value = on ? own | mask_ : own & ~static_cast<std::int64_t>(mask_);
            if (value != own && entry.property->HasSetter()) entry.property->SetOrdinal(*entry.instance, value);
        }
        Modified();
    }

private:
    bool State(int index) const { return (GetOrdValueAt(index) & mask_) != 0; }
    TVelPropertyEditor* parent_ = nullptr;
    std::uint32_t mask_ = 0;
};

class TVelStatusesProperty : public TVelSetProperty {
    VELMORA_PROPERTY_EDITOR(TVelStatusesProperty, TVelSetProperty)
    TPropertyAttributes GetAttributes() override {
        return attrSubProperties | attrDialog | attrMultiSelect | attrReadOnly;
    }
    std::string GetValue() override {
        return "[" + StatusesToStr(static_cast<std::uint32_t>(GetOrdValue()) & OfferedBits()) + "]";
    }
    void GetProperties(const TPropertyEditorProc& proc) override {
        const std::uint32_t offered = OfferedBits();
        for (int bit = 0; bit < 32; ++bit) {
            const std::uint32_t mask = 1u << bit;
            if ((offered & mask) == 0) continue;
            auto row = std::make_unique<TVelStatusItemProperty>(Designer(), Count());
            row->SetBit(*this, mask);
            row->SetInspector(Inspector());
            proc(std::move(row));
        }
    }
    void Edit() override {
        std::uint32_t selected = static_cast<std::uint32_t>(GetOrdValue());
        if (!ExecuteSelectStatusesDlg(OfferedBits(), selected)) return;
        WriteInUndoStep(*this, [&] { SetOrdValue(selected); });
    }

protected:
    virtual std::uint32_t OfferedBits() const { return GetStatusBitsMask(); }
};

class TVelUserStatusesProperty : public TVelStatusesProperty {
    VELMORA_PROPERTY_EDITOR(TVelUserStatusesProperty, TVelStatusesProperty)

protected:
    std::uint32_t OfferedBits() const override { return GetUserStatusMask(); }
};

// Source and destination kinds: the kinds that every edited item accepts.
template <bool Destination>
class TDataKindProperty : public TVelEnumProperty {
public:
    static constexpr std::string_view kClassName = Destination ? "TDataDstKindProperty" : "TDataSrcKindProperty";
    using TVelEnumProperty::TVelEnumProperty;
    TPropertyAttributes GetAttributes() override { return TVelEnumProperty::GetAttributes() | attrReadOnly; }
    void GetValues(const TValuesProc& proc) override {
        const TSchemeDataKinds allowed = Allowed();
        const int last = Destination ? 2 : 4;
        for (int value = 0; value <= last; ++value) {
            if (allowed.Has(static_cast<TSchemeDataSourceKind>(value))) {
                proc(OrdinalToText(GetPropType(), value));
            }
        }
    }
    void SetValue(std::string_view text) override {
        const TypeInfo& type = GetPropType();
        const auto entry =
            std::ranges::find_if(type.names, [&](const TIdentMapEntry& e) { return EqualsNoCase(e.name, text); });
        if (entry == type.names.end() || !Allowed().Has(static_cast<TSchemeDataSourceKind>(entry->value))) {
            Modified();
            return;
        }
        TVelEnumProperty::SetValue(text);
    }

private:
    TSchemeDataKinds Allowed() const {
        TSchemeDataKinds allowed = TSchemeDataKinds::FromBits(~std::uint64_t{0});
        for (int i = 0; i < Count(); ++i) {
            const auto* const item = dynamic_cast<const TVelCustomActionItem*>(GetComponent(i));
            if (item == nullptr) return {};
            allowed = allowed & (Destination ? item->GetDstKinds() : item->GetSrcKinds());
        }
        return allowed;
    }
};

// Variables of the scheme by name.
class TVelVarNameListProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelVarNameListProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrSubProperties | attrSortList; }
    void GetValues(const TValuesProc& proc) override {
        if (TDesignScheme* const scheme = EditorDesignScheme(*this)) {
            TStringList names;
            scheme->GetVarNameList(names, false);
            for (int i = 0; i < names.Count(); ++i) proc(names[i]);
        }
    }
    void SetValue(std::string_view text) override {
        const std::string name{Trim(text)};
        if (!name.empty()) {
            TDesignScheme* const scheme = EditorDesignScheme(*this);
            if (scheme == nullptr) return;
            if (!scheme->VarExists(name))
                throw Exception{Format("Неизвестная переменная \"%s\""_cp, std::string{text})};
        }
        WriteInUndoStep(*this, [&] { SetStrValue(name); });
    }
};

// Conditions and actions: the dialog of the first item's kind, applied to the items of every selected instance.
class TVelExecItemProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TVelExecItemProperty, TVelClassProperty)
    TPropertyAttributes GetAttributes() override {
        return attrSubProperties | attrDialog | attrMultiSelect | attrReadOnly;
    }
    std::string GetValue() override {
        if (const auto* const item = dynamic_cast<const IConditionDescription*>(GetObjectValueAt(0))) {
            return item->ConditionText();
        }
        return {};
    }
    void Edit() override {
        std::vector<TObject*> items;
        for (int i = 0; i < Count(); ++i) {
            if (TObject* const item = GetObjectValueAt(i)) items.push_back(item);
        }
        if (items.empty()) return;
        IVelDesigner* const designer = Designer();
        const std::unique_ptr<TVelDesignerUndoData> undo =
            designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
        if (!EditExecItems(items, ContextComponent())) return;
        if (undo) designer->StoreUndoData(*undo);
        Modified();
    }

protected:
    virtual TComponent* ContextComponent() { return dynamic_cast<TComponent*>(FirstInstance(*this)); }
};

class TMenuItemGetEnabledExecItemProperty : public TVelExecItemProperty {
    VELMORA_PROPERTY_EDITOR(TMenuItemGetEnabledExecItemProperty, TVelExecItemProperty)
    TPropertyAttributes GetAttributes() override {
        return TVelExecItemProperty::GetAttributes() & static_cast<TPropertyAttributes>(~attrMultiSelect);
    }
    // A condition is described through its menu's scheme; a menu on no scheme describes none.
    std::string GetValue() override {
        const TComponent* const menu = ContextComponent();
        if (menu == nullptr || FindOwnerScheme(menu) == nullptr) return {};
        return TVelExecItemProperty::GetValue();
    }

protected:
    TComponent* ContextComponent() override {
        const auto* const item = dynamic_cast<const TCollectionItem*>(FirstInstance(*this));
        if (item == nullptr || item->Collection() == nullptr) return nullptr;
        return dynamic_cast<TMsCustomPopupMenu*>(item->Collection()->Owner());
    }
};

// Collections

// The text of a collection's row and of its entries' rows.
struct TCollectionConfig {
    std::string_view countFormat;                         // "%d" with the number of entries
    std::string (*entryCaption)(const TCollectionItem&);  // the caption of an entry's row
    std::string (*entryValue)(const TCollectionItem&);    // its value, or null for none
    bool rebuild = true;                                  // a dialog run rebuilds the rows
    bool lock = true;                                     // the rows are kept while a dialog runs
    bool (*edit)(TVelPropertyEditor& editor) = nullptr;   // the collection's dialog, or null
    bool dialogWithoutEdit = false;                       // shows the button although there is no dialog
    bool (*editEntry)(TCollectionItem& entry) = nullptr;  // the dialog of one entry's row, or null
    bool shownReadOnly = false;                           // the rows are drawn as read-only, dialogs aside
    bool undoStep = false;                                // a dialog's OK is one undo step
};

std::string NumberedCaption(std::string_view format, const TCollectionItem& item) {
    return Format(format, item.Index() + 1);
}

// A column's caption comes from its field and is not published: it is read from the column itself.
std::string ColumnValue(const TCollectionItem& item) {
    const auto* const column = dynamic_cast<const TCustomGridColumn*>(&item);
    if (column == nullptr) return {};
    const PropertyInfo* const width = column->Class().FindProperty("OrigWidth");
    std::string value = column->Caption() + "; " + (width != nullptr ? width->GetText(*column) : std::string{});
    if (!column->Visible()) value += "; "_cp + std::string{" скрыт"_cp};
    return value;
}

// Zones: the dialog edits a copy of the first element's zones; every element takes the result inside one step.
bool EditZones(TVelPropertyEditor& editor) {
    auto* const zones = dynamic_cast<TIndicatorZones*>(editor.GetObjectValueAt(0));
    if (zones == nullptr) return false;
    TIndicatorZones copy;
    copy.Assign(*zones);
    if (!EditIndicatorZones(copy)) return false;
    WriteInUndoStep(editor, [&] { editor.SetObjectValue(&copy); });
    return true;
}

bool EditMenuItems(TVelPropertyEditor& editor) {
    auto* const menu = dynamic_cast<TMsCustomPopupMenu*>(editor.GetComponent(0));
    return menu != nullptr && ExecuteElementPopupDlg(*menu, -1, -1);
}

const TCollectionConfig kZonesConfig{
    "%d зон"_cp, [](const TCollectionItem& i) { return NumberedCaption("Зона %d"_cp, i); }, nullptr, true, true,
    &EditZones};
// The animation dialog of the element that owns the items, with the project's status bits when it has a project.
bool EditAnimationItems(TVelPropertyEditor& editor) {
    auto* const items = dynamic_cast<TMsAnimationItems*>(editor.GetObjectValueAt(0));
    auto* const animation = items != nullptr ? dynamic_cast<TMsCustomAnimation*>(items->Owner()) : nullptr;
    if (animation == nullptr) return false;
    std::array<StatusBitRecord, 34> bits{};
    int count = 0;
    TDesignScheme* scheme = nullptr;
    if (FindDesignSchemeOf(animation, scheme) && scheme->TreeItem() != nullptr &&
        scheme->TreeItem()->ServerModule() != nullptr) {
        count = scheme->TreeItem()->ServerModule()->GetStatusBitTable(bits);
    }
    return ExecuteAnimationDlg(*animation, std::span{bits}.first(static_cast<std::size_t>(count)));
}

const TCollectionConfig kAniItemsConfig{"%d условий"_cp,
                                        [](const TCollectionItem& i) {
                                            const auto* const item = dynamic_cast<const TMsAnimationItem*>(&i);
                                            if (item != nullptr && item->DefaultItem())
                                                return std::string{"Условие по умолчанию"_cp};
                                            return NumberedCaption("Условие %d"_cp, i);
                                        },
                                        nullptr,
                                        true,
                                        true,
                                        &EditAnimationItems,
                                        false,
                                        nullptr,
                                        false,
                                        true};
const TCollectionConfig kFramesConfig{
    "%d кадров "_cp, [](const TCollectionItem& i) { return NumberedCaption("Кадр %d"_cp, i); }, nullptr, true, true};
const TCollectionConfig kMenuItemsConfig{"%d команд"_cp,
                                         [](const TCollectionItem& i) { return NumberedCaption("Команда %d"_cp, i); },
                                         [](const TCollectionItem& i) {
                                             const auto* const item = dynamic_cast<const TMsMenuItem*>(&i);
                                             return item != nullptr ? item->Text() : std::string{};
                                         },
                                         true,
                                         true,
                                         &EditMenuItems};
const TCollectionConfig kTankSectionsConfig{
    {}, [](const TCollectionItem& i) { return NumberedCaption("Section%d", i); }, nullptr, true, true, nullptr, true};
const TCollectionConfig kLegendColumnsConfig{
    "%d столбцов "_cp, [](const TCollectionItem& i) { return NumberedCaption("Столбец %d"_cp, i); }, &ColumnValue,
    false, false};
// A channel's row: what it shows, or why it shows nothing.
std::string ChannelValue(const TCollectionItem& item) {
    const auto* const channel = dynamic_cast<const TTrendViewChannel*>(&item);
    if (channel == nullptr) return {};
    std::string source;
    if (channel->GetValueKind() == TTrendValueKind::tsPoint) {
        if (channel->GetPointId() <= 0) return "Канал не связан с точкой"_cp;
        source = channel->GetPointName();
        if (source.empty()) return "Точка не найдена"_cp;
    } else if (channel->GetValueKind() == TTrendValueKind::tsVar) {
        source = channel->GetVarName();
        if (source.empty()) return "Канал не связан с переменной"_cp;
        TDesignScheme* scheme = nullptr;
        const auto* const view = channel->View();
        if (view == nullptr || !FindDesignSchemeOf(view, scheme) || !scheme->VarExists(source)) {
            return "Переменная не найдена"_cp;
        }
    } else {
        return {};
    }
    return Format("%s, \"%s\"", source, channel->GetDescription());
}

// The channel dialog of the trend that owns the channels, with one channel chosen or none (-1).
bool EditChannelsOf(TCollection* collection, int select) {
    auto* const channels = dynamic_cast<TTrendViewChannels*>(collection);
    return channels != nullptr && channels->View() != nullptr && EditTrendViewChannels(*channels->View(), select);
}

const TCollectionConfig kChannelsConfig{
    "%d Каналов"_cp,
    [](const TCollectionItem& i) { return NumberedCaption("Канал %d"_cp, i); },
    &ChannelValue,
    true,
    true,
    [](TVelPropertyEditor& editor) {
        return EditChannelsOf(dynamic_cast<TCollection*>(editor.GetObjectValueAt(0)), -1);
    },
    false,
    [](TCollectionItem& entry) { return EditChannelsOf(entry.Collection(), entry.Index()); },
    true,
    true};
const TCollectionConfig kEventColumnsConfig{
    "%d столбцов"_cp, [](const TCollectionItem& i) { return NumberedCaption("Столбец %d"_cp, i); }, &ColumnValue, false,
    false};

// Runs a dialog with the inspector's rows kept until it is over, however it ends.
template <class Dialog>
bool WithInspectorLocked(TVelPropertyEditor& editor, Dialog dialog) {
    editor.SetInspectorLock(true);
    const struct Unlock {
        TVelPropertyEditor& editor;
        ~Unlock() { editor.SetInspectorLock(false); }
    } unlock{editor};
    return dialog();
}

// One entry of a collection; it edits the entry's own properties. The entry is found by its place each time, since a
// dialog may replace or take the collection's entries while the row still shows.
class TSchemeCollectionEntryProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TSchemeCollectionEntryProperty, TVelClassProperty)
    void SetEntry(const TCollectionConfig& config, TCollection& collection, int index) {
        config_ = &config;
        collection_ = &collection;
        index_ = index;
    }
    bool AllEqual() override { return true; }
    TPropertyAttributes GetAttributes() override {
        return attrSubProperties | attrReadOnly | (config_->editEntry != nullptr ? attrDialog : 0) |
               (config_->shownReadOnly ? attrDisplayReadOnly : 0);
    }
    std::string GetName() const override {
        const TCollectionItem* const entry = Entry();
        return entry != nullptr ? config_->entryCaption(*entry) : std::string{};
    }
    void Edit() override {
        TCollectionItem* const entry = Entry();
        if (config_->editEntry == nullptr || entry == nullptr) return;
        const bool done = WithInspectorLocked(*this, [&] {
            return config_->undoStep ? EditInUndoStep(*this, [&] { return config_->editEntry(*entry); })
                                     : config_->editEntry(*entry);
        });
        if (!done) return;
        // The dialog may have added or taken entries: the rows of the whole collection are made again.
        if (config_->rebuild && Inspector() != nullptr) Inspector()->PostRebuildKeepPath();
        Modified();
    }
    std::string GetValue() override {
        const TCollectionItem* const entry = Entry();
        return entry != nullptr && config_->entryValue != nullptr ? config_->entryValue(*entry) : std::string{};
    }
    void SetValue(std::string_view /*text*/) override {}
    void SetInspectorLock(bool locked) override {
        if (config_->lock && Inspector() != nullptr) Inspector()->SetRebuildLock(locked);
    }
    void GetProperties(const TPropertyEditorProc& proc) override {
        TCollectionItem* const entry = Entry();
        if (entry == nullptr) return;
        TPersistent* const objects[] = {entry};
        GetComponentProperties(objects, Designer(), proc, Inspector());
    }

private:
    TCollectionItem* Entry() const { return index_ < collection_->Count() ? &collection_->Item(index_) : nullptr; }

    const TCollectionConfig* config_ = nullptr;
    TCollection* collection_ = nullptr;
    int index_ = 0;
};

class TSchemeCollectionProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TSchemeCollectionProperty, TVelClassProperty)
    void Configure(const TCollectionConfig& config) { config_ = &config; }
    TPropertyAttributes GetAttributes() override {
        TPropertyAttributes attributes = attrSubProperties | attrReadOnly;
        if (config_->edit != nullptr || config_->dialogWithoutEdit) attributes |= attrDialog;
        if (config_->shownReadOnly) attributes |= attrDisplayReadOnly;
        return attributes;
    }
    std::string GetValue() override {
        if (config_->countFormat.empty()) return {};
        const auto* const collection = dynamic_cast<const TCollection*>(GetObjectValueAt(0));
        return Format(config_->countFormat, collection != nullptr ? collection->Count() : 0);
    }
    void GetProperties(const TPropertyEditorProc& proc) override {
        TVelClassProperty::GetProperties(proc);
        auto* const collection = dynamic_cast<TCollection*>(GetObjectValueAt(0));
        if (collection == nullptr) return;
        for (int i = 0; i < collection->Count(); ++i) {
            auto row = std::make_unique<TSchemeCollectionEntryProperty>(Designer(), 0);
            row->SetEntry(*config_, *collection, i);
            row->SetInspector(Inspector());
            proc(std::move(row));
        }
    }
    void SetInspectorLock(bool locked) override {
        if (config_->lock && Inspector() != nullptr) Inspector()->SetRebuildLock(locked);
    }
    void ValueChanged() override {
        if (config_->rebuild && Inspector() != nullptr) Inspector()->PostRebuildKeepPath();
    }
    void Edit() override {
        if (config_->edit == nullptr) return;
        const bool done = WithInspectorLocked(*this, [&] {
            return config_->undoStep ? EditInUndoStep(*this, [&] { return config_->edit(*this); })
                                     : config_->edit(*this);
        });
        if (!done) return;
        ValueChanged();
        Modified();
    }

private:
    const TCollectionConfig* config_ = nullptr;
};

// One action of a menu command, numbered from 1. Its kind's dialog opens when the command belongs to a menu.
class TMsMenuExecItemProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TMsMenuExecItemProperty, TVelClassProperty)
    void SetAction(TVelCustomExecItem& action, int number, TMsCustomPopupMenu* menu) {
        action_ = &action;
        number_ = number;
        menu_ = menu;
    }
    bool AllEqual() override { return true; }
    TPropertyAttributes GetAttributes() override {
        return attrSubProperties | attrReadOnly | (HasDialog() ? attrDialog : 0);
    }
    std::string GetName() const override { return Format("Действие %d"_cp, number_); }
    std::string GetValue() override { return ExecItemKindText(*action_); }
    void SetValue(std::string_view /*text*/) override {}
    void SetInspectorLock(bool locked) override {
        if (Inspector() != nullptr) Inspector()->SetRebuildLock(locked);
    }
    void Edit() override {
        if (!HasDialog()) return;
        const bool done = WithInspectorLocked(*this, [&] { return EditExecItem(*action_, menu_); });
        if (done) Modified();
    }
    void GetProperties(const TPropertyEditorProc& proc) override {
        TPersistent* const objects[] = {action_};
        GetComponentProperties(objects, Designer(), proc, Inspector());
    }

private:
    bool HasDialog() const { return menu_ != nullptr && IsExecItemKindEditable(action_); }
    TVelCustomExecItem* action_ = nullptr;
    int number_ = 0;
    TMsCustomPopupMenu* menu_ = nullptr;
};

// The actions of a menu command: the executor's own rows, then one row per action.
class TMsMenuItemExecutorProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TMsMenuItemExecutorProperty, TVelClassProperty)
    TPropertyAttributes GetAttributes() override { return attrSubProperties | attrDialog | attrReadOnly; }
    std::string GetValue() override {
        const auto* const executor = dynamic_cast<const TVelCustomEventExecutor*>(GetObjectValueAt(0));
        return Format("%d действий"_cp, executor != nullptr ? executor->GetActionCount() : 0);
    }
    void GetProperties(const TPropertyEditorProc& proc) override {
        TVelClassProperty::GetProperties(proc);
        auto* const executor = dynamic_cast<TVelCustomEventExecutor*>(GetObjectValueAt(0));
        if (executor == nullptr) return;
        auto* const menu = dynamic_cast<TMsCustomPopupMenu*>(executor->GetOwner());
        for (int i = 0; i < executor->GetActionCount(); ++i) {
            auto row = std::make_unique<TMsMenuExecItemProperty>(Designer(), 0);
            row->SetAction(executor->GetAction(i), i + 1, menu);
            row->SetInspector(Inspector());
            proc(std::move(row));
        }
    }
    void ValueChanged() override {
        if (Inspector() != nullptr) Inspector()->PostRebuildKeepPath();
    }
    void Edit() override {
        const auto* const item = dynamic_cast<const TMsMenuItem*>(GetComponent(0));
        TMsCustomPopupMenu* const menu = item != nullptr ? item->Menu() : nullptr;
        if (menu == nullptr || !ExecuteElementPopupDlg(*menu, item->Index(), -1)) return;
        ValueChanged();
        Modified();
    }
};

// A count that a collection publishes: a change rebuilds the rows.
class TSchemeCountProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TSchemeCountProperty, TVelIntegerProperty)
    void Configure(const bool& multiSelect) { multiSelect_ = multiSelect; }
    TPropertyAttributes GetAttributes() override {
        TPropertyAttributes attributes = TVelIntegerProperty::GetAttributes();
        if (!multiSelect_) attributes &= static_cast<TPropertyAttributes>(~attrMultiSelect);
        return attributes;
    }
    void SetValue(std::string_view text) override {
        TVelIntegerProperty::SetValue(text);
        ValueChanged();
    }
    void ValueChanged() override {
        if (Inspector() != nullptr) Inspector()->PostRebuildKeepPath();
    }

private:
    bool multiSelect_ = true;
};
// The channel count: typed, or set in the trend's channel dialog.
class TTrendChannelCountProperty : public TSchemeCountProperty {
    VELMORA_PROPERTY_EDITOR(TTrendChannelCountProperty, TSchemeCountProperty)
    TPropertyAttributes GetAttributes() override { return attrDialog; }
    void Edit() override {
        auto* const channels = dynamic_cast<TTrendViewChannels*>(GetComponent(0));
        if (channels == nullptr || !EditInUndoStep(*this, [&] { return EditChannelsOf(channels, -1); })) return;
        ValueChanged();
        Modified();
    }
};

constexpr bool kMultiSelect = true;
constexpr bool kSingleSelect = false;

// A Boolean that shows or hides other rows.
class TSchemeRebuildBoolProperty : public TVelBoolProperty {
    VELMORA_PROPERTY_EDITOR(TSchemeRebuildBoolProperty, TVelBoolProperty)
    void SetValue(std::string_view text) override {
        TVelBoolProperty::SetValue(text);
        if (Inspector() != nullptr) Inspector()->PostRebuildKeepPath();
    }
};

// Which side a scale moves to, named after the direction of its trend.
class TTrendScaleAnotherSideProperty : public TVelBoolProperty {
    VELMORA_PROPERTY_EDITOR(TTrendScaleAnotherSideProperty, TVelBoolProperty)
    std::string GetName() const override {
        const TPersistent* const scale = GetComponent(0);
        const TCustomTrendView* view = nullptr;
        bool timeScale = false;
        if (const auto* const time = dynamic_cast<const TTrendTimeScale*>(scale)) {
            view = time->View();
            timeScale = true;
        } else if (const auto* const value = dynamic_cast<const TTrendValueScale*>(scale)) {
            view = value->View();
        }
        if (view != nullptr && view->TrendKind() == TTrendKind::tkHorzLine) {
            return timeScale ? "Шкала сверху"_cp : "Шкала справа"_cp;
        }
        if (view != nullptr && view->TrendKind() == TTrendKind::tkVertLine) {
            return timeScale ? "Шкала справа"_cp : "Шкала сверху"_cp;
        }
        return "Переместить шкалу"_cp;
    }
};

// Field numbers shown by their captions.
template <std::string (*Caption)(int)>
class TSchemeFieldNoProperty : public TVelIntegerProperty {
public:
    static constexpr std::string_view kClassName = "TSchemeFieldNoProperty";
    using TVelIntegerProperty::TVelIntegerProperty;
    TPropertyAttributes GetAttributes() override { return TVelIntegerProperty::GetAttributes() | attrReadOnly; }
    std::string GetValue() override { return Caption(static_cast<int>(GetOrdValue())); }
};
std::string LegendFieldCaption(int field) {
    return TTrendLegendColumn2::DefaultCaption(field);
}

// The descriptors

template <class Family, auto& Config>
std::unique_ptr<TVelPropertyEditor> MakeConfigured(IVelDesigner* designer, int count) {
    auto editor = std::make_unique<Family>(designer, count);
    editor->Configure(Config);
    return editor;
}

template <class Family>
std::unique_ptr<TVelPropertyEditor> MakePlain(IVelDesigner* designer, int count) {
    return std::make_unique<Family>(designer, count);
}

constexpr TTypeKindMask kOrdinalKinds =
    KindBit(TypeKind::Integer) | KindBit(TypeKind::Enumeration) | KindBit(TypeKind::Boolean);
constexpr TTypeKindMask kIntegerKind = KindBit(TypeKind::Integer);
constexpr TTypeKindMask kStringKind = KindBit(TypeKind::String);
constexpr TTypeKindMask kObjectKinds = KindBit(TypeKind::Object) | KindBit(TypeKind::Collection);
constexpr TTypeKindMask kCollectionKind = KindBit(TypeKind::Collection);

#define NAME_TABLE(Name, ...)                            \
    const TNameTableConfig k##Name##Config{__VA_ARGS__}; \
    const TPropertyEditorClass k##Name##Class{#Name, &MakeConfigured<TSchemeNameTableProperty, k##Name##Config>};

NAME_TABLE(TIndicatorImageStyleProperty, kImageStyles)
NAME_TABLE(TUnitsPlaceProperty, kUnitsPlaces)
NAME_TABLE(TLineBackColorKindProperty, kLineBackColorKinds)
NAME_TABLE(TLineFrameColorKindProperty, kLineFrameColorKinds)
NAME_TABLE(TAniCaptionKindProperty, kCaptionKinds)
NAME_TABLE(TOrientProperty, kOrients)
NAME_TABLE(TBorderStyleProperty, kBorderStyles)
NAME_TABLE(TTrendViewTrendKindProperty, kTrendKinds)
NAME_TABLE(TTrendViewTrendStyleProperty, kTrendStyles, nullptr, false)
NAME_TABLE(TTrendChannelKindProperty, kChannelKinds)
NAME_TABLE(TBlindStyleProperty, kBlindStyles)
NAME_TABLE(TAxisKindArrowRectProperty, kRectAxisKinds)
NAME_TABLE(TAxisKindCircleProperty, kCircleAxisKinds)
NAME_TABLE(TAxisKindArrowCornerProperty, kCornerAxisKinds)
NAME_TABLE(TPointerTipProperty, kPointerTips)
NAME_TABLE(TArrowPointerKindProperty, kPointerKinds)
NAME_TABLE(TPointerCenterLayoutProperty, kCenterLayouts)
NAME_TABLE(TLabelShowProperty, kLabelShows)
NAME_TABLE(TLineFrameTypeProperty, TIdentMap{kFrameTypes}.first(2))
NAME_TABLE(TIndicatorTickPlaceProperty, {}, &TickPlaceTable)
NAME_TABLE(TIndicatorBorderProperty, {}, &FrameTypeTable)
NAME_TABLE(TTankInputProperty, {}, &TankInputTable)
NAME_TABLE(TTickSideProperty, {}, &TickSideTable)
NAME_TABLE(TToolTipPlaceProperty, ToolTipPlaceCaptions())
NAME_TABLE(TValueLabelPositionProperty, kValueLabelPlaces)
#undef NAME_TABLE

#define COLLECTION(Name, Config) \
    const TPropertyEditorClass k##Name##Class{#Name, &MakeConfigured<TSchemeCollectionProperty, Config>};
COLLECTION(TIndicatorZonesProperty, kZonesConfig)
COLLECTION(TAniItemsProperty, kAniItemsConfig)
COLLECTION(TAniFramesProperty, kFramesConfig)
COLLECTION(TMsMenuItemsProperty, kMenuItemsConfig)
COLLECTION(TTankSectionsProperty, kTankSectionsConfig)
COLLECTION(TTrendLegendColumnsProperty, kLegendColumnsConfig)
COLLECTION(TMsEventGridColumnsProperty, kEventColumnsConfig)
COLLECTION(TTrendChannelsProperty, kChannelsConfig)
#undef COLLECTION

#define COUNT(Name, Multi) \
    const TPropertyEditorClass k##Name##Class{#Name, &MakeConfigured<TSchemeCountProperty, Multi>};
COUNT(TIndicatorZoneCountProperty, kMultiSelect)
COUNT(TAniItemCountProperty, kMultiSelect)
COUNT(TAniFrameCountProperty, kMultiSelect)
COUNT(TMsMenuItemCountProperty, kSingleSelect)
COUNT(TTankSectionCountProperty, kMultiSelect)
COUNT(TTrendLegendColumnCountProperty, kMultiSelect)
COUNT(TMsEventGridColumnCountProperty, kMultiSelect)
#undef COUNT

const TPropertyEditorClass kPointFormatClass{"TVelPointFormatProperty",
                                             &MakeConfigured<TSchemeTextListProperty, kPointFormats>};
const TPropertyEditorClass kOperationClass{"TVelOperationProperty",
                                           &MakeConfigured<TSchemeTextListProperty, kShellVerbs>};
const TPropertyEditorClass kLegendFieldNoClass{"TTrendLegendFieldNoProperty",
                                               &MakePlain<TSchemeFieldNoProperty<&LegendFieldCaption>>};
const TPropertyEditorClass kEventFieldNoClass{"TMsEventGridFieldNoProperty",
                                              &MakePlain<TSchemeFieldNoProperty<&EventColumnCaption>>};
const TPropertyEditorClass kLegendLayoutClass{"TTrendLegendDefaultLayoutProperty",
                                              &MakePlain<TSchemeRebuildBoolProperty>};
const TPropertyEditorClass kEventLayoutClass{"TMsEventGridDefaultLayoutProperty",
                                             &MakePlain<TSchemeRebuildBoolProperty>};

struct TNamedEditor {
    std::string_view name;
    TSchemeEditorClass editor;
};

const std::unordered_map<std::string_view, TSchemeEditorClass>& EditorTable() {
    static const std::unordered_map<std::string_view, TSchemeEditorClass> table = [] {
        std::unordered_map<std::string_view, TSchemeEditorClass> map;
        const auto add = [&](const TPropertyEditorClass& cls, TTypeKindMask kinds) { map[cls.name] = {&cls, kinds}; };
        for (const TPropertyEditorClass* cls : {&kTIndicatorImageStylePropertyClass,
                                                &kTUnitsPlacePropertyClass,
                                                &kTLineBackColorKindPropertyClass,
                                                &kTLineFrameColorKindPropertyClass,
                                                &kTAniCaptionKindPropertyClass,
                                                &kTOrientPropertyClass,
                                                &kTBorderStylePropertyClass,
                                                &kTTrendViewTrendKindPropertyClass,
                                                &kTTrendViewTrendStylePropertyClass,
                                                &kTTrendChannelKindPropertyClass,
                                                &kTBlindStylePropertyClass,
                                                &kTAxisKindArrowRectPropertyClass,
                                                &kTAxisKindCirclePropertyClass,
                                                &kTAxisKindArrowCornerPropertyClass,
                                                &kTPointerTipPropertyClass,
                                                &kTArrowPointerKindPropertyClass,
                                                &kTPointerCenterLayoutPropertyClass,
                                                &kTLabelShowPropertyClass,
                                                &kTLineFrameTypePropertyClass,
                                                &kTIndicatorTickPlacePropertyClass,
                                                &kTIndicatorBorderPropertyClass,
                                                &kTTankInputPropertyClass,
                                                &kTTickSidePropertyClass,
                                                &kTToolTipPlacePropertyClass,
                                                &kTValueLabelPositionPropertyClass}) {
            add(*cls, kOrdinalKinds);
        }
        for (const TPropertyEditorClass* cls :
             {&kTIndicatorZonesPropertyClass, &kTAniItemsPropertyClass, &kTAniFramesPropertyClass,
              &kTMsMenuItemsPropertyClass, &kTTankSectionsPropertyClass, &kTTrendLegendColumnsPropertyClass,
              &kTMsEventGridColumnsPropertyClass, &kTTrendChannelsPropertyClass}) {
            add(*cls, kCollectionKind);
        }
        for (const TPropertyEditorClass* cls :
             {&kTIndicatorZoneCountPropertyClass, &kTAniItemCountPropertyClass, &kTAniFrameCountPropertyClass,
              &kTMsMenuItemCountPropertyClass, &kTTankSectionCountPropertyClass, &kTTrendLegendColumnCountPropertyClass,
              &kTMsEventGridColumnCountPropertyClass, &kLegendFieldNoClass, &kEventFieldNoClass}) {
            add(*cls, kIntegerKind);
        }
        add(EditorClassOf<TTrendChannelCountProperty>(), kIntegerKind);
        add(EditorClassOf<TTrendScaleAnotherSideProperty>(), KindBit(TypeKind::Boolean));
        add(EditorClassOf<TMsMenuItemExecutorProperty>(), kObjectKinds);
        add(kPointFormatClass, kStringKind);
        add(kOperationClass, kStringKind);
        add(kLegendLayoutClass, KindBit(TypeKind::Boolean));
        add(kEventLayoutClass, KindBit(TypeKind::Boolean));
        add(EditorClassOf<TVelMultiLineStringProperty>(), kStringKind);
        add(EditorClassOf<TVelBasicTypeProperty>(), kOrdinalKinds);
        add(EditorClassOf<TVelPointFieldProperty>(), kIntegerKind);
        add(EditorClassOf<TVelStatusProperty>(), kIntegerKind);
        add(EditorClassOf<TVelStatusesProperty>(), kIntegerKind | KindBit(TypeKind::Set));
        add(EditorClassOf<TVelUserStatusesProperty>(), kIntegerKind | KindBit(TypeKind::Set));
        add(EditorClassOf<TDataKindProperty<false>>(), KindBit(TypeKind::Enumeration));
        add(EditorClassOf<TDataKindProperty<true>>(), KindBit(TypeKind::Enumeration));
        add(EditorClassOf<TVelVarNameListProperty>(), kStringKind);
        add(EditorClassOf<TVelExecItemProperty>(), kObjectKinds);
        add(EditorClassOf<TMenuItemGetEnabledExecItemProperty>(), kObjectKinds);
        // The designer's own editors, named by the same tables.
        add(EditorClassOf<TVelComponentNameProperty>(), kStringKind);
        add(EditorClassOf<TVelComponentLinkProperty>(), KindBit(TypeKind::Reference));
        add(EditorClassOf<TVelFontProperty>(), kObjectKinds);
        add(EditorClassOf<TVelOrigFontProperty>(), kObjectKinds);
        add(EditorClassOf<TVelLeftProperty>(), kIntegerKind);
        add(EditorClassOf<TVelTopProperty>(), kIntegerKind);
        add(EditorClassOf<TVelWidthProperty>(), kIntegerKind);
        add(EditorClassOf<TVelHeightProperty>(), kIntegerKind);
        add(EditorClassOf<TVelFontNameProperty>(), kStringKind);
        add(EditorClassOf<TVelFontCharsetProperty>(), kIntegerKind);
        add(EditorClassOf<TVelOrigFontOrientationProperty>(), kIntegerKind);
        add(EditorClassOf<TVelHexIntProperty>(), kIntegerKind);
        add(EditorClassOf<TVelScaleProperty>(), KindBit(TypeKind::Float));
        AddObjectPropertyEditors(add);
        AddEventPropertyEditors(add);
        return map;
    }();
    return table;
}

}  // namespace

const TSchemeEditorClass* FindSchemeEditorClass(std::string_view name) {
    const auto& table = EditorTable();
    const auto found = table.find(name);
    return found != table.end() ? &found->second : nullptr;
}

void EnumSchemeEditorClasses(const std::function<void(std::string_view, const TSchemeEditorClass&)>& receive) {
    for (const auto& [name, editor] : EditorTable()) receive(name, editor);
}

}  // namespace velmora
