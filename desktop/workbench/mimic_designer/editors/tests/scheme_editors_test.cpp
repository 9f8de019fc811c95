// The registrations of scheme component properties and the editors behind them, without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <set>

#include "desktop/common/forms/base_forms.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/controls/hot_spot.h"
#include "desktop/mimic/controls/scheme_action.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "desktop/mimic/indicators/value_view.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "desktop/mimic/shapes/bevel.h"
#include "desktop/mimic/shapes/lines.h"
#include "desktop/mimic/shapes/panel.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/shapes/tab_control.h"
#include "desktop/mimic/shapes/tubes.h"
#include "desktop/mimic/tanks/std_tanks.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/mimic/views/hist_trend.h"
#include "desktop/mimic/views/trend_elements.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/trends/dialogs/trend_channels_dialog.h"
#include "desktop/trends/views/trend_channels.h"
#include "desktop/trends/views/trend_legend.h"
#include "desktop/workbench/mimic_designer/dialogs/animation_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/animation_tree.h"
#include "desktop/workbench/mimic_designer/dialogs/drawing_params_dialog.h"
#include "desktop/workbench/mimic_designer/editors/element_context_menu_editor.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/editors/scheme_registrations.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "desktop/workbench/mimic_designer/model/scheme_var_editing.h"
#include "platform/components/filer.h"
#include "platform/components/writer.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class SchemeEditorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterSchemeClasses();
        RegisterShapeClasses();
        RegisterControlClasses();
        RegisterIndicatorClasses();
        RegisterTankClasses();
        RegisterRangeClasses();
        RegisterViewClasses();
        RegisterSchemeComponentProperties();
    }

    // The inspector's rows of the given objects, by property name.
    static std::vector<std::unique_ptr<TVelPropertyEditor>> Rows(std::vector<TPersistent*> objects,
                                                                 IPropertyInspector* inspector = nullptr) {
        std::vector<std::unique_ptr<TVelPropertyEditor>> rows;
        GetComponentProperties(
            objects, nullptr, [&](std::unique_ptr<TVelPropertyEditor> row) { rows.push_back(std::move(row)); },
            inspector);
        return rows;
    }
    static TVelPropertyEditor* Row(std::vector<std::unique_ptr<TVelPropertyEditor>>& rows, std::string_view name) {
        for (auto& row : rows) {
            if (row->GetPropInfo() != nullptr && row->GetPropInfo()->Name() == name) return row.get();
        }
        return nullptr;
    }
};

class CountingInspector : public IPropertyInspector {
public:
    void PostRebuildKeepPath() override { ++rebuilds; }
    void SetRebuildLock(bool locked) override { this->locked = locked; }
    int rebuilds = 0;
    bool locked = false;
};

// A registration that names no published property, or one of a type its editor cannot edit, would be dropped
// without a word. Each entry must name a property that its class, or a class derived from it, publishes under exactly
// that name, and an editor entry an editor class that edits every such publication's type.
TEST_F(SchemeEditorsTest, EveryRegistrationNamesAPublishedPropertyOfItsEditorsType) {
    const std::vector<const ClassInfo*> classes = SchemeComponentClasses();
    std::vector<std::string> faults;
    for (const TSchemeRegistration& entry : SchemeRegistrations()) {
        const std::string where = std::string{entry.componentClass->Name()} + "." + entry.property;
        const TSchemeEditorClass* const editor =
            entry.kind == TSchemeRegistration::Kind::Editor ? FindSchemeEditorClass(entry.editor) : nullptr;
        if (entry.kind == TSchemeRegistration::Kind::Editor && editor == nullptr) {
            faults.push_back(where + ": no editor " + entry.editor);
        }
        int publications = 0;
        for (const ClassInfo* cls : classes) {
            if (!cls->InheritsFrom(*entry.componentClass)) continue;
            const PropertyInfo* const property = cls->FindProperty(entry.property);
            if (property == nullptr) continue;
            if (property->Name() != entry.property && entry.kind != TSchemeRegistration::Kind::Info) continue;
            ++publications;
            if (editor != nullptr && (editor->kinds & KindBit(property->Kind())) == 0) {
                faults.push_back(where + ": " + entry.editor + " does not edit " + std::string{property->Type().name} +
                                 " of " + std::string{cls->Name()});
            }
        }
        if (publications == 0) faults.push_back(where + " is published by no class");
    }
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string text;
        for (const std::string& fault : faults) text += fault + "\n";
        return text;
    }();
}

// The elements hold sub-objects and entries of classes derived from the published ones; the registrations are
// resolved for those classes too, or their rows would show none of them.
TEST_F(SchemeEditorsTest, EveryObjectAnElementHoldsIsOfAResolvedClass) {
    const std::vector<const ClassInfo*> classes = SchemeComponentClasses();
    auto scheme = NewOwned<TDesignScheme>();
    std::set<std::string> missing;
    const std::function<void(TPersistent&)> walk = [&](TPersistent& object) {
        if (std::ranges::find(classes, &object.Class()) == classes.end()) {
            missing.insert(std::string{object.Class().Name()});
        }
        for (const PropertyInfo& property : object.Class().Properties()) {
            if (property.Kind() != TypeKind::Object && property.Kind() != TypeKind::Collection) continue;
            const PropertyValue value = property.GetValue(object);
            auto* const* const sub = std::get_if<TObject*>(&value);
            auto* const persistent = sub != nullptr ? dynamic_cast<TPersistent*>(*sub) : nullptr;
            if (persistent == nullptr || persistent == &object) continue;
            walk(*persistent);
            if (auto* const collection = dynamic_cast<TCollection*>(persistent)) {
                try {
                    if (collection->Count() == 0) collection->Add();
                } catch (const EInvalidCast&) {
                    // A collection whose entries only its owner makes stays empty.
                }
                for (int i = 0; i < collection->Count(); ++i) walk(collection->Item(i));
            }
        }
    };
    for (const TDesignClassInfo& info : GetDesignClassList()) {
        if (!info.componentClass->CanCreate()) continue;
        TComponent* element = nullptr;
        try {
            element = info.componentClass->CreateComponent(scheme.Get());
            if (auto* const control = dynamic_cast<TControl*>(element)) control->SetParent(scheme.Get());
        } catch (const Exception&) {
            continue;  // a kind that stands only in another, such as a tab page
        }
        walk(*element);
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string text;
        for (const std::string& name : missing) text += name + "\n";
        return text;
    }();
}

// A command opens its dialog only when the element hands over the record that the command reads; any other record
// would make the command do nothing at all.
TEST_F(SchemeEditorsTest, EveryElementHandsOverTheRecordsItsCommandsRead) {
    struct Kind {
        TElementParamKinds kind;
        std::any (*start)();
        bool (*read)(const std::any& value);
    };
    const Kind kinds[] = {
        {param_kind::kText, [] { return std::any{std::string{}}; },
         [](const std::any& v) { return std::any_cast<std::string>(&v) != nullptr; }},
        {param_kind::kTextAlignment, [] { return std::any{TPlace{}}; },
         [](const std::any& v) { return std::any_cast<TPlace>(&v) != nullptr; }},
        {param_kind::kLine, [] { return std::any{}; },
         [](const std::any& v) {
             return std::any_cast<TElementLineParams>(&v) != nullptr || std::any_cast<TMsLineParams>(&v) != nullptr;
         }},
        {param_kind::kFill, [] { return std::any{}; },
         [](const std::any& v) { return std::any_cast<TElementFillParams>(&v) != nullptr; }},
        {param_kind::kTubeParams, [] { return std::any{}; },
         [](const std::any& v) { return std::any_cast<TTubeParams>(&v) != nullptr; }},
    };
    auto scheme = NewOwned<TDesignScheme>();
    std::vector<std::string> faults;
    for (const TDesignClassInfo& info : GetDesignClassList()) {
        if (!info.componentClass->CanCreate()) continue;
        TComponent* element = nullptr;
        try {
            element = info.componentClass->CreateComponent(scheme.Get());
            if (auto* const control = dynamic_cast<TControl*>(element)) control->SetParent(scheme.Get());
        } catch (const Exception&) {
            continue;  // a kind that stands only in another, such as a tab page
        }
        auto* const params = ToolOf<IVelParamsTool>(element);
        if (params == nullptr) continue;
        for (const Kind& k : kinds) {
            if ((params->GetParamKinds() & k.kind) == 0) continue;
            std::any value = k.start();
            if (!params->GetParam(value, k.kind) || !k.read(value)) {
                faults.push_back(std::string{info.componentClass->Name()} + " kind " + std::to_string(k.kind));
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string text;
        for (const std::string& fault : faults) text += fault + "\n";
        return text;
    }();
}

TEST_F(SchemeEditorsTest, CategoriesAndAliasesFollowTheNearestRegistration) {
    struct Case {
        const ClassInfo& cls;
        std::string_view property;
        std::string_view category;
        std::string_view alias;
    };
    const Case cases[] = {
        {TMsHorzLineIndicator::StaticClass(), "Color", "Внешний вид"_cp, "Цвет фона"_cp},
        {TMsHorzLineIndicator::StaticClass(), "MajorTickWidth", "Шкала"_cp, "Толщина делений основных "_cp},
        {TMsRectangle::StaticClass(), "BorderColor", "Внешний вид"_cp, "Цвет рамки"_cp},
        {TMsRectangle::StaticClass(), "Name", "Прочие"_cp, "Имя"_cp},
        {TMsStdTankCylinder::StaticClass(), "Length", "Внешний вид"_cp, "_Length"},
        {TDesignScheme::StaticClass(), "Scale", "Внешний вид"_cp, "Масштаб"_cp},
        {TDesignScheme::StaticClass(), "Color", "Внешний вид"_cp, "Цвет фона"_cp},
        {TSchemeVar::StaticClass(), "ValueStr", "Значение"_cp, "Значение по умолчанию"_cp},
        {TMsAction::StaticClass(), "ExecCondition", "Привязка к данным"_cp, "Условие запуска"_cp},
        {TMsAction::StaticClass(), "DefaultState", "Действие"_cp, "Состояние по умолчанию"_cp},
        {TGetEnabledExecItem::StaticClass(), "Statuses", "", "Биты статуса"_cp},
        {TMsButton::StaticClass(), "Default", "Управление с клавиатуры"_cp, "Кнопка по умолчанию"_cp},
        {TMsEdit::StaticClass(), "ActionControl", "Привязка к данным"_cp, "Элемент управления"_cp},
        {TMsViewValue::StaticClass(), "StatusFillColor", "Внешний вид"_cp, "Цвет заливки по статусу"_cp},
        {TMsAnimation::StaticClass(), "BorderColor", "Внешний вид"_cp, "Цвет рамки"_cp},
        {TMsPanel::StaticClass(), "BorderStyle", "Внешний вид"_cp, "Бордюр"_cp},
        {TMsStdTankFunnel::StaticClass(), "TopLeftInput", "Внешний вид"_cp, "Вход воронки"_cp},
        {TMsStdTankReducer::StaticClass(), "TopLeftInput", "Внешний вид"_cp, "Вход редуктора"_cp},
        {TMsHistTrend::StaticClass(), "ArchiveId", "Архив"_cp, "Архив"_cp},
        {TMsTrend::StaticClass(), "UseParentFont", "Внешний вид"_cp, "Шрифт как у родителя"_cp},
        {TMsMenuItem::StaticClass(), "ExecItems", "", "Действия"_cp},
    };
    for (const Case& c : cases) {
        const PropertyInfo* const property = c.cls.FindProperty(c.property);
        ASSERT_NE(property, nullptr) << c.property;
        EXPECT_EQ(GetPropCategory(c.cls, c.property, property->Type()), c.category) << c.property;
        EXPECT_EQ(GetPropAlias(c.cls, c.property, property->Type()), c.alias) << c.property;
    }
    // The base rows carry their hints, as written.
    const ClassInfo& button = TMsButton::StaticClass();
    EXPECT_EQ(GetPropHint(button, "Name", button.FindProperty("Name")->Type()), "Имя компонента"_cp);
    EXPECT_EQ(GetPropHint(button, "Width", button.FindProperty("Width")->Type()), "Ширика компонента"_cp);
}

TEST_F(SchemeEditorsTest, HiddenPropertiesHaveNoRows) {
    struct Case {
        std::unique_ptr<TPersistent> element;
        std::vector<std::string_view> hidden;
        std::vector<std::string_view> shown;
    };
    Case cases[5];
    cases[0] = {std::make_unique<TMsRectangle>(),
                {"Font", "OrigSize", "ContextMenuName", "Cursor", "Hint", "Margins", "Tag"},
                {"BorderColor", "Name", "Left", "Width"}};
    cases[1] = {std::make_unique<TMsLine>(), {"Left", "Top", "Width", "Height", "Font"}, {"LineColor", "BeginTip"}};
    cases[2] = {std::make_unique<TMsButton>(), {"Font", "Enabled", "ShowAccelChar", "ImageId"}, {"Image", "Caption"}};
    cases[3] = {std::make_unique<TMsStdTankCylinder>(), {"Width", "Height", "Sections", "SmoothEdges"}, {"Length"}};
    cases[4] = {std::make_unique<TMsBevel>(),
                {"Align", "Anchors", "Constraints", "ParentShowHint", "ShowHint", "Visible"},
                {"Shape", "Style"}};
    for (Case& c : cases) {
        auto rows = Rows({c.element.get()});
        for (const std::string_view name : c.hidden) EXPECT_EQ(Row(rows, name), nullptr) << name;
        for (const std::string_view name : c.shown) EXPECT_NE(Row(rows, name), nullptr) << name;
    }
}

TEST_F(SchemeEditorsTest, ACaptionShowsAndTakesLineBreaksAsBackslashN) {
    TMsText text;
    text.SetText("A\r\nB");
    auto rows = Rows({&text});
    TVelPropertyEditor* const row = Row(rows, "Text");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetValue(), "A\\nB");
    row->SetValue("C\\nD");
    EXPECT_EQ(text.Text(), "C\r\nD");
}

// Each condition keeps its own bits: only the switched one changes.
TEST_F(SchemeEditorsTest, AStatusBitRowChangesThatBitInEachConditionsOwnMask) {
    std::vector<std::uint32_t> bits;
    for (int bit = 0; bit < 32 && bits.size() < 3; ++bit) {
        if ((GetStatusBitsMask() & (1u << bit)) != 0) bits.push_back(1u << bit);
    }
    ASSERT_EQ(bits.size(), 3u);
    TGetEnabledExecItem first;
    TGetEnabledExecItem second;
    first.SetStatuses(bits[0]);
    second.SetStatuses(bits[1]);
    auto rows = Rows({&first, &second});
    TVelPropertyEditor* const statuses = Row(rows, "Statuses");
    ASSERT_NE(statuses, nullptr);
    std::vector<std::unique_ptr<TVelPropertyEditor>> bitRows;
    statuses->GetProperties([&](std::unique_ptr<TVelPropertyEditor> row) { bitRows.push_back(std::move(row)); });
    TVelPropertyEditor* third = nullptr;
    for (auto& row : bitRows) {
        if (row->GetName() == StatusBitToStr(bits[2])) third = row.get();
    }
    ASSERT_NE(third, nullptr);
    third->SetValue(" true ");
    EXPECT_EQ(first.Statuses(), bits[0] | bits[2]);
    EXPECT_EQ(second.Statuses(), bits[1] | bits[2]);
    third->SetValue("False");
    EXPECT_EQ(first.Statuses(), bits[0]);
    EXPECT_EQ(second.Statuses(), bits[1]);
}

// The file rows hand the dialog the file name as the system spells it and store the chosen one in the scheme's
// spelling; a command line is chosen among programs or all files, opening on all files.
TEST_F(SchemeEditorsTest, FileRowsChooseFilesWithTheirFilterAndKeepTheirNamesWhole) {
    struct FileBed : UiTestBed {
        bool ChooseFile(TFileDialog& dialog) override {
            asked.push_back(dialog);
            dialog.fileName = ToUtf8("/home/оператор/насос.sh"_cp);
            return true;
        }
        std::vector<TFileDialog> asked;
    } bed;
    TVelRunProgramExecItem run;
    TVelOpenFileExecItem open;
    open.SetFileName("/srv/схема.txt"_cp);
    auto runRows = Rows({&run});
    auto openRows = Rows({&open});
    ASSERT_NE(Row(runRows, "CommandLine"), nullptr);
    ASSERT_NE(Row(openRows, "FileName"), nullptr);
    Row(runRows, "CommandLine")->Edit();
    Row(openRows, "FileName")->Edit();
    ASSERT_EQ(bed.asked.size(), 2u);
    EXPECT_EQ(bed.asked[0].filter,
              "Программы (*.exe;*.pif;*.com;*.bat;*.cmd)|*.exe;*.pif;*.com;*.bat;*.cmd|Все файлы (*.*)|*.*"_cp);
    EXPECT_EQ(bed.asked[0].filterIndex, 2);
    EXPECT_EQ(bed.asked[1].filter, "Все файлы (*.*)|*.*"_cp);
    EXPECT_EQ(bed.asked[1].filterIndex, 1);
    EXPECT_EQ(bed.asked[1].fileName.string(), ToUtf8("/srv/схема.txt"_cp));
    EXPECT_EQ(run.CommandLine(), "/home/оператор/насос.sh"_cp);
    EXPECT_EQ(open.FileName(), "/home/оператор/насос.sh"_cp);
}

TEST_F(SchemeEditorsTest, TickPlaceNamesFollowTheOrientAndAnUnknownNameChangesNothing) {
    TMsHorzLineIndicator indicator;
    indicator.SetOrient(TOrient::oHorz);
    CountingInspector inspector;
    const auto names = [](TVelPropertyEditor& row) {
        std::vector<std::string> list;
        row.GetValues([&](const std::string& name) { list.push_back(name); });
        return list;
    };
    auto rows = Rows({&indicator}, &inspector);
    TVelPropertyEditor* const orient = Row(rows, "Orient");
    TVelPropertyEditor* const tick = Row(rows, "TickPlace");
    ASSERT_NE(orient, nullptr);
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(names(*tick), (std::vector<std::string>{"Нет"_cp, "Сверху"_cp, "Снизу"_cp, "С обеих сторон"_cp}));
    tick->SetValue("Нет"_cp);
    ASSERT_EQ(tick->GetValue(), "Нет"_cp);
    tick->SetValue("Налево"_cp);
    EXPECT_EQ(tick->GetValue(), "Нет"_cp);

    orient->SetValue("Вертикальная"_cp);
    EXPECT_GT(inspector.rebuilds, 0);
    auto rebuilt = Rows({&indicator}, &inspector);
    EXPECT_EQ(names(*Row(rebuilt, "TickPlace")),
              (std::vector<std::string>{"Нет"_cp, "Слева"_cp, "Справа"_cp, "С обеих сторон"_cp}));
}

// Places of ticks, tooltips and labels show by their names, never as the words that the scheme stores.
TEST_F(SchemeEditorsTest, PlacesOfSlidersAndValueDisplaysShowByName) {
    TMsTrackBar bar;
    TMsViewValue view;
    CountingInspector inspector;
    auto rows = Rows({&bar}, &inspector);
    EXPECT_EQ(Row(rows, "TickSide")->GetValue(), "Снизу"_cp);
    EXPECT_EQ(Row(rows, "PositionToolTip")->GetValue(), "(Нет)"_cp);
    Row(rows, "Orient")->SetValue("Вертикальная"_cp);
    auto upright = Rows({&bar}, &inspector);
    EXPECT_EQ(Row(upright, "TickSide")->GetValue(), "Справа"_cp);
    Row(upright, "TickSide")->SetValue("С обеих сторон"_cp);
    EXPECT_EQ(bar.TickSide(), TTickSide::tsBoth);

    auto viewRows = Rows({&view}, &inspector);
    TVelPropertyEditor* const label = Row(viewRows, "ValueLabelPosition");
    ASSERT_NE(label, nullptr);
    label->SetValue("Сверху"_cp);
    EXPECT_EQ(view.ValueLabelPosition(), TViewValueLabelPos::vlpAbove);
    EXPECT_EQ(label->GetValue(), "Сверху"_cp);
}

TEST_F(SchemeEditorsTest, ZoneCountRebuildsTheRowsWithOneRowPerZone) {
    TMsHorzLineIndicator indicator;
    CountingInspector inspector;
    auto rows = Rows({&indicator}, &inspector);
    TVelPropertyEditor* const zones = Row(rows, "Zones");
    ASSERT_NE(zones, nullptr);
    std::vector<std::unique_ptr<TVelPropertyEditor>> sub;
    zones->GetProperties([&](std::unique_ptr<TVelPropertyEditor> row) { sub.push_back(std::move(row)); });
    TVelPropertyEditor* const count = Row(sub, "ZoneCount");
    ASSERT_NE(count, nullptr);
    count->SetValue("4");
    EXPECT_EQ(inspector.rebuilds, 1);
    EXPECT_EQ(zones->GetValue(), Format("%d зон"_cp, 4));
    sub.clear();
    zones->GetProperties([&](std::unique_ptr<TVelPropertyEditor> row) { sub.push_back(std::move(row)); });
    std::vector<std::string> captions;
    for (auto& row : sub) {
        if (row->GetPropInfo() == nullptr) captions.push_back(row->GetName());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Зона 1"_cp, "Зона 2"_cp, "Зона 3"_cp, "Зона 4"_cp}));
}

// A trend's channels are edited by their dialog only, and their rows say so; other collections look writable.
TEST_F(SchemeEditorsTest, TrendChannelRowsAreShownReadOnly) {
    const Owned<TComponent> trend{FindClass("TMsTrend").CreateComponent(nullptr)};
    auto& view = dynamic_cast<TMsTrend&>(*trend);
    view.Channels().SetChannelCount(1);
    TMsHorzLineIndicator indicator;
    CountingInspector inspector;
    auto rows = Rows({trend.Get()}, &inspector);
    TVelPropertyEditor* const channels = Row(rows, "Channels");
    ASSERT_NE(channels, nullptr);
    EXPECT_NE(channels->GetAttributes() & attrDisplayReadOnly, 0);
    std::vector<std::unique_ptr<TVelPropertyEditor>> sub;
    channels->GetProperties([&](std::unique_ptr<TVelPropertyEditor> row) { sub.push_back(std::move(row)); });
    ASSERT_FALSE(sub.empty());
    ASSERT_EQ(sub.back()->GetName(), "Канал 1"_cp);
    EXPECT_NE(sub.back()->GetAttributes() & attrDisplayReadOnly, 0);

    // The count opens the same dialog, and a number typed into it adds the channels at once.
    TVelPropertyEditor* const count = Row(sub, "ChannelCount");
    ASSERT_NE(count, nullptr) << "the count is one of the channels' rows";
    EXPECT_NE(count->GetAttributes() & attrDialog, 0);
    count->SetValue("3");
    EXPECT_EQ(view.Channels().ChannelCount(), 3);
    EXPECT_EQ(inspector.rebuilds, 1);

    auto indicatorRows = Rows({&indicator}, &inspector);
    EXPECT_EQ(Row(indicatorRows, "Zones")->GetAttributes() & attrDisplayReadOnly, 0);
}

// The column counts of a legend and of an event table rebuild the rows; a column's own rows do not.
TEST_F(SchemeEditorsTest, ColumnCountsRebuildTheRowsAndColumnRowsDoNot) {
    const Owned<TComponent> trend{FindClass("TMsTrend").CreateComponent(nullptr)};
    const Owned<TComponent> table{FindClass("TMsEventGrid").CreateComponent(nullptr)};
    for (TPersistent* const owner : {static_cast<TPersistent*>(dynamic_cast<TMsTrend&>(*trend).Legend()),
                                     static_cast<TPersistent*>(table.Get())}) {
        CountingInspector inspector;
        auto rows = Rows({owner}, &inspector);
        TVelPropertyEditor* const columns = Row(rows, "Columns");
        ASSERT_NE(columns, nullptr) << owner->Class().Name();
        const auto subRows = [&] {
            std::vector<std::unique_ptr<TVelPropertyEditor>> sub;
            columns->GetProperties([&](std::unique_ptr<TVelPropertyEditor> row) { sub.push_back(std::move(row)); });
            return sub;
        };
        auto sub = subRows();
        TVelPropertyEditor* const count = Row(sub, "ColumnCount");
        ASSERT_NE(count, nullptr) << owner->Class().Name();
        const int before = static_cast<int>(count->GetOrdValue());
        count->SetValue(std::to_string(before + 1));
        EXPECT_EQ(inspector.rebuilds, 1);
        EXPECT_EQ(count->GetOrdValue(), before + 1);

        sub = subRows();
        auto& column = *sub.back();
        ASSERT_EQ(column.GetName(), Format("Столбец %d"_cp, before + 1));
        std::vector<std::unique_ptr<TVelPropertyEditor>> columnRows;
        column.GetProperties([&](std::unique_ptr<TVelPropertyEditor> row) { columnRows.push_back(std::move(row)); });
        TVelPropertyEditor* const width = Row(columnRows, "OrigWidth");
        ASSERT_NE(width, nullptr);
        width->SetValue("77");
        EXPECT_EQ(inspector.rebuilds, 1) << owner->Class().Name();
    }
}

// What the rows of a collection's entries say: a hidden legend column, the default condition among numbered ones,
// channels bound to nothing.
TEST_F(SchemeEditorsTest, EntryRowsSayWhatTheirEntriesAre) {
    using Shown = std::vector<std::pair<std::string, std::string>>;
    const auto entries = [](TPersistent& owner, std::string_view collection) {
        auto rows = Rows({&owner});
        TVelPropertyEditor* const row = Row(rows, collection);
        Shown shown;
        if (row == nullptr) return shown;
        row->GetProperties([&](std::unique_ptr<TVelPropertyEditor> entry) {
            if (entry->GetPropInfo() == nullptr) shown.emplace_back(entry->GetName(), entry->GetValue());
        });
        return shown;
    };

    const Owned<TComponent> trend{FindClass("TMsTrend").CreateComponent(nullptr)};
    auto& view = dynamic_cast<TMsTrend&>(*trend);
    TTrendLegendColumn2& column = view.Legend()->Column(0);
    column.SetCaption("Канал"_cp);
    column.SetOrigWidth(120);
    column.SetVisible(false);
    const Shown columns = entries(*view.Legend(), "Columns");
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), (std::pair<std::string, std::string>{"Столбец 1"_cp, "Канал; 120;  скрыт"_cp}));

    view.Channels().SetChannelCount(2);
    dynamic_cast<TTrendViewChannel&>(view.Channels().Item(1)).ValueSource().SetKind(TTrendValueKind::tsVar);
    EXPECT_EQ(entries(view, "Channels"), (Shown{{"Канал 1"_cp, "Канал не связан с точкой"_cp},
                                                {"Канал 2"_cp, "Канал не связан с переменной"_cp}}));

    const Owned<TComponent> animation{FindClass("TMsAnimation").CreateComponent(nullptr)};
    auto& items = dynamic_cast<TMsCustomAnimation&>(*animation).AniItems();
    items.SetItemCount(3);  // the default condition stays last
    EXPECT_EQ(entries(*animation, "AniItems"),
              (Shown{{"Условие 1"_cp, ""}, {"Условие 2"_cp, ""}, {"Условие по умолчанию"_cp, ""}}));
}

// The verbs come in the menu's order, whatever order the element lists its kinds in, with the default kind's verb
// as the default; an element without a default kind has none.
TEST_F(SchemeEditorsTest, ElementVerbsFollowTheMenuOrderAndTheDefaultKind) {
    struct Case {
        std::unique_ptr<TComponent> element;
        std::vector<std::string> verbs;
        std::string defaultVerb;
    };
    Case cases[4];
    cases[0] = {std::make_unique<TMsButton>(),
                {"Изменить текст..."_cp, "Изображение..."_cp, "Шрифт..."_cp, "-", "Условие доступности..."_cp},
                "Изменить текст..."_cp};
    cases[1] = {std::make_unique<TMsSound>(),
                {"Звук..."_cp, "Воспроизвести"_cp, "Остановить"_cp, "-", "Условие воспроизведения..."_cp},
                "Звук..."_cp};
    cases[2] = {std::make_unique<TMsTabControl>(),
                {"Добавить закладку"_cp, "Следующая закладка"_cp, "Предыдущая закладка"_cp, "-"},
                ""};
    cases[3] = {
        std::make_unique<TMsText>(),
        {"Изменить текст..."_cp, "Выравнивание текста..."_cp, "Линия..."_cp, "Заливка..."_cp, "Шрифт..."_cp, "-"},
        "Изменить текст..."_cp};
    for (Case& c : cases) {
        const std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(*c.element, nullptr);
        std::vector<std::string> verbs;
        for (int i = 0; i < editor->GetVerbCount(); ++i) verbs.push_back(editor->GetVerb(i));
        EXPECT_EQ(verbs, c.verbs);
        EXPECT_EQ(editor->DefaultVerb() >= 0 ? editor->GetVerb(editor->DefaultVerb()) : "", c.defaultVerb);
    }
}

// A project with a few points, archives, images and nodes, for the editors that name the project's objects.
class FakeProject : public ISchemeTreeItem, public ISchemeServerModule {
public:
    std::string ProjectGuid() override { return "{TEST}"; }
    std::string ServerName() override { return "localhost"; }
    std::string ProjectName() override { return "Test"; }
    bool ReadOnly() override { return false; }
    ISchemeServerModule* ServerModule() override { return this; }
    void SaveScheme(TDesignScheme& /*scheme*/) override {}
    Owned<TDesignScheme> LoadStoredTemplate(std::int32_t /*templateId*/) override { return {}; }

    bool GetPointDataType(std::int32_t /*pointId*/, std::int32_t& dataType) override {
        dataType = 3;
        return true;
    }
    bool GetPointTypeAndName(std::int32_t pointId, std::int32_t& pointType, std::string& name) override {
        pointType = 3;
        return GetPointName(pointId, name);
    }
    bool GetPointName(std::int32_t pointId, std::string& name) override { return Name(points, pointId, name); }
    bool FindPointId(std::string_view text, std::int32_t& pointId) override { return Find(points, text, pointId); }
    bool GetPointInfo(std::int32_t pointId, TSchemePointInfo& info) override {
        info.dataType = 3;
        return Name(points, pointId, info.name);
    }
    bool GetSchemeName(std::int32_t /*schemeId*/, std::string& /*name*/) override { return false; }
    bool GetMediaName(std::int32_t mediaId, std::string& name) override { return Name(images, mediaId, name); }
    int GetStatusBitTable(std::span<StatusBitRecord> /*table*/) override { return 0; }
    bool GetMediaList(std::int32_t kind, std::vector<TSchemeListEntry>& media) override {
        media = kind == 1 ? images : std::vector<TSchemeListEntry>{};
        return true;
    }
    bool FindMediaId(std::int32_t kind, std::string_view text, std::int32_t& id) override {
        return kind == 1 && Find(images, text, id);
    }
    bool GetArchiveList(std::vector<TSchemeListEntry>& list) override {
        list = archives;
        return true;
    }
    bool GetArchiveName(std::int32_t id, std::string& name) override { return Name(archives, id, name); }
    bool FindArchiveId(std::string_view text, std::int32_t& id) override { return Find(archives, text, id); }
    bool GetNodeName(std::int32_t id, std::string& name) override { return Name(nodes, id, name); }

    std::vector<TSchemeListEntry> points{{12, "P12"}, {13, "T13"}};
    std::vector<TSchemeListEntry> archives{{7, "Hourly"}};
    std::vector<TSchemeListEntry> images{{21, "Pump"}};
    std::vector<TSchemeListEntry> nodes{{3, "Node A"}};

private:
    static bool Name(const std::vector<TSchemeListEntry>& list, std::int32_t id, std::string& name) {
        for (const TSchemeListEntry& entry : list) {
            if (entry.id == id) {
                name = entry.name;
                return true;
            }
        }
        return false;
    }
    // By name, then by number; an empty text is none.
    static bool Find(const std::vector<TSchemeListEntry>& list, std::string_view text, std::int32_t& id) {
        if (text.empty()) {
            id = 0;
            return true;
        }
        for (const TSchemeListEntry& entry : list) {
            if (entry.name == text || std::to_string(entry.id) == text) {
                id = entry.id;
                return true;
            }
        }
        return false;
    }
};

// A scheme window's designer on a scheme of the fake project.
class ProjectEditorsTest : public SchemeEditorsTest {
protected:
    void SetUp() override {
        auto scheme = NewOwned<TDesignScheme>();
        scheme->SetName("Scheme1");
        scheme->SetTreeItem(&project);
        window.SetScheme(std::move(scheme));
    }
    template <class Element>
    Element& Add(std::string_view name) {
        auto* const element = New<Element>(window.Scheme());
        element->SetName(name);
        if (auto* const control = dynamic_cast<TControl*>(element)) control->SetParent(window.Scheme());
        return *element;
    }
    std::vector<std::unique_ptr<TVelPropertyEditor>> DesignerRows(std::vector<TPersistent*> objects) {
        std::vector<std::unique_ptr<TVelPropertyEditor>> rows;
        GetComponentProperties(
            objects, &window.Designer(),
            [&](std::unique_ptr<TVelPropertyEditor> row) { rows.push_back(std::move(row)); }, &inspector);
        return rows;
    }
    static std::vector<std::unique_ptr<TVelPropertyEditor>> SubRows(TVelPropertyEditor& row) {
        std::vector<std::unique_ptr<TVelPropertyEditor>> rows;
        row.GetProperties([&](std::unique_ptr<TVelPropertyEditor> sub) { rows.push_back(std::move(sub)); });
        return rows;
    }
    static std::vector<std::string> Values(TVelPropertyEditor& row) {
        std::vector<std::string> list;
        row.GetValues([&](const std::string& name) { list.push_back(name); });
        return list;
    }

    UiTestBed bed;
    FakeProject project;
    CountingInspector inspector;
    TSchemeEditorModel window{TSchemeEditorKind::Scheme};
};

// Every palette kind, inserted into a scheme of the project: every row expanded, to the last level, and every value
// and list read, as the inspector does when the engineer opens them all.
TEST_F(ProjectEditorsTest, EveryRowOfEveryPaletteKindExpandsAndListsItsValues) {
    int rows = 0;
    const std::function<void(TVelPropertyEditor&, int)> open = [&](TVelPropertyEditor& row, int depth) {
        ++rows;
        static_cast<void>(row.GetName());
        static_cast<void>(row.GetValue());
        const TPropertyAttributes attributes = row.GetAttributes();
        if ((attributes & attrValueList) != 0) static_cast<void>(Values(row));
        if ((attributes & attrSubProperties) == 0 || depth > 8) return;
        for (auto& sub : SubRows(row)) open(*sub, depth + 1);
    };
    int kinds = 0;
    for (const TDesignClassInfo& info : GetDesignClassList()) {
        if (!info.componentClass->CanCreate()) continue;
        TComponent* element = nullptr;
        try {
            element = info.componentClass->CreateComponent(window.Scheme());
            if (auto* const control = dynamic_cast<TControl*>(element)) control->SetParent(window.Scheme());
        } catch (const Exception&) {
            continue;  // a kind that stands only in another, such as a tab page
        }
        window.Designer().SelectComponent(element);
        for (auto& row : DesignerRows({element})) open(*row, 0);
        ++kinds;
    }
    EXPECT_GT(kinds, 40);
    EXPECT_GT(rows, kinds * 10);
}

// A point is shown by its name or as deleted, and bound by its name or number; a trend takes each point once.
TEST_F(ProjectEditorsTest, PointsAreNamedBoundByNameOrNumberAndTakenOncePerTrend) {
    TGetEnabledExecItem condition;
    auto rows = DesignerRows({&condition});
    TVelPropertyEditor* const point = Row(rows, "SrcPointId");
    ASSERT_NE(point, nullptr);
    const std::pair<std::string_view, std::int32_t> typed[] = {{"T13", 13}, {"12", 12}, {"nothing", 12}, {"", 0}};
    for (const auto& [text, id] : typed) {
        point->SetValue(text);
        EXPECT_EQ(condition.SrcPointId(), id) << text;
    }
    condition.SetSrcPointId(-5);
    EXPECT_EQ(point->GetValue(), "(Точка удалена)"_cp);
    condition.SetSrcPointId(0);
    EXPECT_EQ(point->GetValue(), "");

    auto& trend = Add<TMsTrend>("Trend1");
    trend.Channels().SetChannelCount(2);
    trend.Channels()[0].SetPointId(12);
    auto sourceRows = DesignerRows({&trend.Channels()[1].ValueSource()});
    TVelPropertyEditor* const channelPoint = Row(sourceRows, "PointId");
    ASSERT_NE(channelPoint, nullptr);
    channelPoint->SetValue("P12");
    EXPECT_EQ(trend.Channels()[1].ValueSource().PointId(), 0) << "the point is refused";
    ASSERT_EQ(bed.messageBoxes.size(), 1u);
    EXPECT_EQ(bed.messageBoxes[0].text, Format("Точка %s (номер: %d) уже добавлена в тренд"_cp, "P12", 12));
    auto ownRows = DesignerRows({&trend.Channels()[0].ValueSource()});
    Row(ownRows, "PointId")->SetValue("12");
    EXPECT_EQ(trend.Channels()[0].ValueSource().PointId(), 12) << "a channel may keep its own point";
    Row(ownRows, "PointId")->SetValue("");
    EXPECT_EQ(trend.Channels()[0].ValueSource().PointId(), 0) << "no point, beside another channel without one";
    EXPECT_EQ(bed.messageBoxes.size(), 1u);
}

// The filter row of an event table opens the filter dialog; its OK switches the table's filter on as one step.
TEST_F(ProjectEditorsTest, TheFilterRowOfAnEventTableOpensTheFilterDialog) {
    TComponent* const table = FindClass("TMsEventGrid").CreateComponent(window.Scheme());
    table->SetName("Events1");
    dynamic_cast<TControl&>(*table).SetParent(window.Scheme());
    window.Designer().SelectComponent(table);
    auto rows = DesignerRows({table});
    TVelPropertyEditor* const filter = Row(rows, "Filter");
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->GetAttributes() & attrDialog, 0);
    const int steps = window.Designer().UndoJournal()->Count();
    for (const TModalResult answer : {TModalResult::mrCancel, TModalResult::mrOk}) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* const dialog = dynamic_cast<TExtendedForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = FromQt(dialog->windowTitle()) == "Фильтр событий"_cp;
            dialog->SetModalResult(answer);
        });
        filter->Edit();
        EXPECT_TRUE(shown);
    }
    auto filterRows = SubRows(*filter);
    EXPECT_EQ(Row(filterRows, "Enabled")->GetValue(), "Да"_cp) << "OK switched the filter on";
    EXPECT_EQ(window.Designer().UndoJournal()->Count(), steps + 1);
}

// An archive is chosen from the project's list and written without an undo step; an image by name or number.
TEST_F(ProjectEditorsTest, ArchivesAndImagesAreChosenByName) {
    auto& trend = Add<TMsHistTrend>("HistTrend1");
    auto rows = DesignerRows({&trend});
    TVelPropertyEditor* const archive = Row(rows, "ArchiveId");
    ASSERT_NE(archive, nullptr);
    EXPECT_NE(archive->GetAttributes() & attrDialog, 0u) << "a dialog button, though it opens nothing";
    EXPECT_EQ(Values(*archive), (std::vector<std::string>{"Hourly"}));
    archive->Edit();
    archive->SetValue("Hourly");
    EXPECT_EQ(trend.ArchiveId(), 7);
    EXPECT_EQ(archive->GetValue(), "Hourly");
    archive->SetValue("Daily");
    EXPECT_EQ(trend.ArchiveId(), 7) << "an unknown name changes nothing";
    trend.SetArchiveId(8);
    EXPECT_EQ(archive->GetValue(), "(Архив удален)"_cp);

    auto schemeRows = DesignerRows({window.Scheme()});
    TVelPropertyEditor* const image = Row(schemeRows, "BackImageId");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Values(*image), (std::vector<std::string>{"Pump"}));
    image->SetValue("21");
    EXPECT_EQ(window.Scheme()->BackImageId(), 21);
    EXPECT_EQ(image->GetValue(), "Pump");
    image->SetValue("");
    EXPECT_EQ(window.Scheme()->BackImageId(), 0);
}

// A scale's side is named after the trend's direction.
TEST_F(ProjectEditorsTest, TheScaleSideIsNamedAfterTheTrendsDirection) {
    auto& trend = Add<TMsTrend>("Trend1");
    const auto sideName = [&](std::string_view scaleName) {
        auto rows = DesignerRows({&trend});
        TVelPropertyEditor* const scale = Row(rows, scaleName);
        if (scale == nullptr) return std::string{"no "} + std::string{scaleName};
        auto sub = SubRows(*scale);
        TVelPropertyEditor* const side = Row(sub, "AnotherSide");
        return side != nullptr ? side->GetName() : std::string{"no side"};
    };
    trend.SetTrendKind(TTrendKind::tkHorzLine);
    EXPECT_EQ(sideName("TimeScale"), "Шкала сверху"_cp);
    EXPECT_EQ(sideName("ValueScale"), "Шкала справа"_cp);
    trend.SetTrendKind(TTrendKind::tkVertLine);
    EXPECT_EQ(sideName("TimeScale"), "Шкала справа"_cp);
    EXPECT_EQ(sideName("ValueScale"), "Шкала сверху"_cp);
}

// A menu command shows its actions, one row each, numbered and named by their kind.
TEST_F(ProjectEditorsTest, AMenuCommandShowsItsActionsAsRows) {
    auto& menu = Add<TMsContextMenu>("ContextMenu1");
    TMsMenuItem& item = menu.Items().AddItem();
    item.SetText("Пуск"_cp);
    if (item.ExecItems() == nullptr) item.CreateExecutor();
    ASSERT_NE(item.ExecItems(), nullptr);
    item.ExecItems()->AddAction(TActionType::atSendValue);
    item.ExecItems()->AddAction(TActionType::atPrintScheme);
    New<TVelCustomExecItem>(item.ExecItems());  // of no kind, as an unknown class read from a source leaves it

    auto rows = DesignerRows({&menu});
    TVelPropertyEditor* const items = Row(rows, "Items");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->GetValue(), Format("%d команд"_cp, 1));
    auto commands = SubRows(*items);
    TVelPropertyEditor* command = nullptr;
    for (auto& row : commands) {
        if (row->GetName() == "Команда 1"_cp) command = row.get();
    }
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetValue(), "Пуск"_cp);
    auto commandRows = SubRows(*command);
    TVelPropertyEditor* const executor = Row(commandRows, "ExecItems");
    ASSERT_NE(executor, nullptr);
    EXPECT_EQ(executor->GetValue(), Format("%d действий"_cp, 3));
    std::vector<std::pair<std::string, std::string>> actions;
    std::vector<bool> dialogs;
    for (auto& row : SubRows(*executor)) {
        if (row->GetPropInfo() != nullptr) continue;
        actions.emplace_back(row->GetName(), row->GetValue());
        dialogs.push_back((row->GetAttributes() & attrDialog) != 0);
    }
    EXPECT_EQ(actions, (std::vector<std::pair<std::string, std::string>>{
                           {Format("Действие %d"_cp, 1), ActionTypeToText(TActionType::atSendValue)},
                           {Format("Действие %d"_cp, 2), ActionTypeToText(TActionType::atPrintScheme)},
                           {Format("Действие %d"_cp, 3), "(неизвестно)"_cp}}));
    EXPECT_EQ(dialogs, (std::vector<bool>{true, false, false})) << "only an editable kind opens a dialog";

    // The command's condition is described through the menu's scheme, and not at all on a menu of no scheme.
    TVelPropertyEditor* const condition = Row(commandRows, "EnableConditions");
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->GetValue(), item.EnableConditions().ConditionText());
    EXPECT_NE(condition->GetValue(), "");
    const Owned<TMsContextMenu> loose = NewOwned<TMsContextMenu>();
    loose->Items().AddItem();
    auto looseRows = Rows({&loose->Items().GetItem(0)});
    ASSERT_NE(Row(looseRows, "EnableConditions"), nullptr);
    EXPECT_EQ(Row(looseRows, "EnableConditions")->GetValue(), "");
}

// A renamed variable is renamed in the actions that use it before the change is reported, which the inspectors
// reload on.
TEST_F(ProjectEditorsTest, ARenamedVariableIsRenamedInTheActionsThatUseIt) {
    TSchemeLocalVarList& locals = window.Scheme()->GetLocalVars();
    TSchemeVar& var = locals.GetVar(locals.AddVar("Level"));
    auto& spot = Add<TMsHotSpot>("HotSpot1");
    spot.EnableConditions().SetSrcKind(TSchemeDataSourceKind::skVar);
    spot.EnableConditions().SetSrcVarName("Level");
    std::vector<std::string> reported;  // the condition's variable at each change report
    TNotifyLink link;
    link.Channel = kEveryChannel;
    link.OnNotify = [&](DesignEvent code, const TDesignNotifyRec&) {
        if (code == DesignEvent::Modified) reported.push_back(spot.EnableConditions().SrcVarName());
    };
    GetNotifyCenter().AddLink(link);
    auto rows = DesignerRows({&var});
    TVelPropertyEditor* const name = Row(rows, "VarName");
    ASSERT_NE(name, nullptr);
    name->SetValue(" Height ");
    EXPECT_EQ(var.VarName(), "Height");
    EXPECT_EQ(spot.EnableConditions().SrcVarName(), "Height");
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), "Height");
    EXPECT_THROW(name->SetValue("1st"), Exception);
    EXPECT_EQ(var.VarName(), "Height");
    reported.clear();
    const TVarEditContext context{.scheme = window.Scheme(), .designer = &window.Designer()};
    ASSERT_TRUE(ApplyVarCell(context, var, TVarColumn::Name, "Depth"));
    EXPECT_EQ(spot.EnableConditions().SrcVarName(), "Depth");
    EXPECT_EQ(reported, std::vector<std::string>{"Depth"}) << "a rename in the variable list is reported too";
}

// "Линия..." on two selected lines writes the dialog's line into both as one step, which one Ctrl+Z takes back.
// A page that the undo journal can't take is freed again, and the tab control keeps the pages it had.
TEST_F(ProjectEditorsTest, APageThatCannotBeAddedIsTakenAwayAgain) {
    auto& tabs = Add<TMsTabControl>("Tabs1");
    const int pages = tabs.PageCount();
    const int children = window.Scheme()->ComponentCount();
    window.Designer().SelectComponent(&tabs);
    window.Designer().SetUndoFileName((std::filesystem::temp_directory_path() / "no such folder" / "undo").string());
    const std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(tabs, &window.Designer());
    for (int i = 0; i < editor->GetVerbCount(); ++i) {
        if (editor->GetVerb(i) == "Добавить закладку"_cp) editor->ExecuteVerb(i);
    }
    EXPECT_EQ(tabs.PageCount(), pages);
    EXPECT_EQ(window.Scheme()->ComponentCount(), children);
    ASSERT_EQ(bed.messageBoxes.size(), 1u);
    EXPECT_TRUE(bed.messageBoxes[0].text.starts_with("Не удается добавить закладку"_cp));
}

TEST_F(ProjectEditorsTest, TheLineCommandWritesEverySelectedLineInOneStep) {
    auto& first = Add<TMsLine>("Line1");
    auto& second = Add<TMsLine>("Line2");
    first.SetLineWidth(1);
    second.SetLineWidth(3);
    window.Designer().SetSelection({&first, &second});
    const std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(first, &window.Designer());
    editor->AddComponent(second);
    ASSERT_GE(editor->DefaultVerb(), 0);
    ASSERT_EQ(editor->GetVerb(editor->DefaultVerb()), "Линия..."_cp);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* const dialog = dynamic_cast<TfmLineParamsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        dialog->ChooseItem("cbLineWidth", 2);
        dialog->btOk().click();
    });
    const int steps = window.Designer().UndoJournal()->Index();
    editor->Edit();
    ASSERT_TRUE(shown);
    EXPECT_EQ(first.LineWidth(), 5);
    EXPECT_EQ(second.LineWidth(), 5);
    EXPECT_EQ(window.Designer().UndoJournal()->Index(), steps + 1);
    window.Designer().Undo();
    const auto width = [&](std::string_view name) {
        const auto* const line = dynamic_cast<TMsLine*>(window.Scheme()->FindComponent(name));
        return line != nullptr ? line->LineWidth() : -1;
    };
    EXPECT_EQ(width("Line1"), 1);
    EXPECT_EQ(width("Line2"), 3);
}

// Runs `answer` on the dialog of that class once it is the modal window: a dialog may open after a nested wait.
template <class Dialog>
void WhenModal(std::function<void(Dialog&)> answer, int tries = 500) {
    QTimer::singleShot(10, [answer = std::move(answer), tries] {
        if (auto* const dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) return answer(*dialog);
        if (tries > 0) return WhenModal<Dialog>(answer, tries - 1);
        ADD_FAILURE() << "the dialog did not open";
    });
}

// A trend's channels and an animation's conditions change in one step, whether through the element's command or
// through the rows of the inspector, and the first Ctrl+Z gives them back.
TEST_F(ProjectEditorsTest, ChannelsAndConditionsChangeInOneStepThatTheFirstUndoTakesBack) {
    auto& trend = Add<TMsTrend>("Trend1");
    trend.Channels().SetChannelCount(2);
    trend.Channels()[0].SetPointId(12);
    trend.Channels()[1].SetPointId(13);
    Add<TMsAnimation>("Animation1");
    const auto channels = [&] {
        const auto* const found = dynamic_cast<TMsTrend*>(window.Scheme()->FindComponent("Trend1"));
        return found != nullptr ? found->Channels().ChannelCount() : -1;
    };
    const auto conditions = [&] {
        auto* const found = dynamic_cast<TMsAnimation*>(window.Scheme()->FindComponent("Animation1"));
        return found != nullptr ? found->AniItems().Count() : -1;
    };
    const auto dropFirstChannel = [&] {
        bed.answers.push_back(TModalResult::mrYes);  // the question before the channel goes
        WhenModal<TfmCommonTrendDlg>([](TfmCommonTrendDlg& dialog) {
            dialog.Select(0);
            dialog.DeleteChannel();
            dialog.Confirm();
        });
    };
    const auto addCondition = [] {
        WhenModal<TfmAnimationDlg2>([](TfmAnimationDlg2& dialog) {
            dialog.Command(TAniTreeCommand::AddCondition).trigger();
            dialog.btOk().click();
        });
    };
    // Looked up by name each time: a step taken back may give the scheme new elements.
    const auto element = [&](std::string_view name) -> TComponent& { return *window.Scheme()->FindComponent(name); };
    const auto verb = [&](TComponent& element, std::string_view caption) {
        window.Designer().SelectComponent(&element);
        const std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(element, &window.Designer());
        for (int i = 0; i < editor->GetVerbCount(); ++i) {
            if (editor->GetVerb(i) == caption) return editor->ExecuteVerb(i);
        }
        ADD_FAILURE() << "no such command";
    };
    const auto row = [&](TComponent& element, std::string_view name, std::string_view entry = {}) {
        window.Designer().SelectComponent(&element);
        auto rows = DesignerRows({&element});
        TVelPropertyEditor* const found = Row(rows, name);
        ASSERT_NE(found, nullptr);
        if (entry.empty()) return found->Edit();
        auto entries = SubRows(*found);
        const auto named = std::ranges::find_if(entries, [&](const auto& sub) { return sub->GetName() == entry; });
        ASSERT_NE(named, entries.end());
        (*named)->Edit();
    };
    struct Case {
        std::string_view how;
        std::function<void()> edit;
        std::function<int()> count;
        int before, after;
    };
    const Case cases[] = {
        {"channel command", [&] { dropFirstChannel(), verb(element("Trend1"), "Каналы..."_cp); }, channels, 2, 1},
        {"channels row", [&] { dropFirstChannel(), row(element("Trend1"), "Channels"); }, channels, 2, 1},
        {"channel's own row", [&] { dropFirstChannel(), row(element("Trend1"), "Channels", "Канал 2"_cp); }, channels,
         2, 1},
        {"animation command", [&] { addCondition(), verb(element("Animation1"), "Анимация..."_cp); }, conditions, 1, 2},
        {"conditions row", [&] { addCondition(), row(element("Animation1"), "AniItems"); }, conditions, 1, 2},
    };
    for (const Case& c : cases) {
        const int steps = window.Designer().UndoJournal()->Index();
        c.edit();
        EXPECT_EQ(c.count(), c.after) << c.how;
        EXPECT_EQ(window.Designer().UndoJournal()->Index(), steps + 1) << c.how;
        window.Designer().Undo();
        EXPECT_EQ(c.count(), c.before) << c.how << ": the first Ctrl+Z gives it back";
    }
}

// Ctrl+Z reads the whole step with one reader: each line must still get back its own text, byte for byte, whatever
// its neighbours in the step hold.
TEST_F(ProjectEditorsTest, CtrlZOfTheLineCommandGivesEveryLineItsStoredTextBack) {
    auto& plain = Add<TMsLine>("Line1");
    auto& drawn = Add<TMsLine>("Line2");
    drawn.SetLineColor(clRed);
    drawn.AddNode(5, 5);
    drawn.AddNode(40, 25);
    drawn.SetLineWidth(4);
    auto& tipped = Add<TMsLine>("Line3");
    tipped.SetLineWidth(2);
    tipped.SetLineStyle(TPenStyle::psDash);
    tipped.SetBeginTip(TLineTip::ltClosedArrow);
    tipped.SetHint("третья"_cp);
    const std::vector<TMsLine*> lines{&plain, &drawn, &tipped};
    const auto texts = [&] {
        const StoreAllPropertiesSection all;
        std::vector<std::string> stored;
        for (TMsLine* const line : lines) WriteComponentText(*line, true, stored.emplace_back());
        return stored;
    };
    const std::vector<std::string> before = texts();
    window.Designer().SetSelection({lines.begin(), lines.end()});
    const std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(plain, &window.Designer());
    for (TMsLine* const line : lines) editor->AddComponent(*line);
    QTimer::singleShot(0, [] {
        auto* const dialog = dynamic_cast<TfmLineParamsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->ChooseItem("cbLineWidth", 3);
        dialog->ChooseItem("cbLineStyle", 1);
        dialog->btOk().click();
    });
    editor->Edit();
    ASSERT_NE(texts(), before);
    ASSERT_EQ(window.Designer().Undo(), DesignerUndoKind::Changed);
    EXPECT_EQ(texts(), before);
}

// A line's width widens its rectangle about its nodes. Ctrl+Z of a wider line puts it back where it was, on the
// scheme and on a panel, and so does that of a wider tube.
TEST_F(ProjectEditorsTest, UndoingAWiderLineOrTubeKeepsItsPlace) {
    auto& panel = Add<TMsPanel>("Panel1");
    panel.SetOrigRect(TRect::At({40, 40}, {400, 300}));
    using TPlace = std::pair<TRect, std::vector<TPoint>>;  // the rectangle and the nodes, in pixels
    const auto place = [](TVelNodePrimitive& element) {
        return TPlace{element.OrigSize().OrigRect(), element.ScaledPoints()};
    };
    const auto placeOf = [&](std::string_view name) {
        auto* const element = dynamic_cast<TVelNodePrimitive*>(window.Scheme()->FindComponent(name));
        return element != nullptr ? place(*element) : TPlace{};
    };
    const auto draw = [&](TVelNodePrimitive& element, std::string_view name, TWinControl& parent) {
        element.SetName(name);
        element.SetParent(&parent);
        element.SetOrigRect(TRect::At({20, 30}, {100, 50}));
        element.AddNode(10, 10);
        element.AddNode(90, 40);
    };

    for (TWinControl* const parent : {static_cast<TWinControl*>(window.Scheme()), static_cast<TWinControl*>(&panel)}) {
        SCOPED_TRACE(parent->Name());
        const std::string name = "Line" + parent->Name();
        auto& line = *New<TMsLine>(window.Scheme());
        draw(line, name, *parent);
        const auto before = place(line);
        window.Designer().SetSelection({&line});
        const std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(line, &window.Designer());
        ASSERT_EQ(editor->GetVerb(editor->DefaultVerb()), "Линия..."_cp);
        QTimer::singleShot(0, [] {
            auto* const dialog = dynamic_cast<TfmLineParamsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->ChooseItem("cbLineWidth", 3);
            dialog->btOk().click();
        });
        editor->Edit();
        ASSERT_GT(line.LineWidth(), 1);
        ASSERT_NE(place(line).first, before.first) << "a wider line has a wider rectangle";
        window.Designer().Undo();
        EXPECT_EQ(placeOf(name), before);
    }

    auto& tube = *New<TMsTube>(window.Scheme());
    draw(tube, "Tube1", panel);
    const auto before = place(tube);
    window.Designer().SetSelection({&tube});
    const std::unique_ptr<TVelDesignerUndoData> undo = window.Designer().MakeSelectionUndoData();
    tube.SetTubeDiameter(tube.TubeDiameter() + 20);
    window.Designer().StoreUndoData(*undo);
    window.Designer().Undo();
    EXPECT_EQ(placeOf("Tube1"), before);
}

}  // namespace
}  // namespace velmora
