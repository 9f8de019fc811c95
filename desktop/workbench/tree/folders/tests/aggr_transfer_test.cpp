// Folders copied, cut, pasted and duplicated over the real project server: into another project, whose references
// are found by name, back into their own after a cut, through a paste that fails half way, and on the server.
#include "core/digest/crc.h"
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "desktop/workbench/tree/events/event_items.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/base/strings.h"
#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr std::int32_t kAnalogLimits = 5;

// A program whose DINT X is bound to a point's value and counts up.
std::string CountingProgram(std::string_view name, std::int32_t pointId) {
    return Format(
        "object Program: TProgram\r\n  LangType = 3\r\n  SourceText.Strings = (\r\n    'PROGRAM %s'\r\n"
        "    'X := X + 1;'\r\n    'END_PROGRAM;')\r\n  SourceFormatVersion = 40001\r\n  SourceVersion = 1\r\n"
        "  SourceBuild = 0\r\n  ProgramName = '%s'\r\n  object TProgramTemplate\r\n    UnitKind = ukUser\r\n"
        "    UnitName = '%s'\r\n    object TLocalVarList\r\n      object TGlobalVar\r\n        PointId = %d\r\n"
        "        PointField = 44\r\n        PointAccess = 3\r\n        TypeNo = 2\r\n        VarName = 'X'\r\n"
        "      end\r\n    end\r\n  end\r\nend\r\n",
        std::string{name}, std::string{name}, std::string{name}, pointId);
}

// The scheme's variables name the points, the back image the image.
Owned<TScheme> SchemeOn(const std::vector<std::int32_t>& points, std::int32_t imageId) {
    Owned<TScheme> scheme = NewOwned<TScheme>();
    scheme->SetName("Scheme1");
    for (std::size_t i = 0; i < points.size(); ++i) {
        TSchemeVarList& vars = scheme->GetInVars();
        vars.GetVar(vars.AddVar("V" + std::to_string(i))).SetPointId(points[i]);
    }
    scheme->SetBackImageId(imageId);
    return scheme;
}

class AggrTransfer : public TreeTest {
protected:
    AggrTransfer() {
        RegisterProjectTreeBranches();
        RegisterSchemeClasses();
    }
    ~AggrTransfer() override { FreeReleasedComponents(); }

    TAggrListItem& RootOf(TProjectItem& item) {
        for (TDataTreeItem* const child : item.Items()) {
            if (auto* const root = dynamic_cast<TAggrListItem*>(child)) {
                root->LoadItems(false, false, false);
                return *root;
            }
        }
        throw std::runtime_error{"no folder root"};
    }
    TAggrListItem& Root() { return RootOf(OpenProject()); }

    static TVelServerModule& Module(TAggrListItem& root) { return *root.GetServerModule(); }

    std::int32_t AddImage(ProjectBuilder& to, const std::string& name) {
        return to.Insert("CFG_MEDIA", {{"MEDIA_NAME", name},
                                       {"MEDIA_TYPE", 1},
                                       {"FILE_EXT", "bmp"},
                                       {"FILE_DATA", std::string{"BM-bytes"}},
                                       {"FILE_SIZE", 8}});
    }
    std::int32_t AddScheme(std::int32_t type, const std::string& name, std::int32_t templateId, std::int32_t aggr,
                           const std::string& src, const std::string& complete) {
        Columns row{{"SCHEME_NAME", name},
                    {"SCHEME_TYPE", type},
                    {"SRC", src},
                    {"SRC_SIZE", static_cast<std::int32_t>(src.size())},
                    {"SRC_CRC32", static_cast<std::int32_t>(Crc32String(src))},
                    {"COMPLETE_SRC", complete},
                    {"COMPLETE_SIZE", static_cast<std::int32_t>(complete.size())},
                    {"COMPLETE_CRC32", static_cast<std::int32_t>(Crc32String(complete))}};
        if (templateId != 0) row.Set("TEMPLATE_ID", templateId);
        if (aggr != 0) row.Set("AGGR_ID", aggr);
        return project.Insert("CFG_SCHEMES", row);
    }
    std::int32_t AddProgram(TAggrItem& folder, const std::string& name, std::int32_t point) {
        TWorkbenchTreeItem* const program = folder.NewProgram(3, name);
        if (program == nullptr) throw std::runtime_error{"no program"};
        project.Update("CFG_PROGRAMS", {{"PROGRAM_ID", program->ItemId()}}, {{"SRC", CountingProgram(name, point)}});
        return program->ItemId();
    }
    // An analog-limits event of the folder on the point, with its default conditions.
    std::int32_t AddEvent(TAggrItem& folder, const std::string& name, std::int32_t point) {
        auto* const event = folder.NewEvent(kAnalogLimits, name);
        if (event == nullptr) throw std::runtime_error{"no event"};
        project.Update("CFG_EVENTS", {{"EVENT_ID", event->ItemId()}}, {{"SOURCE_POINT_ID", point}});
        return event->ItemId();
    }
    // The folder's row, after the builder's changes have reached the module.
    static TStringList RowOf(TVelServerModule& module, std::int32_t aggrId) {
        for (const char* const table :
             {"CFG_POINTS", "CFG_PROGRAMS", "CFG_SCHEMES", "CFG_EVENTS", "CFG_CONDITIONS", "CFG_MEDIA"}) {
            module.RefreshDataSet(module.DataSet(table), /*closeFirst=*/true);
        }
        TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
        module.RefreshDataSet(aggrs, /*closeFirst=*/true);
        TStringList rows;
        if (aggrs.Locate("AGGR_ID", aggrId)) rows.Add(BookmarkToStr(aggrs.GetBookmark()));
        return rows;
    }
    static std::string One(ProjectBuilder& in, const std::string& sql) {
        const std::vector<std::string> lines = Lines(in, sql);
        return lines.size() == 1 ? lines.front() : "rows: " + std::to_string(lines.size());
    }
    static std::string Id(std::int32_t id) { return std::to_string(id); }
};

TEST_F(AggrTransfer, IntoAnotherProjectFoldersNestAndReferencesFollowTheirNames) {
    TAggrListItem& root = Root();
    TAggrItem* const top = root.NewFolder("Цех"_cp);
    ASSERT_NE(top, nullptr);
    TAggrItem* const inner = top->NewFolder("Насосы"_cp);
    ASSERT_NE(inner, nullptr);
    const std::int32_t level = project.AddPoint("level", {{"AGGR_ID", inner->ItemId()}});
    const std::int32_t lost = project.AddPoint("lost");
    const std::int32_t logo = AddImage(project, "Logo");
    const Owned<TScheme> base = SchemeOn({}, 0);
    base->SetSchemeWidth(640);
    const std::string baseText = SchemeToText(*base);
    const std::int32_t templateId = AddScheme(1, "Frame", 0, 0, baseText, baseText);
    const Owned<TScheme> onBase = SchemeOn({level, lost}, logo);
    onBase->SetSchemeWidth(640);
    const std::string complete = SchemeToText(*onBase);
    AddScheme(0, "Overview", templateId, inner->ItemId(), SchemeToText(*onBase, base.Get()), complete);
    const std::int32_t program = AddProgram(*inner, "Counter", level);
    const std::int32_t event = AddEvent(*inner, "High", level);
    project.Update("CFG_CONDITIONS", {{"EVENT_ID", event}}, {{"LIMIT_POINT_ID", lost}});
    const std::string conditions = One(project, "SELECT COUNT(*) FROM CFG_CONDITIONS WHERE EVENT_ID = " + Id(event));

    // The other project has a namesake of the image and none of the template and of "lost"; its ids differ. Its
    // ordinary scheme named as the template is no template, and "lost", named by the number of its point "spare",
    // is not that point.
    ProjectBuilder other{FreshProject(kServer)};
    other.AddPoint("spare");
    AddImage(other, "Spare");
    const std::int32_t otherLogo = AddImage(other, "Logo");
    other.Insert("CFG_SCHEMES", {{"SCHEME_NAME", std::string{"Frame"}}, {"SCHEME_TYPE", 0}});
    project.Update("CFG_POINTS", {{"POINT_ID", lost}},
                   {{"POINT_NAME", One(other, "SELECT POINT_NO FROM CFG_POINTS WHERE POINT_NAME = 'spare'")}});
    TVelServerModule& module = Module(root);
    const FieldLines payload = root.BuildPayload(RowOf(module, top->ItemId()));
    EXPECT_THAT(errors, IsEmpty());
    TProjectItem* const target = source->OpenProject(kServer, other.Guid(), false, other.Name());
    ASSERT_NE(target, nullptr);
    target->LoadItems(false, false, false);
    TAggrListItem& otherRoot = RootOf(*target);
    otherRoot.PastePayload(payload);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(boxes, IsEmpty()) << "every source was re-mapped";

    const std::string newTop =
        One(other, "SELECT AGGR_ID FROM CFG_AGGRS WHERE AGGR_NAME = '" + std::string{"Цех"_cp} + "'");
    EXPECT_EQ(One(other, "SELECT COALESCE(PARENT_ID, 0) FROM CFG_AGGRS WHERE AGGR_ID = " + newTop), "0");
    const std::string newInner = One(other, "SELECT AGGR_ID FROM CFG_AGGRS WHERE PARENT_ID = " + newTop +
                                                " AND AGGR_NAME = '" + std::string{"Насосы"_cp} + "'");
    const std::string newLevel = One(other, "SELECT POINT_ID FROM CFG_POINTS WHERE POINT_NAME = 'level'");
    EXPECT_EQ(One(other,
                  "SELECT AGGR_ID, COALESCE(NODE_ID, 0), COALESCE(DEVICE_ID, 0) FROM CFG_POINTS WHERE "
                  "POINT_ID = " +
                      newLevel),
              newInner + " 0 0");

    // The program names the pasted point and the lost one by its negative id; its CRC is that of its text.
    const Record programRow = other.Query("SELECT SRC, SRC_CRC32, AGGR_ID, SIC_CRC32 FROM CFG_PROGRAMS").rows.at(0);
    const std::string programText = programRow[0].ToVariant().AsString();
    EXPECT_THAT(programText, HasSubstr("PointId = " + newLevel));
    EXPECT_EQ(programRow[1].ToVariant().AsInt(), static_cast<std::int32_t>(Crc32String(programText)));
    EXPECT_EQ(programRow[2].ToVariant().AsString(), newInner);
    EXPECT_EQ(programRow[3].ToVariant().AsInt(), 0);
    EXPECT_NE(program, 0);

    // The scheme lost its template and carries its complete source, re-mapped.
    const Record schemeRow =
        other
            .Query(
                "SELECT COALESCE(TEMPLATE_ID, 0), SRC, COMPLETE_SRC, SRC_CRC32, AGGR_ID FROM CFG_SCHEMES WHERE "
                "SCHEME_NAME = 'Overview'")
            .rows.at(0);
    EXPECT_EQ(schemeRow[0].ToVariant().AsInt(), 0);
    const std::string schemeText = schemeRow[1].ToVariant().AsString();
    EXPECT_EQ(schemeText, schemeRow[2].ToVariant().AsString());
    EXPECT_EQ(schemeRow[3].ToVariant().AsInt(), static_cast<std::int32_t>(Crc32String(schemeText)));
    EXPECT_EQ(schemeRow[4].ToVariant().AsString(), newInner);
    const Owned<TScheme> pasted = TextToScheme(schemeText);
    EXPECT_EQ(pasted->SchemeWidth(), 640) << "the template's part is in the complete source";
    EXPECT_EQ(pasted->BackImageId(), otherLogo);
    std::vector<std::int32_t> varPoints;
    for (TSchemeVar* const var : pasted->GetInVars().Vars()) varPoints.push_back(var->PointId());
    EXPECT_THAT(varPoints, ElementsAre(std::stoi(newLevel), -lost));

    // The event and its conditions came; the lost limit point became 0.
    EXPECT_EQ(One(other, "SELECT SOURCE_POINT_ID, COALESCE(NODE_ID, 0), AGGR_ID FROM CFG_EVENTS"),
              newLevel + " 0 " + newInner);
    EXPECT_EQ(One(other, "SELECT COUNT(*) FROM CFG_CONDITIONS"), conditions);
    EXPECT_EQ(One(other, "SELECT COUNT(*) FROM CFG_CONDITIONS WHERE COALESCE(LIMIT_POINT_ID, 0) <> 0"), "0");

    // What was pasted travels on at once, as a cut right after the paste takes it.
    TVelServerModule& otherModule = *otherRoot.GetServerModule();
    for (const char* const table : {"CFG_POINTS", "CFG_PROGRAMS", "CFG_SCHEMES", "CFG_EVENTS", "CFG_AGGRS"}) {
        otherModule.RefreshDataSet(otherModule.DataSet(table));
    }
    TClientDataSet2& otherAggrs = otherModule.DataSet("CFG_AGGRS");
    ASSERT_TRUE(otherAggrs.Locate("AGGR_ID", std::stoi(newTop)));
    TStringList pastedRows;
    pastedRows.Add(BookmarkToStr(otherAggrs.GetBookmark()));
    const PayloadReader again{otherRoot.BuildPayload(pastedRows)};
    for (const auto& [key, expected] :
         {std::pair{"AggrCount", 2}, std::pair{"PointCount", 1}, std::pair{"ProgramCount", 1},
          std::pair{"SchemeCount", 1}, std::pair{"EventCount", 1}}) {
        EXPECT_EQ(again.Integer("Header", key, 0), expected) << key;
    }
}

TEST_F(AggrTransfer, ACutFolderPastedBackReferencesItsNewPoint) {
    TAggrListItem& root = Root();
    TAggrItem* const folder = root.NewFolder("Котельная"_cp);
    ASSERT_NE(folder, nullptr);
    const std::int32_t pressure = project.AddPoint("pressure", {{"AGGR_ID", folder->ItemId()}});
    AddProgram(*folder, "Watch", pressure);
    const std::int32_t event = AddEvent(*folder, "Over", pressure);
    project.Update("CFG_CONDITIONS", {{"EVENT_ID", event}}, {{"LIMIT_POINT_ID", pressure}});
    TVelServerModule& module = Module(root);
    RowOf(module, folder->ItemId());
    // As in a tree where the folder's lists were never opened.
    for (const char* const table : {"CFG_POINTS", "CFG_PROGRAMS", "CFG_EVENTS", "CFG_CONDITIONS"}) {
        module.CloseDataSets(&module.DataSet(table));
    }

    folder->CutToClipboard();
    FreeReleasedComponents();
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_POINTS WHERE POINT_ID = " + Id(pressure)), "0")
        << "the folder's point went with it";
    ASSERT_TRUE(root.CanPaste());
    root.PasteFromClipboard();
    EXPECT_THAT(errors, IsEmpty());

    const std::string point = One(project, "SELECT POINT_ID FROM CFG_POINTS WHERE POINT_NAME = 'pressure'");
    EXPECT_NE(point, Id(pressure));
    EXPECT_EQ(One(project, "SELECT SOURCE_POINT_ID FROM CFG_EVENTS"), point);
    EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_CONDITIONS WHERE LIMIT_POINT_ID = " + point), "1");
    EXPECT_THAT(One(project, "SELECT SRC FROM CFG_PROGRAMS"), HasSubstr("PointId = " + point));
}

TEST_F(AggrTransfer, APasteThatFailsAtTheConditionsLeavesServerAndCacheAsTheyWere) {
    TAggrListItem& root = Root();
    TAggrItem* const folder = root.NewFolder("Склад"_cp);
    ASSERT_NE(folder, nullptr);
    const std::int32_t point = project.AddPoint("temperature", {{"AGGR_ID", folder->ItemId()}});
    AddEvent(*folder, "Hot", point);
    TVelServerModule& module = Module(root);
    const FieldLines payload = root.BuildPayload(RowOf(module, folder->ItemId()));
    const std::string conditions = One(project, "SELECT COUNT(*) FROM CFG_CONDITIONS");
    project.SetLimit(TABLE_CFG_CONDITIONS, std::stoi(conditions));

    EXPECT_ANY_THROW(root.PastePayload(payload));
    for (const char* const table : {"CFG_AGGRS", "CFG_POINTS", "CFG_EVENTS"}) {
        EXPECT_EQ(One(project, std::string{"SELECT COUNT(*) FROM "} + table), "1") << table;
        TClientDataSet2& rows = module.DataSet(table);
        EXPECT_EQ(rows.ChangeCount(), 0) << table;
        EXPECT_EQ(rows.RecordCount(), 1) << table << ": the cache holds what the server holds";
    }

    project.SetLimit(TABLE_CFG_CONDITIONS, 1000);
    root.PastePayload(payload);
    EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_EVENTS"), "2");
    EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_CONDITIONS"), std::to_string(2 * std::stoi(conditions)));
}

// A failure at the second row of a table, in a paste and in a duplicate, leaves the first row's copy neither in the
// database nor pending in the cache, where the table's next apply would send it.
TEST_F(AggrTransfer, APasteOrDuplicateThatFailsAtItsSecondPointLeavesNothingForTheNextApply) {
    TAggrListItem& root = Root();
    TAggrItem* const folder = root.NewFolder("Котельная"_cp);
    ASSERT_NE(folder, nullptr);
    project.AddPoint("first", {{"AGGR_ID", folder->ItemId()}});
    project.AddPoint("second", {{"AGGR_ID", folder->ItemId()}});
    TVelServerModule& module = Module(root);
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    const auto nothingLeft = [&](const char* what) {
        EXPECT_EQ(points.ChangeCount(), 0) << what;
        EXPECT_EQ(module.DataSet("CFG_AGGRS").ChangeCount(), 0) << what;
        points.ApplyUpdates();
        EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_POINTS"), "2") << what;
        EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_AGGRS"), "1") << what;
    };

    const FieldLines payload = Spoiled(root.BuildPayload(RowOf(module, folder->ItemId())), "Point2", "IO_TYPE");
    EXPECT_ANY_THROW(root.PastePayload(payload));
    nothingLeft("paste");

    // The post rules refuse the second point's name, which reached the database past them.
    project.Update("CFG_POINTS", {{"POINT_NAME", "second"}}, {{"POINT_NAME", "a;b"}});
    RowOf(module, folder->ItemId());
    EXPECT_THROW(folder->DuplicateFolder(), EAbort);
    EXPECT_THAT(errors, ElementsAre(HasSubstr("Ошибка дублирования точек папки."_cp)));
    nothingLeft("duplicate");
}

TEST_F(AggrTransfer, DuplicatingAFolderCopiesItsSubfoldersPointsAndEventsWithoutTheirConditions) {
    TAggrListItem& root = Root();
    TAggrItem* const folder = root.NewFolder("Линия"_cp);
    ASSERT_NE(folder, nullptr);
    TAggrItem* const inner = folder->NewFolder("Узел"_cp);
    ASSERT_NE(inner, nullptr);
    const std::int32_t point = project.AddPoint("flow", {{"AGGR_ID", inner->ItemId()}});
    const std::int32_t event = AddEvent(*inner, "Flow", point);
    const std::string conditions = One(project, "SELECT COUNT(*) FROM CFG_CONDITIONS WHERE EVENT_ID = " + Id(event));
    ASSERT_NE(conditions, "0");

    RowOf(Module(root), folder->ItemId());
    TAggrItem* const copy = folder->DuplicateFolder();
    EXPECT_THAT(errors, IsEmpty());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->ItemId(), folder->ItemId());
    const std::string copiedInner =
        One(project, "SELECT AGGR_ID FROM CFG_AGGRS WHERE PARENT_ID = " + Id(copy->ItemId()));
    const std::string copiedEvent = One(project, "SELECT EVENT_ID FROM CFG_EVENTS WHERE AGGR_ID = " + copiedInner);
    EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_CONDITIONS WHERE EVENT_ID = " + copiedEvent), "0");
    EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_CONDITIONS WHERE EVENT_ID = " + Id(event)), conditions);
    EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_POINTS WHERE AGGR_ID = " + copiedInner), "1");
}

TEST_F(AggrTransfer, APayloadWithoutFoldersPastesNothing) {
    TAggrListItem& root = Root();
    TAggrItem* const folder = root.NewFolder("Пусто"_cp);
    ASSERT_NE(folder, nullptr);
    project.AddPoint("alone", {{"AGGR_ID", folder->ItemId()}});
    FieldLines payload = root.BuildPayload(RowOf(Module(root), folder->ItemId()));
    SetFieldLine(payload, "AggrCount", "0");
    root.PastePayload(payload);
    EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_POINTS"), "1");
    EXPECT_EQ(One(project, "SELECT COUNT(*) FROM CFG_AGGRS"), "1");
}

}  // namespace
}  // namespace velmora
