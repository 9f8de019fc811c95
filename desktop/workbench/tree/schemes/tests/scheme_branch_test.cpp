// Scheme and template lists over the real project server: schemes on a template in a folder, deleting the template,
// showing a scheme on a node.
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

template <class Item>
Item* ChildOf(TDataTreeItem& parent, std::int32_t itemType = -1) {
    parent.LoadItems(false, false, false);
    for (TDataTreeItem* const child : parent.Items()) {
        if (auto* const item = dynamic_cast<Item*>(child);
            item != nullptr && (itemType < 0 || child->ItemType() == itemType)) {
            return item;
        }
    }
    return nullptr;
}

class SchemeBranch : public TreeTest {
protected:
    SchemeBranch() { RegisterProjectTreeBranches(); }
    ~SchemeBranch() override { FreeReleasedComponents(); }
};

TEST_F(SchemeBranch, DeletingATemplateLeavesItsSchemesSelfContainedWithNothingPending) {
    const std::int32_t node = project.AddNode("station", NodeType::Hmi);
    TProjectItem& item = OpenProject();
    auto* const libraries = ChildOf<TWorkbenchTreeItem>(item, item_type::kLibraries);
    ASSERT_NE(libraries, nullptr);
    auto* const templates = ChildOf<TSchemeListItem>(*libraries, item_type::kSchemeList);
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(templates->IsTemplate());
    TSchemeItem* const base = templates->NewTemplate(std::string{"Основа"_cp});
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetImageIndex(), 58);

    auto* const root = ChildOf<TAggrListItem>(item);
    ASSERT_NE(root, nullptr);
    TAggrItem* const folder = root->NewFolder({});
    ASSERT_NE(folder, nullptr);
    auto* const first = dynamic_cast<TSchemeItem*>(folder->NewScheme(base->ItemId(), "S1"));
    auto* const second = dynamic_cast<TSchemeItem*>(folder->NewScheme(base->ItemId(), "S2"));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(first->TemplateId(), base->ItemId());
    EXPECT_THAT(errors, IsEmpty());

    answers.push_back(TModalResult::mrYes);
    base->DeleteItem();
    FreeReleasedComponents();
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(first->TemplateId(), 0);
    TClientDataSet2& schemes = item.GetServerModule()->DataSet("CFG_SCHEMES");
    EXPECT_EQ(schemes.ChangeCount(), 0) << "no edit rides on the next apply";
    ASSERT_TRUE(schemes.Locate("SCHEME_ID", first->ItemId()));
    EXPECT_EQ(schemes.FieldByName("TEMPLATE_ID").AsInteger(), 0);
    EXPECT_EQ(schemes.FieldByName("SRC").AsString(), schemes.FieldByName("COMPLETE_SRC").AsString());
    EXPECT_THAT(Lines(project,
                      "SELECT COALESCE(TEMPLATE_ID, 0), IIF(SRC = COMPLETE_SRC, 1, 0) FROM CFG_SCHEMES "
                      "WHERE SCHEME_TYPE = 0 ORDER BY SCHEME_ID"),
                ElementsAre("0 1", "0 1"));

    // A scheme dragged onto the node's list is shown there, with the scheme task.
    auto* const nodes = ChildOf<TNodeListItem>(item);
    ASSERT_NE(nodes, nullptr);
    nodes->LoadItems(false, false, false);
    auto* const station = dynamic_cast<TNodeItem*>(nodes->FindChildById(node));
    ASSERT_NE(station, nullptr);
    auto* const shown = ChildOf<TSchemeListItem>(*station, item_type::kSchemeList);
    ASSERT_NE(shown, nullptr);
    shown->LoadItems(false, false, false);
    EXPECT_EQ(shown->GetDisplayName(), "Отображаемые мнемосхемы"_cp);
    bool accept = false;
    shown->DragOver(*first, accept);
    EXPECT_TRUE(accept);
    shown->DragDrop(*first);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(Lines(project, "SELECT SCHEME_ID FROM CFG_SCHEME_NODE WHERE NODE_ID = " + std::to_string(node)),
                ElementsAre(std::to_string(first->ItemId())));
    EXPECT_THAT(
        Lines(project, "SELECT TASK_ID FROM CFG_TASKS WHERE TASK_ID = 33 AND NODE_ID = " + std::to_string(node)),
        ElementsAre("33"));
    EXPECT_EQ(shown->GetFilterText(),
              "(NOT (NODE_ID IS NULL) AND NODE_ID=" + std::to_string(node) + ") AND SCHEME_TYPE=0");
}

}  // namespace
}  // namespace velmora
