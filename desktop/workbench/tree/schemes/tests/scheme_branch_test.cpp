// Scheme and template lists over the real project server: schemes on a template in a folder, deleting the template,
// showing a scheme on a node.
#include "core/digest/crc.h"
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/views/trend_elements.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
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

struct FakeWindow : IEditorWindow {
    void Close() override { closed = true; }
    bool closed = false;
};

// The designer as its tab gives it to the tree: the real editor model without widgets.
struct FakeDesigner : ISchemeDesigner {
    FakeDesigner(FakeWindow& host, TSchemeEditorKind kind) : window{host}, model{kind} {}
    bool Alive() override { return !window.closed; }
    TSchemeEditorModel& Model() override { return model; }
    void SetCaption(const std::string& text) override { caption = text; }
    void Activate() override {}
    void Show() override { ++shown; }
    void CloseWindow() override { window.closed = true; }

    FakeWindow& window;
    TSchemeEditorModel model;
    std::string caption;
    int shown = 0;
};

class SchemeBranch : public TreeTest {
protected:
    SchemeBranch() { RegisterProjectTreeBranches(); }
    ~SchemeBranch() override {
        source.Reset();  // the items and their designers go before the windows they refer to
        SchemeServices() = {};
        FreeReleasedComponents();
        FreeSchemeEditorsList();
    }

    void InstallDesigners() {
        RegisterShapeClasses();
        RegisterSchemeClasses();
        RegisterDesignSchemeClasses();
        source->OnCreateEditorWindow = [this](TWorkbenchTreeSource&, std::int32_t type, const std::string&,
                                              const std::string&, const std::string&) -> IEditorWindow* {
            EXPECT_EQ(type, kSchemeEditorType);
            return &windows.emplace_back();
        };
        SchemeServices().attachDesigner = [this](TSchemeItem& item,
                                                 IEditorWindow& window) -> std::unique_ptr<ISchemeDesigner> {
            auto designer = std::make_unique<FakeDesigner>(
                static_cast<FakeWindow&>(window),
                item.IsTemplate() ? TSchemeEditorKind::Template : TSchemeEditorKind::Scheme);
            designers.push_back(designer.get());
            return designer;
        };
    }

    Record SchemeRow(std::int32_t id) {
        return project
            .Query(
                "SELECT TEMPLATE_BUILD, SRC, SRC_CRC32, COMPLETE_SRC, COMPLETE_CRC32, SRC_BUILD FROM CFG_SCHEMES "
                "WHERE SCHEME_ID = " +
                std::to_string(id))
            .rows.at(0);
    }

    std::deque<FakeWindow> windows;
    std::vector<FakeDesigner*> designers;
};

TEST_F(SchemeBranch, ADesignerSavesAScheme_sDifferencesFromItsTemplateAndItsWholeText) {
    InstallDesigners();
    TProjectItem& item = OpenProject();
    auto* const libraries = ChildOf<TWorkbenchTreeItem>(item, item_type::kLibraries);
    ASSERT_NE(libraries, nullptr);
    auto* const templates = ChildOf<TSchemeListItem>(*libraries, item_type::kSchemeList);
    ASSERT_NE(templates, nullptr);
    TSchemeItem* const base = templates->NewTemplate(std::string{"Основа"_cp});
    ASSERT_NE(base, nullptr);

    // The template gets a rectangle and is saved whole.
    base->ClickItem();
    ASSERT_EQ(designers.size(), 1u);
    TDesignScheme* const templ = designers[0]->model.Scheme();
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->TreeItem(), &base->DesignerLink());
    auto* const rect = New<TMsRectangle>(templ);
    rect->SetName("Rectangle1");
    rect->SetParent(templ);
    rect->SetBounds({10, 10, 60, 40});
    templ->SetModified(true);
    EXPECT_TRUE(base->CanSave());
    base->SaveChanges(false);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_FALSE(base->CanSave());
    Record row = SchemeRow(base->ItemId());
    const std::string templateSource = row[1].ToVariant().AsString();
    EXPECT_NE(templateSource.find("Rectangle1"), std::string::npos);
    EXPECT_EQ(row[3].ToVariant().AsString(), templateSource);
    const std::int32_t templateBuild = row[5].ToVariant().AsInt();
    EXPECT_EQ(templ->SourceBuild(), templateBuild);

    // A scheme on it opens with the template's rectangle and stores only what differs.
    auto* const root = ChildOf<TAggrListItem>(item);
    ASSERT_NE(root, nullptr);
    TAggrItem* const folder = root->NewFolder({});
    ASSERT_NE(folder, nullptr);
    auto* const scheme = dynamic_cast<TSchemeItem*>(folder->NewScheme(base->ItemId(), "S1"));
    ASSERT_NE(scheme, nullptr);
    scheme->ClickItem();
    ASSERT_EQ(designers.size(), 2u);
    TDesignScheme* const own = designers[1]->model.Scheme();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->FindNestedComponent("Rectangle1"), nullptr);
    EXPECT_EQ(own->TemplateId(), base->ItemId());
    own->SetUnitDescript("own");
    own->SetModified(true);
    // As after the server went away and came back: the save reopens what it needs.
    item.GetServerModule()->CloseDataSets(nullptr);
    scheme->SaveChanges(false);
    EXPECT_THAT(errors, IsEmpty());
    row = SchemeRow(scheme->ItemId());
    EXPECT_EQ(row[0].ToVariant().AsInt(), templateBuild);
    const std::string differences = row[1].ToVariant().AsString();
    const std::string complete = row[3].ToVariant().AsString();
    EXPECT_NE(complete.find("Rectangle1"), std::string::npos);
    EXPECT_NE(complete.find("own"), std::string::npos);
    EXPECT_NE(differences.find("own"), std::string::npos);
    EXPECT_LT(differences.size(), complete.size());
    EXPECT_EQ(static_cast<std::uint32_t>(row[2].ToVariant().AsInt()), Crc32String(differences));
    EXPECT_EQ(static_cast<std::uint32_t>(row[4].ToVariant().AsInt()), Crc32String(complete));
    EXPECT_FALSE(scheme->CanSave());

    // Another user changes the template while only the scheme is open: the next refresh rebuilds it on the new one.
    designers[0]->window.closed = true;
    EXPECT_EQ(base->GetDesigner(), nullptr);
    const std::string emptied = "object Scheme1: TDesignScheme\r\nend\r\n";
    project.Update("CFG_SCHEMES", {{"SCHEME_ID", base->ItemId()}},
                   {{"SRC", emptied}, {"SRC_CRC32", static_cast<std::int32_t>(Crc32String(emptied))}});
    TVelServerModule& module = *item.GetServerModule();
    module.RefreshDataSet(module.DataSet("CFG_SCHEMES"), /*closeFirst=*/true);
    scheme->RefreshDesigner(false);
    EXPECT_THAT(errors, IsEmpty());
    ASSERT_NE(scheme->GetDesigner(), nullptr);
    EXPECT_EQ(designers[1]->model.Scheme()->FindNestedComponent("Rectangle1"), nullptr);
    EXPECT_NE(designers[1]->model.Scheme()->SourceBuild(), 0);
}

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

// Deleting several from a list tells the other lists once, and they read their schemes again: the schemes on the
// deleted templates show no template.
TEST_F(SchemeBranch, TemplatesDeletedTogetherAreToldOnceAndTheirSchemesLoseThem) {
    TProjectItem& item = OpenProject();
    auto* const libraries = ChildOf<TWorkbenchTreeItem>(item, item_type::kLibraries);
    ASSERT_NE(libraries, nullptr);
    auto* const templates = ChildOf<TSchemeListItem>(*libraries, item_type::kSchemeList);
    ASSERT_NE(templates, nullptr);
    TSchemeItem* const first = templates->NewTemplate("T1");
    TSchemeItem* const second = templates->NewTemplate("T2");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    auto* const root = ChildOf<TAggrListItem>(item);
    ASSERT_NE(root, nullptr);
    TAggrItem* const folder = root->NewFolder({});
    ASSERT_NE(folder, nullptr);
    auto* const onFirst = dynamic_cast<TSchemeItem*>(folder->NewScheme(first->ItemId(), "S1"));
    auto* const onSecond = dynamic_cast<TSchemeItem*>(folder->NewScheme(second->ItemId(), "S2"));
    ASSERT_TRUE(onFirst != nullptr && onSecond != nullptr);

    TVelServerModule& module = *item.GetServerModule();
    std::vector<std::pair<std::int32_t, std::int32_t>> told;
    module.Callback().OnChange = [&, own = module.Callback().OnChange](auto& sender, const ChangeNotice& notice) {
        if (notice.changeCode == 163) told.emplace_back(notice.parentId, notice.itemId);
        own(sender, notice);
    };
    auto& rows = *dynamic_cast<TClientDataSet2*>(templates->GetDataSet());
    TStringList selected;
    for (const std::int32_t id : {first->ItemId(), second->ItemId()}) {
        ASSERT_TRUE(rows.Locate("SCHEME_ID", id));
        selected.Add(BookmarkToStr(rows.GetBookmark()));
    }
    answers.push_back(TModalResult::mrYes);
    templates->DeleteItems(selected);
    FreeReleasedComponents();
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(told, ElementsAre(std::pair{0, 0}));
    EXPECT_EQ(templates->GetItemCount(), 0);
    EXPECT_EQ(onFirst->TemplateId(), 0);
    EXPECT_EQ(onSecond->TemplateId(), 0);
}

// Whether the template goes in this workbench or in another one, whose deletion this one has not heard of yet.
TEST_F(SchemeBranch, ASchemeOpenWhileItsTemplateIsDeletedIsSavedWhole) {
    InstallDesigners();
    TProjectItem& item = OpenProject();
    auto* const libraries = ChildOf<TWorkbenchTreeItem>(item, item_type::kLibraries);
    auto* const templates =
        libraries != nullptr ? ChildOf<TSchemeListItem>(*libraries, item_type::kSchemeList) : nullptr;
    ASSERT_NE(templates, nullptr);
    auto* const root = ChildOf<TAggrListItem>(item);
    TAggrItem* const folder = root != nullptr ? root->NewFolder({}) : nullptr;
    ASSERT_NE(folder, nullptr);
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "deleted in another workbench" : "deleted here");
        TSchemeItem* const base = templates->NewTemplate(std::string{elsewhere ? "Другая"_cp : "Основа"_cp});
        ASSERT_NE(base, nullptr);
        base->ClickItem();
        TDesignScheme* const templ = designers.back()->model.Scheme();
        auto* const rect = New<TMsRectangle>(templ);
        rect->SetName("Rectangle1");
        rect->SetParent(templ);
        templ->SetModified(true);
        base->SaveChanges(false);
        designers.back()->window.closed = true;

        auto* const scheme = dynamic_cast<TSchemeItem*>(folder->NewScheme(base->ItemId(), elsewhere ? "S2" : "S1"));
        ASSERT_NE(scheme, nullptr);
        scheme->ClickItem();
        TDesignScheme* const own = designers.back()->model.Scheme();
        ASSERT_NE(own->FindNestedComponent("Rectangle1"), nullptr);

        if (elsewhere) {
            project.Delete("CFG_SCHEMES", {{"SCHEME_ID", base->ItemId()}});
        } else {
            answers.push_back(TModalResult::mrYes);
            base->DeleteItem();
            FreeReleasedComponents();
            ASSERT_EQ(scheme->TemplateId(), 0);
        }
        own->SetUnitDescript("own");
        own->SetModified(true);
        scheme->SaveChanges(false);
        EXPECT_THAT(errors, IsEmpty());
        const Record row = SchemeRow(scheme->ItemId());
        EXPECT_NE(row[1].ToVariant().AsString().find("Rectangle1"), std::string::npos)
            << "without its template the stored source is the whole scheme";
        EXPECT_EQ(row[1].ToVariant().AsString(), row[3].ToVariant().AsString());
        EXPECT_EQ(own->TemplateId(), 0);
        EXPECT_THAT(Lines(project, "SELECT COALESCE(TEMPLATE_ID, 0) FROM CFG_SCHEMES WHERE SCHEME_ID = " +
                                       std::to_string(scheme->ItemId())),
                    ElementsAre("0"));
    }
}

// What the scheme call dialog and the trend channels ask of the project, through a scheme's item: the list of schemes
// to call, a stored scheme read over its template, and a point's description.
TEST_F(SchemeBranch, TheDesignerLinkListsTheProjectsSchemesReadsOneAsStoredAndDescribesPoints) {
    InstallDesigners();
    const std::int32_t point = project.AddPoint("P1");
    project.Update("CFG_POINTS", {{"POINT_ID", point}}, {{"DESCRIPTION", std::string{"Давление"_cp}}});
    TProjectItem& item = OpenProject();
    auto* const libraries = ChildOf<TWorkbenchTreeItem>(item, item_type::kLibraries);
    ASSERT_NE(libraries, nullptr);
    auto* const templates = ChildOf<TSchemeListItem>(*libraries, item_type::kSchemeList);
    ASSERT_NE(templates, nullptr);
    TSchemeItem* const base = templates->NewTemplate(std::string{"Основа"_cp});
    ASSERT_NE(base, nullptr);
    base->ClickItem();
    ASSERT_EQ(designers.size(), 1u);
    TDesignScheme* const templ = designers[0]->model.Scheme();
    auto* const rect = New<TMsRectangle>(templ);
    rect->SetName("Rectangle1");
    rect->SetParent(templ);
    templ->SetModified(true);
    base->SaveChanges(false);
    designers[0]->window.closed = true;

    auto* const root = ChildOf<TAggrListItem>(item);
    ASSERT_NE(root, nullptr);
    TAggrItem* const folder = root->NewFolder({});
    ASSERT_NE(folder, nullptr);
    auto* const called = dynamic_cast<TSchemeItem*>(folder->NewScheme(base->ItemId(), "Zeta"));
    auto* const caller = dynamic_cast<TSchemeItem*>(folder->NewScheme(0, "alpha"));
    ASSERT_TRUE(called != nullptr && caller != nullptr);
    EXPECT_THAT(errors, IsEmpty());

    ISchemeTreeItem& link = caller->DesignerLink();
    ISchemeServerModule* const names = link.ServerModule();
    ASSERT_NE(names, nullptr);
    std::vector<TSchemeListEntry> schemes{{7, "stale"}};
    ASSERT_TRUE(names->GetSchemeList(schemes));
    std::vector<std::pair<std::int32_t, std::string>> listed;
    for (const TSchemeListEntry& entry : schemes) listed.emplace_back(entry.id, entry.name);
    EXPECT_THAT(listed, ElementsAre(std::pair{caller->ItemId(), std::string{"alpha"}},
                                    std::pair{called->ItemId(), std::string{"Zeta"}}))
        << "schemes only, by name";

    std::string description = "stale";
    EXPECT_TRUE(names->GetPointDescription(point, description));
    EXPECT_EQ(description, "Давление"_cp);
    EXPECT_FALSE(names->GetPointDescription(point + 1000, description));
    EXPECT_EQ(description, "");

    // The called scheme as stored, over its template, though no designer has it open.
    Owned<TDesignScheme> stored = link.LoadStoredScheme(called->ItemId());
    ASSERT_NE(stored.Get(), nullptr);
    EXPECT_EQ(stored->UnitId(), called->ItemId());
    EXPECT_EQ(stored->UnitName(), "Zeta");
    EXPECT_EQ(stored->TemplateId(), base->ItemId());
    EXPECT_NE(stored->FindNestedComponent("Rectangle1"), nullptr);
    // A template is no scheme to call, and an id the project lacks reads nothing.
    EXPECT_EQ(link.LoadStoredScheme(base->ItemId()).Get(), nullptr);
    EXPECT_EQ(link.LoadStoredScheme(called->ItemId() + 1000).Get(), nullptr);
    EXPECT_THAT(errors, IsEmpty());
}

// A trend group's range comes from its channels' points, which a copy of the scheme read outside the project lacks:
// that alone is no reference to a deleted point, and opening the scheme warned of one. A channel of a point that is
// gone is.
TEST_F(SchemeBranch, OnlyAReferenceToAPointThatIsGoneCountsAsALostLink) {
    InstallDesigners();
    RegisterViewClasses();
    const std::int32_t point = project.AddPoint("P1");
    TProjectItem& item = OpenProject();
    auto* const root = ChildOf<TAggrListItem>(item);
    ASSERT_NE(root, nullptr);
    TAggrItem* const folder = root->NewFolder({});
    ASSERT_NE(folder, nullptr);
    auto* const scheme = dynamic_cast<TSchemeItem*>(folder->NewScheme(0, "S1"));
    ASSERT_NE(scheme, nullptr);
    const auto lostWith = [&](std::int32_t pointId) {
        const std::string source =
            "object Scheme1: TDesignScheme\r\n"
            "  object LiveTrend: TMsTrend\r\n"
            "    Channels = <\r\n"
            "      item\r\n"
            "        ValueSource.PointId = " +
            std::to_string(pointId) +
            "\r\n"
            "      end>\r\n"
            "    UserGroups.GroupMode = cgUser\r\n"
            "    UserGroups = <\r\n"
            "      item\r\n"
            "        GroupName = 'g'\r\n"
            "        Service = True\r\n"
            "        TrendChannels = (\r\n"
            "          0)\r\n"
            "      end>\r\n"
            "  end\r\n"
            "end\r\n";
        project.Update("CFG_SCHEMES", {{"SCHEME_ID", scheme->ItemId()}},
                       {{"SRC", source},
                        {"SRC_CRC32", static_cast<std::int32_t>(Crc32String(source))},
                        {"COMPLETE_SRC", source},
                        {"COMPLETE_CRC32", static_cast<std::int32_t>(Crc32String(source))}});
        TVelServerModule& module = *item.GetServerModule();
        module.RefreshDataSet(module.DataSet("CFG_SCHEMES"), /*closeFirst=*/true);
        Owned<TDesignScheme> loaded = scheme->LoadScheme();
        auto* const trend = dynamic_cast<TMsTrend*>(loaded->FindNestedComponent("LiveTrend"));
        EXPECT_NE(trend, nullptr);
        if (trend == nullptr) return false;
        // As the designer has it once the point has given the channel its range.
        trend->UserGroups()[0].SetGroupMax(10);
        return scheme->CheckPointLinks(*loaded, false);
    };
    EXPECT_FALSE(lostWith(point));
    EXPECT_TRUE(lostWith(point + 100));
    EXPECT_THAT(errors, IsEmpty());
}

}  // namespace
}  // namespace velmora
