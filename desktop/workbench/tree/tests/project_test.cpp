// The project commands through their actions, on a project of the real project server.
#include "desktop/workbench/tree/commands/project_actions.h"
#include "desktop/workbench/tree/registration.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/base/system_info.h"
#include "server/projecthub/testing/bare_node.h"

namespace velmora {
namespace {

class ProjectCommands : public TreeTest {
protected:
    ProjectCommands() { RegisterProjectTreeClasses(); }

    TTreeAction& Updated(std::string_view name, TProjectItem& item) {
        TTreeAction& action = *TreeModule().Action(name);
        action.Update(ItemTarget(item).get());
        return action;
    }
    std::string Versions() { return Lines(project, "SELECT COUNT(DISTINCT APPLY_GUID) FROM CFG_APPLY_LOG").front(); }
    bool Run(std::string_view name, TProjectItem& item) {
        return TreeModule().Action(name)->Execute(ItemTarget(item).get());
    }
};

TEST_F(ProjectCommands, ProtectionSwitchesOnWithAPasswordAndOffAgain) {
    TProjectItem& item = OpenProject();
    EXPECT_TRUE(Updated("ProtectProject1", item).Visible);
    EXPECT_FALSE(Updated("ProtectProject2", item).Visible);
    EXPECT_FALSE(Updated("ChangeUser1", item).Visible);

    TreeServices().changePassword = [](const std::string& user, std::string& password) {
        EXPECT_EQ(user, std::string{"Администратор"_cp});
        password = "secret";
        return true;
    };
    answers = {TModalResult::mrYes};
    ASSERT_TRUE(Run("ProtectProject1", item));
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(boxes.back(), std::string{"Защита проекта паролем включена."_cp});
    EXPECT_TRUE(item.IsProtected());
    EXPECT_FALSE(Updated("ProtectProject1", item).Visible);
    EXPECT_TRUE(Updated("ProtectProject2", item).Visible);
    EXPECT_TRUE(Updated("ChangeUser1", item).Visible);
    EXPECT_EQ(Lines(project, "SELECT PASSWD FROM CFG_USERS WHERE USER_NO = 1").front().empty(), false);

    answers = {TModalResult::mrYes};
    ASSERT_TRUE(Run("ProtectProject2", item));
    EXPECT_EQ(boxes.back(), std::string{"Защита проекта паролем отключена."_cp});
    EXPECT_FALSE(item.IsProtected());
    EXPECT_FALSE(Updated("ChangeUser1", item).Visible);
}

TEST_F(ProjectCommands, ARefusedProtectionQuestionChangesNothing) {
    TProjectItem& item = OpenProject();
    answers = {TModalResult::mrNo};
    Run("ProtectProject1", item);
    EXPECT_EQ(boxes.size(), 1U) << "only the question";
    EXPECT_FALSE(item.IsProtected());
}

TEST_F(ProjectCommands, ApplyWithoutChangesAnsweredNoWritesTheCancelLineAndShowsNoBox) {
    TProjectItem& item = OpenProject();
    project.Apply();
    const std::string before = Versions();
    answers = {TModalResult::mrNo};
    ASSERT_TRUE(Run("ConfigApply1", item));
    EXPECT_TRUE(OutputHas("Изменений конфигурации не обнаружено"_cp));
    EXPECT_EQ(output.back(), std::string{"Загрузка конфигурации отменена пользователем"_cp});
    EXPECT_EQ(boxes, std::vector<std::string>{"Изменений конфигурации не обнаружено.\r\rПродолжить загрузку?"_cp});
    EXPECT_EQ(Versions(), before);
}

TEST_F(ProjectCommands, ApplySavesAVersionAndReportsANodeThatIsNotConnected) {
    TProjectItem& item = OpenProject();
    project.AddNode("plc");
    const int before = std::stoi(Versions());
    answers = {TModalResult::mrYes, TModalResult::mrYes};  // warnings, if any, are ignored
    ASSERT_TRUE(Run("ConfigApply1", item));
    EXPECT_TRUE(OutputHas("Версия конфигурации для загрузки сохранена успешно"_cp)) << testing::PrintToString(output);
    EXPECT_TRUE(
        OutputHas("ОШИБКА: Узел \"plc\" (127.0.0.1) - Не подключен к серверу проектов, конфигурация на данный "
                  "узел не загружена"_cp));
    EXPECT_EQ(output.back(), std::string{"Загрузка конфигурации завершена: узлов 0, нет связи 1"_cp});
    EXPECT_TRUE(boxes.back().starts_with("Загрузка конфигурации завершена.\r\rСвязь с некоторыми узлами"_cp));
    EXPECT_EQ(std::stoi(Versions()), before + 1);
    const std::vector<std::string> last =
        Lines(project, "SELECT FIRST 1 APPLY_USER, APPLY_COMMENT FROM CFG_APPLY_LOG ORDER BY APPLY_ID DESC");
    ASSERT_EQ(last.size(), 1U);
    EXPECT_TRUE(last[0].starts_with(GetComputerNameStr() + "\\" + "Администратор"_cp + " " +
                                    "Загрузка конфигураци, ошибок 0, предупреждений"_cp))
        << last[0];
}

TEST_F(ProjectCommands, CheckRollsBackAndEndsWithItsBox) {
    TProjectItem& item = OpenProject();
    const std::string before = Versions();
    ASSERT_TRUE(Run("ConfigCheck1", item));
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.front(), Format("Начата проверка конфигурации: проект \"%s\" на \"%s\""_cp, project.Name(),
                                     std::string{"Мой компьютер"_cp}));
    EXPECT_TRUE(output.back().starts_with("Проверка конфигурации завершена: ошибок"_cp));
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0] == std::string{"Проверка конфигурации завершена."_cp} ||
                boxes[0] == std::string{"В конфигурации найдены ошибки."_cp});
    EXPECT_EQ(Versions(), before);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A node that watches the project, as a running node's administrator does.
class ApplyToNodes : public ProjectCommands {
protected:
    void Watch() { node.Ask(ConfCommand::Watch, project.Guid()); }
    BareNode node;
};

TEST_F(ApplyToNodes, ANodeThatAnswersIsCountedAsNotified) {
    TProjectItem& item = OpenProject();
    project.AddNode("plc");
    Watch();
    answers = {TModalResult::mrYes, TModalResult::mrYes};
    ASSERT_TRUE(Run("ConfigApply1", item));
    EXPECT_TRUE(OutputHas("Узел \"plc\" (127.0.0.1) - конфигурация на данный узел загружается"_cp))
        << testing::PrintToString(output);
    EXPECT_EQ(output.back(), std::string{"Загрузка конфигурации завершена: узлов 1, нет связи 0"_cp});
    EXPECT_EQ(boxes.back(), std::string{"Загрузка конфигурации завершена."_cp});
}

TEST_F(ApplyToNodes, AnAnswerFromLoopbackNamesTheNodeOfThisComputerByItsFirstAddress) {
    TProjectItem& item = OpenProject();
    project.AddNode("local", NodeType::Plc, {{"TCP_A1", std::string{"localhost"}}});
    Watch();
    answers = {TModalResult::mrYes, TModalResult::mrYes};
    ASSERT_TRUE(Run("ConfigApply1", item));
    EXPECT_TRUE(OutputHas("Узел \"local\" (localhost) - конфигурация на данный узел загружается"_cp))
        << testing::PrintToString(output);
    EXPECT_EQ(output.back(), std::string{"Загрузка конфигурации завершена: узлов 1, нет связи 0"_cp});
}

TEST_F(ProjectCommands, AControllerWithoutAnAddressStopsTheApplyBeforeAnythingIsSaved) {
    TProjectItem& item = OpenProject();
    project.AddNode("silent", NodeType::Plc, {{"TCP_A1", std::string{}}});
    const std::string before = Versions();
    answers = {TModalResult::mrYes, TModalResult::mrYes};
    ASSERT_TRUE(Run("ConfigApply1", item));
    EXPECT_TRUE(std::ranges::any_of(output, [](const std::string& line) {
        return line.starts_with("ОШИБКА: Узел \"silent\""_cp);
    })) << "the check names the node";
    EXPECT_EQ(output.back(),
              std::string{"Во время проверки в конфигурации обнаружены ошибки. Загрузка конфигурации прервана"_cp});
    EXPECT_EQ(boxes.back(), output.back() + ".");
    EXPECT_EQ(Versions(), before);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A folder with an editor that will not close: it refuses the close query and counts its reloads.
class TRefusingFolder : public TWorkbenchTreeItem {
public:
    static inline int reloads = 0;
    bool PrepareRefresh(bool /*recursive*/) override { return false; }
    void LoadItems(bool mode, bool reload, bool recursive) override {
        if (reload) ++reloads;
        TWorkbenchTreeItem::LoadItems(mode, reload, recursive);
    }
};

class KeptEditor : public TreeTest {
protected:
    KeptEditor() {
        RegisterTreeItemClass(item_type::kSystemParams, [](TWorkbenchTreeItem& parent, int /*variant*/) {
            return TDataTreeItem::Create<TRefusingFolder>(&parent);
        });
        RegisterProjectActions();
        TreeModule().CreateActions();
        TRefusingFolder::reloads = 0;
    }
};

TEST_F(KeptEditor, ACancelledApplyTouchesNothingAndKeepsTheEditsOfTheOpenEditor) {
    TProjectItem& item = OpenProject();
    // The parameters folder comes first, whatever else the branches registered.
    ASSERT_GE(item.GetItemCount(), 1);
    ASSERT_NE(dynamic_cast<TRefusingFolder*>(item.GetItem(0)), nullptr);
    item.GetItem(0)->LoadItems(false, false, false);
    const int before = std::stoi(Lines(project, "SELECT COUNT(DISTINCT APPLY_GUID) FROM CFG_APPLY_LOG").front());
    item.ApplyConfiguration();
    EXPECT_EQ(output.back(), std::string{"Загрузка конфигурации отменена пользователем"_cp});
    EXPECT_EQ(boxes, std::vector<std::string>{"Загрузка конфигурации отменена пользователем."_cp});
    EXPECT_EQ(TRefusingFolder::reloads, 0) << "a reload would replace what the editor keeps";
    EXPECT_EQ(std::stoi(Lines(project, "SELECT COUNT(DISTINCT APPLY_GUID) FROM CFG_APPLY_LOG").front()), before);

    boxes.clear();
    item.CheckConfiguration();
    EXPECT_EQ(boxes, std::vector<std::string>{"Проверка конфигурации отменена пользователем."_cp});
    EXPECT_EQ(TRefusingFolder::reloads, 0);
}

}  // namespace
}  // namespace velmora
