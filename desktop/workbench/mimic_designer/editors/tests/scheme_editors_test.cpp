// The registrations of scheme component properties and the editors behind them, without a display.
#include <gtest/gtest.h>

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/shapes/tab_control.h"
#include "desktop/mimic/tanks/std_tanks.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/workbench/mimic_designer/editors/element_context_menu_editor.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/editors/scheme_registrations.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "platform/os/cp1251.h"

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
    };
    for (const Case& c : cases) {
        const PropertyInfo* const property = c.cls.FindProperty(c.property);
        ASSERT_NE(property, nullptr) << c.property;
        EXPECT_EQ(GetPropCategory(c.cls, c.property, property->Type()), c.category) << c.property;
        EXPECT_EQ(GetPropAlias(c.cls, c.property, property->Type()), c.alias) << c.property;
    }
}

TEST_F(SchemeEditorsTest, HiddenPropertiesHaveNoRows) {
    TMsRectangle rectangle;
    auto rows = Rows({&rectangle});
    for (const std::string_view hidden : {"Font", "OrigSize", "ContextMenuName", "Cursor", "Hint", "Tag"}) {
        EXPECT_EQ(Row(rows, hidden), nullptr) << hidden;
    }
    EXPECT_NE(Row(rows, "BorderColor"), nullptr);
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

}  // namespace
}  // namespace velmora
