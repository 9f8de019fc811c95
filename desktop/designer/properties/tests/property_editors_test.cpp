// Property editors on real components, in one designer's undo journal.
#include <gtest/gtest.h>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/designer/elements/element.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/designer/properties/editor_buttons.h"
#include "desktop/designer/properties/property_editors.h"
#include "platform/base/file_names.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

VELMORA_ENUM(TProbeMode, pmOne, pmTwo, pmThree);
using TProbeModes = EnumSet<TProbeMode>;

class TProbeRect : public TVelCustomRect {
    VELMORA_CLASS(TProbeRect, TVelCustomRect)

    bool flag = false;
    TProbeMode mode = TProbeMode::pmOne;
    TProbeModes modes{};
    std::uint32_t mask = 0;
    std::uint64_t wide = 0;
    TColor paint = clBlack;
    Ref<TComponent> link;
    std::unique_ptr<TFont> extra;  // held by some probes only
    std::string Fixed() const { return "fixed"; }
};

class TProbeRectChild : public TProbeRect {
    VELMORA_CLASS(TProbeRectChild, TProbeRect)
};

// Each field as a property with a setter.
#define PROBE_FIELD(Name, field)                                 \
    c.Property(                                                  \
        Name, [](const TProbeRect& self) { return self.field; }, \
        [](TProbeRect& self, const decltype(TProbeRect::field)& value) { self.field = value; })

VELMORA_DESCRIBE(TProbeRect) {
    PROBE_FIELD("Flag", flag).Default(false);
    PROBE_FIELD("Mode", mode).Default(TProbeMode::pmOne);
    PROBE_FIELD("Modes", modes);
    PROBE_FIELD("Mask", mask);
    PROBE_FIELD("Wide", wide);
    PROBE_FIELD("Paint", paint).Default(clBlack);
    c.Property("Fixed", &TProbeRect::Fixed);
    c.Property(
        "Link", [](const TProbeRect& self) { return self.link.Get(); },
        [](TProbeRect& self, TComponent* value) { self.link = value; });
    c.Object("Extra", [](const TProbeRect& self) { return self.extra.get(); });
    c.Property("Linked", [](const TProbeRect& self) { return self.link.Get(); });
}
VELMORA_DESCRIBE(TProbeRectChild) {}

class PropertyEditors : public testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        RegisterClasses<TVelDesignField, TProbeRect, TProbeRectChild>();
        RegisterStandardPropertyEditors();
        field_ = NewOwned<TVelDesignField>();
        field_->SetName("Scheme1");
        field_->SetBounds({0, 0, 400, 300});
        field_->SetDesigning(true);
        designer_.SetRoot(field_.Get());
        designer_.SetUndoFileName(CreateTempFileName(std::filesystem::temp_directory_path(), "MSD").string());
        a_ = Add("A", {10, 10, 50, 40});
        b_ = Add("B", {60, 10, 100, 40});
    }

    TProbeRect* Add(std::string_view name, const TRect& rect) {
        auto* const element = New<TProbeRect>(field_.Get());
        element->SetName(name);
        element->SetParent(field_.Get());
        element->SetOrigRect(rect);
        return element;
    }

    std::vector<std::unique_ptr<TVelPropertyEditor>> Rows(std::vector<TComponent*> components) {
        designer_.SetSelection(components);
        const std::vector<TPersistent*> objects{components.begin(), components.end()};
        std::vector<std::unique_ptr<TVelPropertyEditor>> rows;
        GetComponentProperties(objects, &designer_, [&](auto editor) { rows.push_back(std::move(editor)); });
        return rows;
    }
    static TVelPropertyEditor* Row(const std::vector<std::unique_ptr<TVelPropertyEditor>>& rows,
                                   std::string_view name) {
        for (const auto& row : rows) {
            if (row->GetName() == name) return row.get();
        }
        return nullptr;
    }

    Owned<TVelDesignField> field_;
    TVelDesigner designer_;
    TProbeRect* a_ = nullptr;
    TProbeRect* b_ = nullptr;
};

TEST_F(PropertyEditors, TwoComponentsShowTheirCommonRowsAndOneChangeOfLeftIsOneUndoStep) {
    const auto rows = Rows({a_, b_});
    EXPECT_EQ(Row(rows, "Name"), nullptr) << "names are not edited together";
    TVelPropertyEditor* const left = Row(rows, "Left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetVisualValue(), "") << "they disagree";
    EXPECT_EQ(Row(rows, "Top")->GetVisualValue(), "10");
    const std::string before = ComponentToText(*field_);

    left->SetValue("5");
    EXPECT_EQ(a_->GetOrigRect().left, 5);
    EXPECT_EQ(b_->GetOrigRect().left, 5);
    EXPECT_EQ(designer_.UndoJournal()->Count(), 1);
    designer_.Undo();
    EXPECT_EQ(ComponentToText(*field_), before);

    try {
        left->SetValue("abc");
        FAIL() << "no error";
    } catch (const EPropertyError& error) {
        EXPECT_EQ(std::string{error.what()}.rfind("Не удается установить значение свойства \"Left\""_cp, 0), 0U);
    }
    EXPECT_THROW(Row(rows, "Width")->SetValue("0"), EPropertyError) << "a size below one unit";
    EXPECT_EQ(ComponentToText(*field_), before);
    EXPECT_EQ(designer_.UndoJournal()->Index(), -1) << "failed writes leave no step";
}

// An element is found and stored by its name: an empty, malformed or taken one is refused in the user's words.
TEST_F(PropertyEditors, ANameThatIsEmptyMalformedOrTakenIsRefusedAndTheOldOneStays) {
    const auto rows = Rows({a_});
    TVelPropertyEditor* const name = Row(rows, "Name");
    ASSERT_NE(name, nullptr);
    const std::string before = ComponentToText(*field_);
    struct Case {
        std::string_view text;
        std::string_view reason;
    };
    const Case cases[] = {
        {"", "Имя не может быть пустым"_cp},
        {"2A", "\"2A\" - недопустимое имя"_cp},
        {"b", "Имя \"b\" уже занято другим элементом"_cp},
    };
    for (const Case& c : cases) {
        try {
            name->SetValue(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EPropertyError& error) {
            EXPECT_NE(std::string{error.what()}.find(c.reason), std::string::npos) << error.what();
        }
        EXPECT_EQ(a_->Name(), "A") << c.text;
    }
    EXPECT_EQ(ComponentToText(*field_), before);
    name->SetValue("a");
    EXPECT_EQ(a_->Name(), "a") << "its own name in another case is free";
}

TEST_F(PropertyEditors, EachKindShowsAndTakesItsTexts) {
    a_->modes = TProbeModes{TProbeMode::pmOne, TProbeMode::pmThree};
    a_->mask = 0xFFFFFFFF;
    const auto rows = Rows({a_});
    EXPECT_EQ(Row(rows, "Flag")->GetValue(), "Нет"_cp);
    Row(rows, "Flag")->SetValue("Да"_cp);
    EXPECT_TRUE(a_->flag);
    EXPECT_FALSE(Row(rows, "Flag")->IsDefaultValue());
    EXPECT_EQ(Row(rows, "Modes")->GetValue(), "[pmOne,pmThree]");
    EXPECT_EQ(Row(rows, "Mask")->GetValue(), "4294967295");
    Row(rows, "Wide")->SetValue("18446744073709551615");
    EXPECT_EQ(a_->wide, UINT64_MAX);
    EXPECT_EQ(Row(rows, "Wide")->GetValue(), "18446744073709551615") << "unsigned, not -1";
    EXPECT_EQ(Row(rows, "Paint")->GetValue(), ColorToStringEx(clBlack));
    Row(rows, "Paint")->SetValue("$00123456");
    EXPECT_EQ(a_->paint, TColor{0x123456});
    EXPECT_EQ(Row(rows, "Paint")->GetValue(), "$00123456");
    EXPECT_THROW(Row(rows, "Mode")->SetValue("pmFour"), EPropertyError);
    Row(rows, "Mode")->Edit();
    EXPECT_EQ(a_->mode, TProbeMode::pmThree) << "a double click steps to the next value of the sorted list";
    a_->mode = TProbeMode::pmTwo;
    Row(rows, "Mode")->Edit();
    EXPECT_EQ(a_->mode, TProbeMode::pmOne) << "after the last comes the first";
    EXPECT_EQ(Row(rows, "Fixed"), nullptr) << "a value without a setter is no row";
    TVelStringProperty fixed{nullptr, 1};
    fixed.SetPropEntry(0, *a_, *a_->Class().FindProperty("Fixed"));
    EXPECT_EQ(fixed.GetAttributes(), 4296);
    fixed.SetPropEntry(0, *a_, *a_->Class().FindProperty("Hint"));
    EXPECT_EQ(fixed.GetAttributes(), 136);

    Row(rows, "Link")->SetValue("B");
    EXPECT_EQ(a_->link.Get(), b_);
    Row(rows, "Link")->SetValue("Nobody");
    EXPECT_EQ(a_->link.Get(), nullptr) << "an unknown name clears the reference";

    std::vector<std::string> elements;
    Row(rows, "Modes")->GetProperties([&](auto element) {
        elements.push_back(element->GetName() + "=" + element->GetValue());
    });
    EXPECT_EQ(elements, (std::vector<std::string>{"pmOne=True", "pmTwo=False", "pmThree=True"}));
}

TEST_F(PropertyEditors, AnObjectRowServesTheComponentsThatHoldOneAndACharsetGoesByItsIdentifier) {
    a_->extra = std::make_unique<TFont>();
    const auto rows = Rows({a_, b_});
    TVelPropertyEditor* const extra = Row(rows, "Extra");
    ASSERT_NE(extra, nullptr);
    std::vector<std::unique_ptr<TVelPropertyEditor>> fontRows;
    extra->GetProperties([&](auto row) { fontRows.push_back(std::move(row)); });
    TVelPropertyEditor* const charset = Row(fontRows, "Набор символов"_cp);
    ASSERT_NE(charset, nullptr) << "b holds no font, a's rows are shown all the same";

    EXPECT_EQ(charset->GetValue(), "DEFAULT_CHARSET");
    std::vector<std::string> offered;
    charset->GetValues([&](const std::string& value) { offered.push_back(value); });
    EXPECT_NE(std::ranges::find(offered, "RUSSIAN_CHARSET"), offered.end());
    charset->SetValue("RUSSIAN_CHARSET");
    EXPECT_EQ(a_->extra->Charset(), TFontCharset::Russian) << "a name of the list is taken";
    EXPECT_EQ(charset->GetValue(), "RUSSIAN_CHARSET");
    charset->SetValue("0");
    EXPECT_EQ(a_->extra->Charset(), TFontCharset::Ansi) << "and so is a number";
    EXPECT_THROW(charset->SetValue("KLINGON_CHARSET"), EPropertyError);

    a_->link = b_;
    TVelComponentProperty linked{&designer_, 1};
    linked.SetPropEntry(0, *a_, *a_->Class().FindProperty("Linked"));
    EXPECT_EQ(linked.GetAttributes(), attrMultiSelect | attrReadOnly | attrSubProperties)
        << "a reference that can't be changed still opens onto its component";
}

TEST_F(PropertyEditors, TheRegistryPrefersTheOwnClassThenTheNearestAncestorThenTheOlderOfTwo) {
    const PropertyInfo& flag = *TProbeRect::StaticClass().FindProperty("Flag");
    TProbeRectChild child;
    EXPECT_EQ(GetEditorClass(flag, child), &EditorClassOf<TVelBoolProperty>());
    RegisterPropertyEditorClass(flag.Type(), &TControl::StaticClass(), "Flag", &EditorClassOf<TVelEnumProperty>());
    RegisterPropertyEditorClass(flag.Type(), &TProbeRect::StaticClass(), "Flag", &EditorClassOf<TVelStringProperty>());
    RegisterPropertyEditorClass(flag.Type(), &TProbeRect::StaticClass(), "Flag", &EditorClassOf<TVelFloatProperty>());
    EXPECT_EQ(GetEditorClass(flag, child), &EditorClassOf<TVelStringProperty>());
    RegisterPropertyEditorClass(flag.Type(), &TProbeRectChild::StaticClass(), "Flag",
                                &EditorClassOf<TVelIntegerProperty>());
    RegisterPropertyEditorClass(flag.Type(), &TProbeRectChild::StaticClass(), "Flag",
                                &EditorClassOf<TVelSetProperty>());
    EXPECT_EQ(GetEditorClass(flag, child), &EditorClassOf<TVelSetProperty>()) << "the own class: the newest";
    HideProperty(TProbeRectChild::StaticClass(), "Flag");
    EXPECT_EQ(GetEditorClass(flag, child), nullptr);
    FreePropertyEditorRegistry();
    RegisterStandardPropertyEditors();
}

// The cells' buttons, pixel by pixel: a triangle of rows 7, 5, 3 and 1 wide, and three 2 x 2 dots.
class EditorButtons : public testing::Test, public UiTestBed {};

TEST_F(EditorButtons, TheClassicArrowAndEllipsisSitWhereTheirWidthPutsThem) {
    const auto blackRuns = [](const TBitmap& picture) {
        std::vector<std::string> runs;
        for (int y = 0; y < picture.Height(); ++y) {
            std::string row;
            for (int x = 0; x < picture.Width(); ++x) row += picture.ColorAt(x, y) == clBlack ? '#' : '.';
            if (row.find('#') != std::string::npos) runs.push_back(std::to_string(y) + ":" + row);
        }
        return runs;
    };
    struct Case {
        int width;
        bool ellipsis;
        bool pressed;
        std::vector<std::string> rows;  // the inner ones, away from the edge
    };
    const Case cases[] = {
        {16, false, false, {"6:....#######.....", "7:.....#####......", "8:......###.......", "9:.......#........"}},
        {15,
         false,
         false,
         {
             "5:....#######....",
             "6:.....#####.....",
             "7:......###......",
             "8:.......#.......",
         }},
        {16,
         false,
         true,
         {
             "7:.....#######....",
             "8:......#####.....",
             "9:.......###......",
             "10:........#.......",
         }},
        {16,
         true,
         false,
         {
             "7:....##.##.##....",
             "8:....##.##.##....",
         }},
    };
    for (const Case& c : cases) {
        TBitmap picture{c.width, 16, clWhite};
        TBitmapCanvas canvas{picture};
        const TRect rect = TRect::At({}, {c.width, 16});
        if (c.ellipsis) {
            DrawEllipsisButtonClassic(canvas, rect, c.pressed);
        } else {
            DrawComboButtonClassic(canvas, rect, c.pressed);
        }
        std::vector<std::string> inner;
        for (std::string row : blackRuns(picture)) {
            const std::size_t colon = row.find(':');
            const int y = std::stoi(row.substr(0, colon));
            if (y == 0 || y >= 14) continue;  // the edge
            row[colon + 1] = '.';
            row[row.size() - 1] = '.';
            row[row.size() - 2] = '.';
            inner.push_back(row);
        }
        EXPECT_EQ(inner, c.rows) << c.width << (c.ellipsis ? " ellipsis" : " arrow") << (c.pressed ? " pressed" : "");
    }
}

}  // namespace
}  // namespace velmora
