// The user's folders over the real project server: nesting, the object lists inside, rename, move and delete.
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/folders/folder_items.h"
#include "desktop/workbench/tree/registration.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"

#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class AggrBranch : public TreeTest {
protected:
    AggrBranch() { RegisterProjectTreeBranches(); }
    ~AggrBranch() override { FreeReleasedComponents(); }

    TAggrListItem& Root() {
        TProjectItem& project = OpenProject();
        for (TDataTreeItem* const child : project.Items()) {
            if (auto* const root = dynamic_cast<TAggrListItem*>(child)) {
                root->LoadItems(false, false, false);
                return *root;
            }
        }
        ADD_FAILURE() << "no folder root";
        throw std::runtime_error{"no folder root"};
    }

    static std::vector<std::string> Children(TDataTreeItem& item) {
        item.LoadItems(false, false, false);
        std::vector<std::string> names;
        for (TDataTreeItem* const child : item.Items()) names.push_back(std::to_string(child->ItemType()));
        return names;
    }

    std::vector<std::string> Folders() {
        return Lines(project, "SELECT AGGR_NAME, COALESCE(PARENT_ID, 0) FROM CFG_AGGRS ORDER BY AGGR_ID");
    }
};

TEST_F(AggrBranch, FoldersNestAndHoldTheirSubfoldersBeforeTheObjectLists) {
    TAggrListItem& root = Root();
    EXPECT_EQ(root.GetItemName(), "Ресурсы проекта"_cp);
    TAggrItem* const top = root.NewFolder({});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetItemName(), "Папка"_cp);
    TAggrItem* const inner = top->NewFolder(std::string{"Насосы"_cp});
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ParentItem(), top);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(Folders(), ElementsAre(std::string{"Папка"_cp} + " 0",
                                       std::string{"Насосы"_cp} + " " + std::to_string(top->ItemId())));
    // The subfolder first, then the lists by item type; the count leaves out the object lists.
    const std::vector<std::string> kinds = Children(*top);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), std::to_string(item_type::kAggr));
    EXPECT_TRUE(std::ranges::is_sorted(kinds.begin() + 1, kinds.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a) < std::stoi(b);
    }));
    int lists = 0;
    for (TDataTreeItem* const child : top->Items()) {
        const std::int32_t type = child->ItemType();
        lists += type == item_type::kPointList || type == item_type::kProgramList || type == item_type::kSchemeList ||
                 type == item_type::kEventList;
    }
    EXPECT_EQ(top->GetItemsCount(), top->GetItemCount() - lists);
}

// The captions of a menu, those of its submenus after a ">" behind their head.
std::vector<std::string> Captions(const std::vector<TMenuItem>& items) {
    std::vector<std::string> captions;
    for (const TMenuItem& item : items) {
        captions.push_back(item.kind == TMenuItem::Kind::Separator ? "-" : item.caption);
        for (const std::string& inner : Captions(item.items)) captions.push_back(item.caption + ">" + inner);
    }
    return captions;
}

// The root and a folder offer the same commands; what the root makes lies in no folder and is listed at the root.
TEST_F(AggrBranch, TheRootAndAFolderEachShowTheProgramTheyMake) {
    RegisterProjectTreeClasses();
    TAggrListItem& root = Root();
    const std::string program = "Создать &программу"_cp;
    for (const std::vector<TMenuItem>& menu : {root.GetPopupMenu(), root.GetMainMenu(nullptr).at(0).items}) {
        const std::vector<std::string> captions = Captions(menu);
        for (const std::string& command :
             {std::string{"Создать п&апку"_cp}, std::string{"Создать &точку"_cp}, std::string{"Создать &событие"_cp},
              program, std::string{"Создать &мнемосхему"_cp}}) {
            EXPECT_THAT(captions, testing::Contains(testing::StartsWith(command)));
        }
    }

    TAggrItem* const folder = root.NewFolder({});
    ASSERT_NE(folder, nullptr);
    const auto makeProgram = [&](TCustomAggrItem& where) {
        const std::vector<TMenuItem> menu = where.GetPopupMenu();
        const auto head = std::ranges::find(menu, program, &TMenuItem::caption);
        ASSERT_NE(head, menu.end());
        const auto st = std::ranges::find(head->items, std::string{"Язык &ST"_cp}, &TMenuItem::caption);
        ASSERT_NE(st, head->items.end());
        st->onClick();
        EXPECT_THAT(errors, IsEmpty());
        const auto lists = where.Items();
        const auto programs = std::ranges::find(lists, item_type::kProgramList, &TDataTreeItem::ItemType);
        ASSERT_NE(programs, lists.end());
        EXPECT_TRUE((*programs)->GetVisible());
        EXPECT_EQ((*programs)->GetItemCount(), 1);
    };
    makeProgram(root);
    makeProgram(*folder);
    EXPECT_THAT(Lines(project, "SELECT COALESCE(AGGR_ID, 0) FROM CFG_PROGRAMS ORDER BY PROGRAM_ID"),
                ElementsAre("0", std::to_string(folder->ItemId())));
}

// A point made in no folder, as a node's list or the grouping by tables makes one, is still reachable here.
TEST_F(AggrBranch, WhatLiesInNoFolderIsListedAtTheRootWhoseEmptyListsStayOutOfSight) {
    RegisterProjectTreeClasses();
    project.AddPoint("level");
    TAggrListItem& root = Root();
    const auto list = [&](std::int32_t type) -> TDataTreeItem* {
        const auto items = root.Items();
        const auto found = std::ranges::find(items, type, &TDataTreeItem::ItemType);
        return found != items.end() ? *found : nullptr;
    };
    TDataTreeItem* const points = list(item_type::kPointList);
    ASSERT_NE(points, nullptr);
    EXPECT_TRUE(points->GetVisible());
    ASSERT_EQ(points->GetItemCount(), 1);
    EXPECT_EQ(points->GetItem(0)->ItemName(), "level");
    TDataTreeItem* const programs = list(item_type::kProgramList);
    ASSERT_NE(programs, nullptr);
    EXPECT_FALSE(programs->GetVisible());
    EXPECT_EQ(root.GetItemsCount(), 0) << "the count is of folders";
    EXPECT_EQ(root.GetEmptyText(),
              "Нет вложенных папок. Щелкните здесь правой кнопкой мыши, чтобы создать новую папку."_cp);
}

TEST_F(AggrBranch, OnlyARootThatListsNothingSaysTheProjectHasNoFolders) {
    RegisterProjectTreeClasses();
    EXPECT_EQ(Root().GetEmptyText(),
              "Нет папок в проекте. Щелкните здесь правой кнопкой мыши, чтобы создать новую папку."_cp);
}

TEST_F(AggrBranch, EachParameterTableOffersThePropertiesCommandThatOpensItsDialog) {
    TSystemParamsItem* params = nullptr;
    for (TDataTreeItem* const child : OpenProject().Items()) {
        if (auto* const item = dynamic_cast<TSystemParamsItem*>(child)) params = item;
    }
    ASSERT_NE(params, nullptr);
    params->LoadItems(false, false, false);
    std::vector<std::string> opened;
    BranchServices().tableDialog = [&](std::string_view table, TProjectItem&) {
        opened.emplace_back(table);
        return true;
    };
    for (TDataTreeItem* const table : params->Items()) {
        // The bit through which the views enable their properties command.
        EXPECT_TRUE(table->GetCapabilities().Has(TDataTreeCapability::Spare)) << table->GetItemName();
        EXPECT_TRUE(table->ShowProperties());
    }
    BranchServices().tableDialog = {};
    EXPECT_THAT(opened, ElementsAre("CFG_TIME_ZONE", "CFG_STATUS_BITS", "CFG_SEVERITY", "CFG_GRANTS"));
}

TEST_F(AggrBranch, TheProjectCountsTheFixedFoldersThatItsGroupModeShows) {
    TProjectItem& project = OpenProject();
    ASSERT_EQ(project.GetItemCount(), 6);
    for (const TProjectTreeGroupMode mode : {TProjectTreeGroupMode::gmAggrs, TProjectTreeGroupMode::gmTables}) {
        source->SetGroupMode(mode);
        const auto shown =
            std::ranges::count_if(project.Items(), [](TDataTreeItem* child) { return child->GetVisible(); });
        EXPECT_EQ(shown, 5) << static_cast<int>(mode);
        EXPECT_EQ(project.GetItemsCount(), 5) << static_cast<int>(mode);
    }
}

TEST_F(AggrBranch, RenameMoveAndDeleteReachTheServerAndTheTree) {
    TAggrListItem& root = Root();
    TAggrItem* const a = root.NewFolder(std::string{"A"});
    TAggrItem* const b = root.NewFolder(std::string{"B"});
    ASSERT_TRUE(a != nullptr && b != nullptr);
    const std::int32_t aId = a->ItemId(), bId = b->ItemId();

    a->RenameItem("Аа"_cp);
    EXPECT_EQ(a->GetItemName(), "Аа"_cp);

    // Onto itself, onto its parent, onto its own descendant: refused; B onto A: taken.
    bool accept = true;
    a->DragOver(*a, accept);
    EXPECT_FALSE(accept);
    root.DragOver(*a, accept);
    EXPECT_FALSE(accept);
    b->DragOver(*a, accept);
    EXPECT_TRUE(accept);
    b->MoveTo(aId);
    FreeReleasedComponents();
    EXPECT_EQ(root.FindChildFolder(bId), nullptr);
    a->LoadItems(false, false, false);
    TAggrItem* const moved = a->FindChildFolder(bId);
    ASSERT_NE(moved, nullptr);
    moved->DragOver(*a, accept);
    EXPECT_FALSE(accept) << "a folder onto its own descendant";
    EXPECT_THAT(Folders(), ElementsAre(std::string{"Аа"_cp} + " 0", "B " + std::to_string(aId)));

    // Deleting the top folder takes the subfolder and the point in it, on the server and in the cache.
    const std::int32_t point = project.AddPoint("P1");
    project.Update("CFG_POINTS", {{"POINT_ID", point}}, {{"AGGR_ID", bId}});
    answers.push_back(TModalResult::mrYes);
    a->DeleteItem();
    FreeReleasedComponents();
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(boxes, ElementsAre("Вы действительно хотите удалить папку?"_cp));
    EXPECT_THAT(Folders(), IsEmpty());
    EXPECT_EQ(root.GetItemsCount(), 0) << "no folder left";
    TClientDataSet2& aggrs = root.GetServerModule()->DataSet("CFG_AGGRS");
    EXPECT_FALSE(aggrs.Locate("AGGR_ID", bId));
}

TEST_F(AggrBranch, RenamingAFolderAnotherUserDeletedReportsAndLeavesNothingPending) {
    TAggrListItem& root = Root();
    TAggrItem* const a = root.NewFolder(std::string{"A"});
    ASSERT_NE(a, nullptr);
    project.Delete("CFG_AGGRS", {{"AGGR_ID", a->ItemId()}});
    EXPECT_THROW(a->RenameItem("X"), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Не удается переименовать папку:\r\r"_cp)) << errors[0];
    EXPECT_EQ(root.GetServerModule()->DataSet("CFG_AGGRS").ChangeCount(), 0);
}

}  // namespace
}  // namespace velmora
