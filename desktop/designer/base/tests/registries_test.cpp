#include <gtest/gtest.h>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {

class TVelComponentEditor {
public:
    explicit TVelComponentEditor(int made) : made{made} {}
    int made;
};

namespace {

class TTankA : public TGraphicControl {
    VELMORA_CLASS(TTankA, TGraphicControl)
};
class TTankB : public TTankA {
    VELMORA_CLASS(TTankB, TTankA)
};
class TTankC : public TTankB {
    VELMORA_CLASS(TTankC, TTankB)
};
class TButtonLike : public TCustomControl {
    VELMORA_CLASS(TButtonLike, TCustomControl)
};

VELMORA_DESCRIBE(TTankA) {}
VELMORA_DESCRIBE(TTankB) {}
VELMORA_DESCRIBE(TTankC) {}
VELMORA_DESCRIBE(TButtonLike) {}

TComponentEditorFactory EditorMaking(int made) {
    return [made](TComponent&, IVelDesigner*) { return std::make_unique<TVelComponentEditor>(made); };
}

TEST(DesignClasses, PrefixesCaptionsAndNamesComeFromTheExactClass) {
    ClearDesignClassList();
    RegisterDesignClassInfo(TTankA::StaticClass(), "Tank", "Бак"_cp);
    RegisterElementClass(TTankA::StaticClass(), "Vessel", "Ёмкость"_cp);
    EXPECT_EQ(GetDesignClassList().size(), 1u);
    EXPECT_EQ(GetClassNamePrefix(TTankA::StaticClass()), "Vessel");
    EXPECT_EQ(IndexOfDesignClass(TTankB::StaticClass()), -1);
    EXPECT_EQ(GetClassNamePrefix(TTankB::StaticClass()), "Comp");
    EXPECT_EQ(GetClassCaptionDef(TTankB::StaticClass(), "x"), "x");

    TStringList names;
    names.Add("comp1");
    EXPECT_EQ(MakeUniqueName(names, "Comp"), "Comp2");
    const TStringList other{"Comp3"};
    EXPECT_EQ(MakeUniqueName(names, "Comp", &other), "Comp4");
}

TEST(DesignClasses, TheNewestEditorOfTheMostSpecificClassWins) {
    RegisterComponentEditorClass(TPersistent::StaticClass(), EditorMaking(0));
    RegisterComponentEditorClass(TTankA::StaticClass(), EditorMaking(1));
    RegisterComponentEditorClass(TTankB::StaticClass(), EditorMaking(2));
    RegisterComponentEditorClass(TTankB::StaticClass(), EditorMaking(3));
    const auto made = [](TComponent& component) {
        const TComponentEditorFactory factory = FindComponentEditor(component);
        return factory ? factory(component, nullptr)->made : -1;
    };
    const auto c = NewOwned<TTankC>();
    const auto a = NewOwned<TTankA>();
    const auto other = NewOwned<TButtonLike>();
    EXPECT_EQ(made(*c), 3);
    EXPECT_EQ(made(*a), 1);
    EXPECT_EQ(made(*other), -1);
}

TEST(DesignClasses, PropertyTextsPreferTheExactClassThenTheMostDistantAncestor) {
    ClearPropertyInfo();
    const TypeInfo& type = DescribeType(TypeTag<int>{});
    RegisterPropertyInfo(TTankA::StaticClass(), "Level", type, "", "Уровень A"_cp, "");
    RegisterPropertyInfo(TTankB::StaticClass(), "level", type, "Данные"_cp, "Уровень B"_cp, "");
    RegisterPropertyInfo(TTankA::StaticClass(), "Empty", type, "", "", "");
    EXPECT_EQ(GetPropAlias(TTankB::StaticClass(), "Level", type), "Уровень B"_cp);
    EXPECT_EQ(GetPropAlias(TTankC::StaticClass(), "Level", type), "Уровень A"_cp);
    EXPECT_EQ(GetPropCategory(TTankC::StaticClass(), "LEVEL", type), "Данные"_cp);
    EXPECT_EQ(FindPropAlias(&TTankA::StaticClass(), "Empty", &type), nullptr);
    EXPECT_EQ(FindPropHint(&TTankA::StaticClass(), "Level", nullptr), nullptr);
    ASSERT_NE(FindPropCategory(&TTankC::StaticClass(), "Level", &type), nullptr);
    EXPECT_EQ(FindPropCategory(&TTankC::StaticClass(), "Level", &type)->componentClass, &TTankB::StaticClass());
    EXPECT_EQ(GetPropHint(TTankA::StaticClass(), "Level", DescribeType(TypeTag<bool>{})), "");
}

struct EditorRow {
    std::string name;
    std::string category;
    const std::string& GetName() const { return name; }
    const std::string& GetCategory() const { return category; }
};

TEST(DesignClasses, PropertyEditorsSortByNameAndGroupUnderSortedCategories) {
    EXPECT_LT(ComparePropEditorNames(EditorRow{"color"}, EditorRow{"Font"}), 0);
    EXPECT_EQ(ComparePropEditorNames(EditorRow{"Имя"_cp}, EditorRow{"ИМЯ"_cp}), 0);
    EXPECT_GT(ComparePropEditorNames(EditorRow{"Высота"_cp}, EditorRow{"Width"}), 0);

    EditorRow rows[] = {{"Width", "Размеры"_cp}, {"Hint", ""}, {"Height", "размеры"_cp}, {"Color", "Вид"_cp}};
    const EditorRow* const editors[] = {&rows[0], &rows[1], &rows[2], &rows[3]};
    const auto groups = GroupPropEditorsByCategory<const EditorRow>(editors);
    ASSERT_EQ(groups.size(), 3U);
    EXPECT_EQ(groups[0].category, "Вид"_cp);
    EXPECT_EQ(groups[1].category, "Прочие"_cp);
    EXPECT_EQ(groups[2].category, "Размеры"_cp);
    EXPECT_EQ(groups[1].editors, (std::vector<const EditorRow*>{&rows[1]}));
    EXPECT_EQ(groups[2].editors, (std::vector<const EditorRow*>{&rows[0], &rows[2]}));
}

TEST(DesignClasses, KindsHaveCaptionsOrSayTheyAreUnknown) {
    EXPECT_EQ(ActionTypeToText(0), "");
    EXPECT_EQ(ActionTypeToText(3), "Установить значение \"Отмечено\""_cp);
    EXPECT_EQ(ActionTypeToText(29), "(неизвестно)"_cp);
    EXPECT_EQ(ActionTypeToText(255), "(неизвестно)"_cp);
    EXPECT_EQ(EventTypeToText(1), "Щелчок"_cp);
    EXPECT_EQ(EventTypeToText(16), "");
    EXPECT_EQ(EventTypeToText(20), "(неизвестно)"_cp);
}

TEST(ElementPalette, PagesAreFoundByCaptionAndItemsSortWithoutCase) {
    TElements palette;
    TElementPage& fbd = palette.GetPageByName("FBD", 1);
    EXPECT_EQ(&palette.GetPageByName("fbd", 2), &fbd);
    EXPECT_EQ(palette.GetCount(), 1);
    try {
        palette.GetPage(1);
        FAIL();
    } catch (const EListError& error) {
        EXPECT_STREQ(error.what(), "Недопустимый индекс (1)"_cp);
    }

    TElementItem& pipe = fbd.AddItem(TElementItem::CreateItem("Труба"_cp, 3));
    fbd.AddItem(TElementItem::CreateItem("бак"_cp, 4));
    fbd.AddItem(TElementItem::CreateItem("Воронка"_cp, 5));
    EXPECT_EQ(pipe.selectedIndex, 3);
    fbd.AddItem(std::unique_ptr<TElementItem>{&pipe});  // the same item again
    EXPECT_EQ(fbd.GetCount(), 3);
    fbd.Sort();
    EXPECT_EQ(fbd.GetItem(0).Caption(), "бак"_cp);
    EXPECT_EQ(fbd.GetItem(2).Caption(), "Труба"_cp);

    TElementPage& other = palette.GetPageByName("Mimic", 1);
    const TElementItem& moved = other.AddItem(TElementItem::CreateItem(std::string(300, 'x'), 0));
    EXPECT_EQ(moved.Caption().size(), TElementItem::kCaptionLimit);
    palette.RemoveItem(&moved);
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_EQ(fbd.GetCount(), 3);
}

}  // namespace
}  // namespace velmora
