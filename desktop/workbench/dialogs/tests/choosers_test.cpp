#include "desktop/workbench/dialogs/choosers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "desktop/common/datatree/data_tree.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

using namespace item_type;

// A project tree of the choosers' kinds: each folder holds two objects of its kind, numbered from the folder's kind
// times 100; the aggregates folder holds one object of every kind.
struct KindNode {
    std::int32_t kind, id;
    std::string name;
    std::vector<KindNode> children;
};

KindNode Folder(std::int32_t kind, std::int32_t object, const std::string& name) {
    return {kind, 0, name, {{object, kind * 100 + 1, name + " 1", {}}, {object, kind * 100 + 2, name + " 2", {}}}};
}

KindNode TestProject() {
    KindNode aggrs{kAggrList, 0, "aggrs", {}};
    for (const std::int32_t object : {kPoint, kProgram, kScheme, kEvent}) {
        aggrs.children.push_back({object, kAggrList * 100 + object, "aggr " + std::to_string(object), {}});
    }
    return {kProject,
            0,
            "Plant",
            {aggrs, Folder(kPoints, kPoint, "points"), Folder(kProgramList, kProgram, "programs"),
             Folder(kSchemeList, kScheme, "schemes"), Folder(kNodeList, kNode, "nodes"),
             Folder(kEvents, kEvent, "events"), Folder(kMediaList, kMedia, "media")}};
}

class TKindItem : public TDataTreeItem {
public:
    explicit TKindItem(const KindNode* node) : node_{node} {
        if (node == nullptr) return;
        SetItemType(node->kind);
        SetItemId(node->id);
        SetItemName(node->name);
        SetCapability(TDataTreeCapability::HasChildren, !node->children.empty());
    }
    void LoadItems(bool mode, bool loaded, bool recursive) override {
        if (loaded != ItemsLoaded()) return;
        if (GetItemCount() == 0 && node_ != nullptr) {
            for (const KindNode& child : node_->children) Create<TKindItem>(this, &child);
        }
        TDataTreeItem::LoadItems(mode, loaded, recursive);
    }

private:
    const KindNode* node_;
};

// Shows nothing until a project is opened.
class TKindSource : public TDataTreeSource {
public:
    const KindNode* shown = nullptr;
    TDataTreeItem* CreateRootItem() override {
        auto* root = TDataTreeItem::Create<TKindItem>(nullptr, shown);
        root->SetCapability(TDataTreeCapability::HasChildren, true);
        return root;
    }
};

// What the choosers ask of a navigator, and nothing else.
class TKindNavigator : public IWorkbenchNavigator {
public:
    explicit TKindNavigator(TRootType type) : type_{type} { source_ = NewOwned<TKindSource>(); }
    TDataTreeSource& Source() override { return *source_; }
    void OpenProject(const std::string& server, const std::string& guid, bool /*select*/,
                     const std::string& name) override {
        opened = {.server = server, .key = guid, .name = name};
        source_->shown = &root_;
        source_->Refresh(true);
    }
    bool CloseQuery() override { return true; }
    TRootType RootType() const override { return type_; }
    void SetRootType(TRootType type) override { type_ = type; }
    TGroupMode GroupMode() const override { return mode_; }
    void SetGroupMode(TGroupMode mode) override { mode_ = mode; }
    std::optional<TRecentProject> ShownProject() const override { return opened; }
    void OpenDatabaseFile(const std::filesystem::path&) override {}
    bool ImportMedia(TDataTreeItem&, const std::filesystem::path&) override { return false; }
    std::optional<TRecentProject> ProjectOf(const TDataTreeItem& item) const override {
        if (item.ItemType() != kProject) return std::nullopt;
        return TRecentProject{.server = "hub", .key = "{P}", .name = item.ItemName()};
    }
    TDataTreeItem* AddServer(const std::string& name) override {
        RecentServers.AddServer(name);
        return nullptr;
    }

    std::optional<TRecentProject> opened;

private:
    TRootType type_;
    TGroupMode mode_ = TGroupMode::gmAggrs;
    KindNode root_{0, 0, "", {TestProject()}};
    Owned<TKindSource> source_;
};

class Choosers_ : public testing::Test, public UiTestBed {
public:
    Choosers_() {
        Choosers().makeSource = [this](TRootType type) {
            auto navigator = std::make_unique<TKindNavigator>(type);
            made.push_back(type);
            return navigator;
        };
        Choosers().groupMode = [this] { return groupMode; };
        Choosers().module = [this](const std::string&, const std::string&) -> TVelServerModule& { return module; };
    }
    ~Choosers_() override { Choosers() = {}; }

    // Shows the chooser on the test project as the operations do, and lets it select its first item.
    template <class Dialog>
    std::unique_ptr<TBrowseObjectDialog> Open(std::int32_t startId) {
        auto dialog = std::make_unique<Dialog>("hub", "{P}", startId);
        dialog->OpenProject("Plant");
        Show(*dialog);
        ProcessEvents();
        return dialog;
    }

    static std::string Selected(TBrowseObjectDialog& dialog) {
        const TDataTreeItem* item = dialog.Tree().GetSelectedItem();
        return item != nullptr ? item->ItemName() : std::string{};
    }
    static std::string EditText(TBrowseObjectDialog& dialog) { return FromQt(dialog.FolderEdit().text()); }

    TGroupMode groupMode = TGroupMode::gmAggrs;
    std::vector<TRootType> made;
    TVelServerModule module;
};

TEST_F(Choosers_, EachStartsInItsFolderForTheGroupingAndTakesOnlyItsKind) {
    struct Row {
        std::unique_ptr<TBrowseObjectDialog> (Choosers_::*open)(std::int32_t);
        TRootType root;
        std::string caption, byAggrs, byTables;
        std::int32_t startId;  // an object of the folder by tables
        std::string chosen;
    };
    const std::vector<Row> rows = {
        {&Choosers_::Open<TBrowsePointDialog>, TRootType::rtBrowsePoint, "Выбор точки"_cp, "aggrs", "points", 2802,
         "points 2"},
        {&Choosers_::Open<TBrowseImageDialog>, TRootType::rtBrowseImage, "Выбор изображения"_cp, "media", "media", 1001,
         "media 1"},
        {&Choosers_::Open<TBrowseSoundDialog>, TRootType::rtBrowseSound, "Выбор звука"_cp, "media", "media", 1002,
         "media 2"},
        {&Choosers_::Open<TBrowseNodeDialog2>, TRootType::rtBrowseNode, "Выбор узла"_cp, "nodes", "nodes", 4001,
         "nodes 1"},
        {&Choosers_::Open<TBrowseProgramDialog>, TRootType::rtBrowseProgram, "Выбор программы"_cp, "aggrs", "programs",
         3402, "programs 2"},
        {&Choosers_::Open<TBrowseSchemeDialog>, TRootType::rtBrowseScheme, "Выбор мнемосхемы"_cp, "aggrs", "schemes",
         3601, "schemes 1"},
        {&Choosers_::Open<TBrowseSchemeTemplateDialog>, TRootType::rtBrowseSchemeTemplate,
         "Выбор шаблона мнемосхемы"_cp, "aggrs", "schemes", 3602, "schemes 2"},
        {&Choosers_::Open<TBrowseEventDialog>, TRootType::rtBrowseEvent, "Выбор события"_cp, "aggrs", "events", 4902,
         "events 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        made.clear();
        groupMode = TGroupMode::gmAggrs;
        auto byAggrs = (this->*row.open)(0);
        EXPECT_EQ(made, std::vector<TRootType>{row.root});
        EXPECT_EQ(FromQt(byAggrs->windowTitle()), row.caption);
        EXPECT_EQ(Selected(*byAggrs), row.byAggrs);
        EXPECT_EQ(EditText(*byAggrs), "");
        EXPECT_FALSE(byAggrs->OkButton().isEnabled());

        groupMode = TGroupMode::gmTables;
        auto byTables = (this->*row.open)(row.startId);
        EXPECT_EQ(Selected(*byTables), row.chosen);
        EXPECT_EQ(EditText(*byTables), row.chosen);
        EXPECT_EQ(byTables->ChosenId(), row.startId);
        EXPECT_TRUE(byTables->OkButton().isEnabled());

        // Back on the folder, nothing is chosen.
        byTables->Tree().SelectItem(byTables->Tree().GetSelectedItem()->ParentItem());
        EXPECT_EQ(EditText(*byTables), "");
        EXPECT_EQ(byTables->ChosenId(), 0);
    }
}

TEST_F(Choosers_, AStartIdOutsideTheFolderLeavesTheFolderSelected) {
    groupMode = TGroupMode::gmTables;
    auto dialog = Open<TBrowsePointDialog>(4001);  // a node's number
    EXPECT_EQ(Selected(*dialog), "points");
    EXPECT_EQ(EditText(*dialog), "");
    EXPECT_EQ(dialog->ChosenId(), 0);
}

// A tree that offers no folder, as one whose project did not load, leaves typing as the only way: the name goes into
// the field.
TEST_F(Choosers_, WithoutAFolderToStartInTheTypedNameStillGoesIntoTheField) {
    auto dialog = std::make_unique<TBrowsePointDialog>("hub", "{P}", 0);
    Show(*dialog);
    ProcessEvents();
    EXPECT_EQ(Selected(*dialog), "");
    EXPECT_EQ(QApplication::focusWidget(), &dialog->FolderEdit());
}

TEST_F(Choosers_, TheProjectChooserTakesAProjectItemOrATypedText) {
    TRecentProjects recent;
    TRecentServers servers;
    servers.AddServer("hub");
    TChosenProject chosen;
    // Inside the modal loop: the project item is selected, then a server is added.
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TOpenProjectForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(FromQt(form->windowTitle()), "Выбор проекта"_cp);
        EXPECT_EQ(form->RecentServers1().GetCount(), 1);
        dynamic_cast<TKindNavigator&>(form->WorkbenchTreeSource1()).OpenProject("hub", "{P}", true, "Plant");
        form->Tree().SelectItem(form->Tree().DataSource()->GetRootItem()->Items().front());
        EXPECT_EQ(FromQt(form->FolderEdit().text()), "Plant");
        form->AskServer = [](std::string& name) {
            name = "second";
            return true;
        };
        for (QPushButton* button : form->findChildren<QPushButton*>()) {
            if (FromQt(button->text()) == "&Добавить сервер..."_cp) button->click();
        }
        form->OkButton().click();
    });
    ASSERT_TRUE(ChooseProject(recent, servers, chosen));
    ASSERT_TRUE(chosen.project.has_value());
    EXPECT_EQ(chosen.project->name, "Plant");
    EXPECT_EQ(servers.GetCount(), 2);  // the added server came back

    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TOpenProjectForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        Show(*form);
        form->FolderEdit().setFocus();
        TypeText("plant on hub");
        form->OkButton().click();
    });
    ASSERT_TRUE(ChooseProject(recent, servers, chosen));
    EXPECT_FALSE(chosen.project.has_value());
    EXPECT_EQ(chosen.typedText, "plant on hub");
}

// Typed references are looked up on the project's module.
class ChooserLookups : public Choosers_ {
protected:
    ChooserLookups() {
        point = project.AddPoint("level");
        node = project.AddNode("plc");
        Choosers().module = [this](const std::string&, const std::string&) -> TVelServerModule& {
            return project.Module();
        };
    }

    ProjectBuilder project{FreshProject()};
    std::int32_t point = 0, node = 0;
};

TEST_F(ChooserLookups, ATypedNameOrNumberIsLookedUpAndAnUnknownOneKeepsTheDialog) {
    auto dialog = Open<TBrowsePointDialog>(0);
    EXPECT_EQ(QApplication::focusWidget(), &dialog->FolderEdit()) << "with nothing chosen, typing names a point";
    TypeText("level");
    dialog->OkButton().click();
    EXPECT_EQ(dialog->ModalResult(), TModalResult::mrOk);
    EXPECT_EQ(dialog->ChosenId(), point);

    // Back in the tree, its selection stands in the field again.
    groupMode = TGroupMode::gmTables;
    auto typed = Open<TBrowsePointDialog>(2801);
    typed->FolderEdit().setFocus();
    typed->FolderEdit().selectAll();
    TypeText("level");
    EXPECT_EQ(typed->ChosenId(), 0);
    typed->Tree().setFocus();
    ProcessEvents();
    EXPECT_EQ(EditText(*typed), "points 1");
    EXPECT_EQ(typed->ChosenId(), 2801);

    // A selected object, then a changed text: the text is looked up again.
    auto nodes = Open<TBrowseNodeDialog2>(4001);
    EXPECT_EQ(nodes->ChosenId(), 4001);
    nodes->FolderEdit().setFocus();
    nodes->FolderEdit().selectAll();
    const std::int32_t number = project.Find("CFG_NODES", {{"NODE_ID", node}}).Get("NODE_NO").AsInt();
    TypeText(std::to_string(number));
    EXPECT_EQ(nodes->ChosenId(), 0);
    nodes->OkButton().click();
    EXPECT_EQ(nodes->ModalResult(), TModalResult::mrOk);
    EXPECT_EQ(nodes->ChosenId(), node);

    auto unknown = Open<TBrowseEventDialog>(0);
    unknown->FolderEdit().setFocus();
    TypeText("nothing");
    answers.push_back(TModalResult::mrOk);
    unknown->OkButton().click();
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(messageBoxes[0].text, "\"nothing\" - неизвестное событие."_cp);
    EXPECT_EQ(unknown->ModalResult(), TModalResult::mrNone);
}

TEST_F(ChooserLookups, TheOperationReturnsTheChosenIdOnlyOnOk) {
    std::int32_t id = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TBrowsePointDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Show(*dialog);
        dialog->FolderEdit().setFocus();
        TypeText("level");
        dialog->OkButton().click();
    });
    ASSERT_TRUE(BrowsePoint("hub", project.Guid(), "Plant", id));
    EXPECT_EQ(id, point);

    QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
    id = 77;
    EXPECT_FALSE(BrowsePoint("hub", project.Guid(), "Plant", id));
    EXPECT_EQ(id, 77);
}

}  // namespace
}  // namespace velmora
