// The data module's menus: entries follow their actions' classes, submenus their fillers and placeholders.
#include <gtest/gtest.h>

#include "desktop/workbench/tree/module/tree_module.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

class TNoTarget : public ITreeCommandTarget {
public:
    TWorkbenchTreeItem* CurrentItem(int /*flags*/) override { return nullptr; }
    IDataTreeView* View() override { return nullptr; }
    bool SelectItem(TWorkbenchTreeItem& /*item*/) override { return false; }
};

std::vector<std::string> Captions(const TMenuItems& items) {
    std::vector<std::string> captions;
    for (const TMenuItem& item : items) {
        captions.push_back(item.kind == TMenuItem::Kind::Separator ? "-" : item.caption);
    }
    return captions;
}

// Counts its runs; applies to any target.
class TCountingAction : public TTreeAction {
public:
    static inline int runs = 0;
    bool HandlesTarget(ITreeCommandTarget& /*target*/) override { return true; }
    void ExecuteTarget(ITreeCommandTarget& /*target*/) override { ++runs; }
};

TEST(TreeModule, HoldsEveryActionOfTheListInItsOrder) {
    TWorkbenchTreeModule module;
    ASSERT_EQ(module.Actions().size(), 105U);
    EXPECT_EQ(module.Actions().front()->Name, "AddScheme1");
    EXPECT_EQ(module.Actions().back()->Name, "ArchiveImport1");
    const TTreeAction& toggle = *module.Action("NodeResourceToggle0100");
    EXPECT_EQ(toggle.Tag, -256);
    EXPECT_EQ(toggle.Caption, std::string{"&Отчеты"_cp});
    EXPECT_EQ(module.Action("NewStatePoint1")->DAType, 1);
    EXPECT_EQ(module.Action("NewStatePoint1")->IOType, 3);
    EXPECT_FALSE(module.Action("AddNode1")->DisableIfNoHandler);
    EXPECT_TRUE(module.Action("NewImage1")->DialogMultiSelect);
    EXPECT_EQ(module.Action("ReplaceImage1")->Dialog.filterIndex, 7);
    // Both save commands ask for a file to write, not for one that exists.
    EXPECT_EQ(module.Action("SaveImage1")->Dialog.kind, TFileDialog::Kind::Save);
    EXPECT_EQ(module.Action("SaveSound1")->Dialog.kind, TFileDialog::Kind::Save);
    EXPECT_EQ(module.Action("ReplaceSound1")->Dialog.kind, TFileDialog::Kind::Open);
}

TEST(TreeModule, LeavesOutEntriesWhoseActionHasNoClass) {
    TWorkbenchTreeModule module;
    const auto target = std::make_shared<TNoTarget>();
    // Nothing is registered: the programs menu offers nothing but what the views append after it.
    EXPECT_EQ(Captions(module.PopupMenu("ProgramsPopupMenu", target)), std::vector<std::string>{});
    RegisterTreeActionClass("TNewProgram", [] { return std::make_unique<TCountingAction>(); });
    module.CreateActions();
    const TMenuItems menu = module.PopupMenu("ProgramsPopupMenu", target);
    ASSERT_EQ(Captions(menu), (std::vector<std::string>{"Создать &программу"_cp, "-"}));
    EXPECT_EQ(Captions(menu[0].items), (std::vector<std::string>{"Язык &ST"_cp, "Язык &FBD"_cp}));
    TCountingAction::runs = 0;
    menu[0].items[1].onClick();
    EXPECT_EQ(TCountingAction::runs, 1);
}

TEST(TreeModule, ShowsThePlaceholderOnlyWhenTheFillerAddsNothing) {
    TWorkbenchTreeModule module;
    const auto target = std::make_shared<TNoTarget>();
    EXPECT_TRUE(module.PopupMenu("NodesPopupMenu", target).empty()) << "no filler: no stub entry";
    const TMenuItems empty =
        module.PopupMenu("NodesPopupMenu", target, {{"AddNode1", [](TMenuItem&) { return false; }}});
    ASSERT_EQ(empty.size(), 2U);
    ASSERT_EQ(empty[0].items.size(), 1U);
    EXPECT_EQ(empty[0].items[0].caption, std::string{"(Нет подходящих узлов)"_cp});
    EXPECT_FALSE(empty[0].items[0].enabled);
    const TMenuItems filled =
        module.PopupMenu("NodesPopupMenu", target, {{"AddNode1", [](TMenuItem& head) {
                                                         head.items.push_back({.caption = "Контроллер"_cp});
                                                         return true;
                                                     }}});
    EXPECT_EQ(Captions(filled[0].items), std::vector<std::string>{"Контроллер"_cp});
}

TEST(TreeModule, BuildsConditionAndPointMenusFromTheirTables) {
    TWorkbenchTreeModule module;
    RegisterTreeActionClass("TNewCondition", [] { return std::make_unique<TCountingAction>(); });
    RegisterTreeActionClass("TNewPoint", [] { return std::make_unique<TCountingAction>(); });
    const auto target = std::make_shared<TNoTarget>();
    TMenuItem analog;
    EXPECT_TRUE(module.BuildConditionMenu(analog, 5, target));
    EXPECT_EQ(Captions(analog.items),
              (std::vector<std::string>{"Предел HHH"_cp, "Предел HH"_cp, "Предел H"_cp, "Предел L"_cp, "Предел LL"_cp,
                                        "Предел LLL"_cp, "Возврат к норме"_cp}));
    TMenuItem unknown;
    module.BuildConditionMenu(unknown, 7, target);
    EXPECT_EQ(Captions(unknown.items), (std::vector<std::string>{"-", "(Внутренняя ошибка)"_cp}));
    TMenuItem byDevice;
    module.BuildPointMenuByDevice(byDevice, 1, 5, 0, 3, target);
    EXPECT_EQ(Captions(byDevice.items),
              (std::vector<std::string>{"Входная"_cp, "Выходная"_cp, "-", "Диагностическая"_cp}));
}

}  // namespace
}  // namespace velmora
