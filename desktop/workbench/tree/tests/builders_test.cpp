// The "create" submenus built from a real project's catalogues.
#include "desktop/workbench/tree/tests/tree_fixture.h"

namespace velmora {
namespace {

class TAnyTarget : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& /*target*/) override { return true; }
};

class MenuBuilders : public TreeTest {
protected:
    MenuBuilders() {
        for (const char* name : {"TNewNode", "TNewTask", "TNewDevice"}) {
            RegisterTreeActionClass(name, [] { return std::make_unique<TAnyTarget>(); });
        }
    }
    std::vector<std::string> Captions(const TMenuItem& menu) {
        std::vector<std::string> captions;
        for (const TMenuItem& item : menu.items) {
            captions.push_back(item.kind == TMenuItem::Kind::Separator ? "-" : item.caption);
        }
        return captions;
    }
};

TEST_F(MenuBuilders, NodeKindsComeInTheCatalogueOrderWithTheirNames) {
    TProjectItem& item = OpenProject();
    TMenuItem menu;
    ASSERT_TRUE(TreeModule().BuildNodeMenu(menu, *item.GetServerModule(), ItemTarget(item)));
    const std::vector<std::string> names =
        Lines(project, "SELECT NODE_NAME FROM INF_NODES ORDER BY NODE_TYPE, NODE_OS");
    EXPECT_EQ(Captions(menu), names);
}

TEST_F(MenuBuilders, ThePartnerOfARedundantPairJoinsTheHintOfTheFirst) {
    TProjectItem& item = OpenProject();
    TMenuItem menu;
    ASSERT_TRUE(TreeModule().BuildTaskMenu(menu, *item.GetServerModule(), ItemTarget(item)));
    const std::vector<std::string> pairs =
        Lines(project,
              "SELECT A.DESCRIPTION, B.DESCRIPTION FROM INF_TASKS A JOIN INF_TASKS B ON B.PAIR_ID = A.TASK_ID "
              "WHERE A.TASK_NAME < B.TASK_NAME OR (A.TASK_NAME = B.TASK_NAME AND A.TASK_ID < B.TASK_ID)");
    ASSERT_FALSE(pairs.empty()) << "the catalogue has redundant pairs";
    const std::string rows = Lines(project, "SELECT COUNT(*) FROM INF_TASKS").front();
    EXPECT_LT(menu.items.size(), static_cast<std::size_t>(std::stoi(rows))) << "a pair is one entry";
    EXPECT_TRUE(std::ranges::any_of(menu.items,
                                    [](const TMenuItem& entry) { return entry.hint.find(", ") != std::string::npos; }));
}

TEST_F(MenuBuilders, DeviceKindsOfEachIoTypeFormABlock) {
    TProjectItem& item = OpenProject();
    TMenuItem menu;
    ASSERT_TRUE(TreeModule().BuildDeviceMenu(menu, *item.GetServerModule(), "IO_TYPE;DEVICE_NAME", "IE_TYPE=1",
                                             ItemTarget(item)));
    EXPECT_NE(menu.items.front().kind, TMenuItem::Kind::Separator);
    EXPECT_NE(menu.items.back().kind, TMenuItem::Kind::Separator);
    for (const TMenuItem& entry : menu.items) {
        if (entry.kind != TMenuItem::Kind::Separator) {
            EXPECT_FALSE(entry.caption.empty());
        }
    }
}

TEST_F(MenuBuilders, ACatalogueThatCannotBeReadGivesTheServerErrorEntry) {
    TProjectItem& item = OpenProject();
    TVelServerModule& module = *item.GetServerModule();
    module.Disconnect(false);
    ServerModuleList().DisconnectServer({}, false);
    service.Kill();
    TMenuItem menu{.items = {{.caption = "(Нет подходящих узлов)"_cp, .enabled = false}}};
    EXPECT_TRUE(TreeModule().BuildNodeMenu(menu, module, ItemTarget(item)));
    ASSERT_EQ(menu.items.size(), 1U) << "the placeholder goes, the error entry comes";
    EXPECT_EQ(menu.items[0].caption, std::string{"(Ошибка сервера)"_cp});
    EXPECT_FALSE(menu.items[0].enabled);
}

}  // namespace
}  // namespace velmora
