// Program lists and program items over the real project server: creating in a folder, compiling and storing the
// image, a compile with errors, compiling several, binding to a node.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "core/digest/crc.h"
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/base/strings.h"
#include "platform/components/component.h"
#include "runtime/plcvm/lib/image/image.h"

namespace velmora {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// A program whose DINT X is bound to a point's value and counts up.
std::string CountingProgram(std::string_view name, std::int32_t pointId, std::string_view statement = "X := X + 1;") {
    return Format(
        "object Program: TProgram\r\n  LangType = 3\r\n  SourceText.Strings = (\r\n    'PROGRAM %s'\r\n"
        "    '%s'\r\n    'END_PROGRAM;')\r\n  SourceFormatVersion = 40001\r\n  SourceVersion = 1\r\n"
        "  SourceBuild = 0\r\n  ProgramName = '%s'\r\n  object TProgramTemplate\r\n    UnitKind = ukUser\r\n"
        "    UnitName = '%s'\r\n    object TLocalVarList\r\n      object TGlobalVar\r\n        PointId = %d\r\n"
        "        PointField = 44\r\n        PointAccess = 3\r\n        TypeNo = 2\r\n        VarName = 'X'\r\n"
        "      end\r\n    end\r\n  end\r\nend\r\n",
        std::string{name}, std::string{statement}, std::string{name}, std::string{name}, pointId);
}

// The window an editor opens in, and the editor, as the workbench's tabs give them to the tree.
struct FakeWindow : IEditorWindow {
    void Close() override { closed = true; }
    bool closed = false;
};

struct FakeEditor : IProgramEditor {
    explicit FakeEditor(FakeWindow& host) : window{host} {}
    bool Alive() override { return !window.closed; }
    TObject* Object() override { return nullptr; }
    TProgram* Program() override { return program.get(); }
    void SetProgram(std::unique_ptr<TProgram> next) override { program = std::move(next); }
    void FlushViews() override { ++flushes; }
    void ClearModified() override { program->SetChanged(false); }
    bool IsDebugging() override { return false; }
    bool QueryStopDebug() override { return true; }
    bool CloseQuery() override { return true; }
    void SetCaption(const std::string& text) override { caption = text; }
    void Show() override { ++shown; }
    void ActivateLink() override {}
    void CloseWindow() override { window.closed = true; }

    // The user's edit: the program now reads as `text`, not yet saved.
    void Edit(const std::string& text) {
        auto edited = std::make_unique<TProgram>();
        ProgramFromText(*edited, text);
        edited->SetProgramName(program->GetProgramName());
        edited->SourceBuild = program->SourceBuild;
        edited->SetChanged(true);
        program = std::move(edited);
    }

    FakeWindow& window;
    std::unique_ptr<TProgram> program;
    std::string caption;
    int flushes = 0, shown = 0;
};

class ProgramBranch : public TreeTest {
protected:
    ProgramBranch() { RegisterProjectTreeBranches(); }
    ~ProgramBranch() override {
        source.Reset();  // the items and their editors go before the windows they refer to
        ProgramServices() = {};
        FreeReleasedComponents();
    }

    TAggrItem& Folder() {
        TProjectItem& item = OpenProject();
        for (TDataTreeItem* const child : item.Items()) {
            if (auto* const root = dynamic_cast<TAggrListItem*>(child)) {
                root->LoadItems(false, false, false);
                TAggrItem* const folder = root->NewFolder(std::string{"Насосы"_cp});
                if (folder != nullptr) return *folder;
            }
        }
        throw std::runtime_error{"no folder"};
    }

    TProgramItem& NewProgram(TAggrItem& folder, std::string_view name, std::string_view statement = "X := X + 1;") {
        auto* const program = dynamic_cast<TProgramItem*>(folder.NewProgram(3, std::string{name}));
        if (program == nullptr) throw std::runtime_error{"no program"};
        project.Update("CFG_PROGRAMS", {{"PROGRAM_ID", program->ItemId()}},
                       {{"SRC", CountingProgram(name, point, statement)}});
        TVelServerModule& module = *folder.GetServerModule();
        module.RefreshDataSet(module.DataSet("CFG_PROGRAMS"), /*closeFirst=*/true);
        return *program;
    }

    Record ProgramRow(std::int32_t id) {
        return project
            .Query("SELECT PROGRAM_NO, SIC, SIC_SIZE, SIC_CRC32, SRC, SRC_CRC32 FROM CFG_PROGRAMS WHERE PROGRAM_ID = " +
                   std::to_string(id))
            .rows.at(0);
    }

    // Every program opens in a fake editor of its own window.
    void InstallEditors() {
        source->OnCreateEditorWindow = [this](TWorkbenchTreeSource&, std::int32_t type, const std::string&,
                                              const std::string&, const std::string&) -> IEditorWindow* {
            EXPECT_EQ(type, kProgramEditorType);
            return &windows.emplace_back();
        };
        ProgramServices().attachEditor = [this](TProgramItem&, IEditorWindow& window,
                                                bool create) -> std::unique_ptr<IProgramEditor> {
            if (!create) return nullptr;
            auto editor = std::make_unique<FakeEditor>(static_cast<FakeWindow&>(window));
            editors.push_back(editor.get());
            return editor;
        };
    }

    std::int32_t point = project.AddPoint("Counter");
    std::deque<FakeWindow> windows;
    std::vector<FakeEditor*> editors;
};

TEST_F(ProgramBranch, ACompiledProgramStoresItsImageWithItsNumberAndIdAndTheCrcs) {
    TAggrItem& folder = Folder();
    TProgramItem& program = NewProgram(folder, "Pump1");
    EXPECT_EQ(program.ParentItem()->ItemType(), item_type::kProgramList);
    EXPECT_EQ(program.ParentItem()->ParentItem(), &folder);
    EXPECT_EQ(program.GetImageIndex(), 55);
    EXPECT_TRUE(program.CanDrag()) << "dragged onto a node's list, which binds it";

    EXPECT_TRUE(program.CompileProgram(0, false));
    EXPECT_THAT(errors, IsEmpty());
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.front(), "Компиляция программы Pump1..."_cp);
    EXPECT_EQ(output.back(), "Компиляция завершена: ошибок 0, предупреждений 0, подсказок 0"_cp);
    EXPECT_THAT(boxes, ElementsAre("Компиляция завершена. Ошибок не обнаружено."_cp));

    const Record row = ProgramRow(program.ItemId());
    const VarBytes image = row[1].ToVariant().AsBytes();
    ASSERT_GE(image.size(), sizeof(SicHeader));
    EXPECT_EQ(row[2].ToVariant().AsInt(), static_cast<int>(image.size()));
    std::int32_t number = 0, id = 0;
    std::memcpy(&number, image.data() + 24, 4);
    std::memcpy(&id, image.data() + 28, 4);
    EXPECT_EQ(number, row[0].ToVariant().AsInt());
    EXPECT_NE(number, 0) << "the server numbers a program";
    EXPECT_EQ(id, program.ItemId());
    EXPECT_EQ(static_cast<std::uint32_t>(row[3].ToVariant().AsInt()), Crc32(image));
    EXPECT_EQ(static_cast<std::uint32_t>(row[5].ToVariant().AsInt()), Crc32String(row[4].ToVariant().AsString()));
    EXPECT_FALSE(program.NeedsCompile());
}

TEST_F(ProgramBranch, AProgramWithAnErrorNamesItsPlaceAndStoresNothing) {
    TAggrItem& folder = Folder();
    TProgramItem& program = NewProgram(folder, "Broken", "X := ;");
    EXPECT_FALSE(program.CompileProgram(0, false));
    const auto error = std::ranges::find_if(output, [](const std::string& line) {
        return line.starts_with("ОШИБКА: Broken (\";\" на стр: 2, кол: 6) - "_cp);
    });
    EXPECT_NE(error, output.end()) << testing::PrintToString(output);
    EXPECT_THAT(boxes, ElementsAre("Компиляция завершена. Обнаружены ошибки."_cp));
    EXPECT_TRUE(ProgramRow(program.ItemId())[1].ToVariant().IsNull());
    EXPECT_TRUE(program.NeedsCompile());
}

TEST_F(ProgramBranch, CompilingSeveralStopsAtTheFirstFailureWhenAsked) {
    TAggrItem& folder = Folder();
    NewProgram(folder, "A1", "X := ;");
    NewProgram(folder, "A2");
    NewProgram(folder, "A3");
    auto* const list = dynamic_cast<TProgramListItem*>(folder.ObjectList(item_type::kProgramList));
    ASSERT_NE(list, nullptr);
    ProgramServices().chooseCompileAll = [](TDataTreeItem& from, std::vector<IIecProgramItem*>& chosen, bool& stop) {
        for (TDataTreeItem* const child : from.Items()) chosen.push_back(dynamic_cast<TProgramItem*>(child));
        stop = true;
        return true;
    };
    bool stopOnError = false;
    list->CompileAll(stopOnError);
    EXPECT_TRUE(stopOnError) << "the choice made in the dialog comes back to the caller, which offers it next time";
    EXPECT_THAT(output, Contains("Компиляция выбранных программ завершена: компилировано программ 1 из 3, из них с "
                                 "ошибками 1"_cp));
    EXPECT_THAT(output, Contains("1>Компиляция программы A1..."_cp));
    EXPECT_THAT(boxes,
                ElementsAre("Компиляция программ завершена. Обнаружены ошибки в следующих программах:\r\r- A1"_cp));
}

// Each program is stored in a transaction of its own over the one connection of the run: a refused store keeps those
// before it, and the connection closes with the run.
TEST_F(ProgramBranch, CompilingAllKeepsWhatWasStoredBeforeAFailure) {
    TAggrItem& folder = Folder();
    TProgramItem& first = NewProgram(folder, "A1");
    TProgramItem& second = NewProgram(folder, "A2");
    ASSERT_TRUE(first.CompileProgram(0, false));
    const std::int32_t size = ProgramRow(first.ItemId())[2].ToVariant().AsInt();
    project.SetLimit(TABLE_SIZE_PROGRAMS, size * 3 / 2);
    const std::string edited = CountingProgram("A1", point, "X := 2;");
    project.Update("CFG_PROGRAMS", {{"PROGRAM_ID", first.ItemId()}},
                   {{"SRC", edited}, {"SRC_CRC32", static_cast<std::int32_t>(Crc32String(edited))}});
    TVelServerModule& module = *folder.GetServerModule();
    module.RefreshDataSet(module.DataSet("CFG_PROGRAMS"), /*closeFirst=*/true);
    ASSERT_TRUE(first.NeedsCompile());
    auto* const list = dynamic_cast<TProgramListItem*>(folder.ObjectList(item_type::kProgramList));
    ASSERT_NE(list, nullptr);
    ProgramServices().chooseCompileAll = [](TDataTreeItem& from, std::vector<IIecProgramItem*>& chosen, bool&) {
        for (TDataTreeItem* const child : from.Items()) chosen.push_back(dynamic_cast<TProgramItem*>(child));
        return true;
    };
    output.clear();
    bool stopOnError = false;
    list->CompileAll(stopOnError);
    EXPECT_THAT(output, Contains("2>Неожиданная ошибка: Исчерпан лимит суммарного размера кода программ проекта"_cp));
    EXPECT_THAT(output, Contains("Компиляция выбранных программ завершена: компилировано программ 2 из 2, из них с "
                                 "ошибками 1"_cp));
    EXPECT_FALSE(first.NeedsCompile());
    EXPECT_THAT(ProgramRow(first.ItemId())[4].ToVariant().AsString(), testing::HasSubstr("X := 2;"));
    EXPECT_TRUE(second.NeedsCompile());
    EXPECT_TRUE(ProgramRow(second.ItemId())[1].ToVariant().IsNull());
    EXPECT_FALSE(module.GetDatabase()->Connected());
}

TEST_F(ProgramBranch, ANodeRunsAProgramThroughItsListAndTheCalculationTask) {
    const std::int32_t node = project.AddNode("plc");
    TAggrItem& folder = Folder();
    TProgramItem& program = NewProgram(folder, "Pump1");
    TProjectItem& item = *folder.GetProjectItem();
    TNodeListItem* nodes = nullptr;
    for (TDataTreeItem* const child : item.Items()) {
        if (auto* const list = dynamic_cast<TNodeListItem*>(child)) nodes = list;
    }
    ASSERT_NE(nodes, nullptr);
    nodes->LoadItems(false, false, false);
    auto* const nodeItem = dynamic_cast<TNodeItem*>(nodes->FindChildById(node));
    ASSERT_NE(nodeItem, nullptr);
    nodeItem->LoadItems(false, false, false);
    TProgramListItem* run = nullptr;
    for (TDataTreeItem* const child : nodeItem->Items()) {
        if (auto* const list = dynamic_cast<TProgramListItem*>(child)) run = list;
    }
    ASSERT_NE(run, nullptr);
    run->LoadItems(false, false, false);
    EXPECT_EQ(run->GetDisplayName(), "Исполняемые программы"_cp);
    bool accept = false;
    run->DragOver(program, accept);
    EXPECT_TRUE(accept);
    run->DragDrop(program);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(Lines(project, "SELECT PROGRAM_ID, COALESCE(F_DISABLED, 0) FROM CFG_PROGRAM_NODE WHERE NODE_ID = " +
                                   std::to_string(node)),
                ElementsAre(std::to_string(program.ItemId()) + " 0"));
    EXPECT_THAT(
        Lines(project, "SELECT TASK_ID FROM CFG_TASKS WHERE TASK_ID = 23 AND NODE_ID = " + std::to_string(node)),
        ElementsAre("23"));

    auto* const bound = dynamic_cast<TProgramItem*>(run->FindChildById(program.ItemId()));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetOverlayIndex(), 0);
    bound->SetEnabled(true);
    EXPECT_EQ(bound->GetOverlayIndex(), 1);
    EXPECT_THAT(Lines(project, "SELECT F_DISABLED FROM CFG_PROGRAM_NODE WHERE NODE_ID = " + std::to_string(node)),
                ElementsAre("1"));
}

TEST_F(ProgramBranch, ProgramsDraggedFromANodesGridJoinAFolderByTheirBindings) {
    const std::int32_t node = project.AddNode("plc");
    TAggrItem& folder = Folder();
    TVelServerModule& module = *folder.GetServerModule();
    module.NewProgram(3, "A", {});
    module.NewProgram(3, "B", {});
    const std::int32_t bound = module.NewProgram(3, "C", {});
    TNodeListItem* nodes = nullptr;
    for (TDataTreeItem* const child : folder.GetProjectItem()->Items()) {
        if (auto* const list = dynamic_cast<TNodeListItem*>(child)) nodes = list;
    }
    ASSERT_NE(nodes, nullptr);
    nodes->LoadItems(false, false, false);
    auto* const nodeItem = dynamic_cast<TNodeItem*>(nodes->FindChildById(node));
    ASSERT_NE(nodeItem, nullptr);
    nodeItem->LoadItems(false, false, false);
    TProgramListItem* run = nullptr;
    for (TDataTreeItem* const child : nodeItem->Items()) {
        if (auto* const list = dynamic_cast<TProgramListItem*>(child)) run = list;
    }
    ASSERT_NE(run, nullptr);
    run->LoadItems(false, false, false);
    run->AddProgram(bound);
    // The grid of the node's list shows its one binding; the row stands first there, as A does among the programs.
    TDataSet* const rows = run->GetDataSet();
    ASSERT_NE(rows, nullptr);
    rows->First();
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->FieldByName("PROGRAM_ID").AsInteger(), bound);
    TStringList selected;
    selected.Add(BookmarkToStr(rows->GetBookmark()));
    EXPECT_TRUE(folder.TakeRows(*run, selected));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(Lines(project, "SELECT PROGRAM_NAME, COALESCE(AGGR_ID, 0) FROM CFG_PROGRAMS ORDER BY PROGRAM_ID"),
                ElementsAre("A 0", "B 0", "C " + std::to_string(folder.ItemId())));
}

TEST_F(ProgramBranch, AnEditorThatCannotAttachLeavesNoTabAndAShortImageIsNamed) {
    InstallEditors();
    ProgramServices().attachEditor = [](TProgramItem&, IEditorWindow&, bool) -> std::unique_ptr<IProgramEditor> {
        Abort();
    };
    TAggrItem& folder = Folder();
    TProgramItem& program = NewProgram(folder, "Pump1");
    EXPECT_THROW(program.ClickItem(), EAbort);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows.front().closed) << "no empty tab stays open";
    EXPECT_THAT(errors, IsEmpty());

    std::unique_ptr<TProgram> loaded = program.LoadProgram();
    Bytes image(10);
    EXPECT_EQ(RefusalOf([&] { program.SaveImage(*loaded, image); }),
              Format("Исполняемый код программы короче своего заголовка: 10 байт из %d"_cp,
                     static_cast<int>(sizeof(SicHeader))));
    EXPECT_TRUE(ProgramRow(program.ItemId())[1].ToVariant().IsNull());
}

TEST_F(ProgramBranch, APasteThatFailsAtItsSecondProgramLeavesNothingForTheNextApply) {
    TAggrItem& folder = Folder();
    NewProgram(folder, "Pump1");
    NewProgram(folder, "Pump2");
    folder.LoadItems(false, false, false);
    TProgramListItem* list = nullptr;
    for (TDataTreeItem* const child : folder.Items()) {
        if (list == nullptr) list = dynamic_cast<TProgramListItem*>(child);
    }
    ASSERT_NE(list, nullptr);
    TVelServerModule& module = *folder.GetServerModule();
    TClientDataSet2& programs = module.DataSet("CFG_PROGRAMS");
    TStringList rows;
    for (programs.First(); !programs.Eof(); programs.Next()) rows.Add(BookmarkToStr(programs.GetBookmark()));
    const FieldLines payload = Spoiled(list->WritePayload(rows), "Program2", "SRC_LANG");

    EXPECT_ANY_THROW(list->PastePayload(payload));
    EXPECT_EQ(programs.ChangeCount(), 0) << "the first program's row is not left pending";
    programs.ApplyUpdates();
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_PROGRAMS"), ElementsAre("2"));
}

TEST_F(ProgramBranch, AnOpenEditorSavesItsEditsAndKeepsThemWhenACompileFails) {
    InstallEditors();
    TAggrItem& folder = Folder();
    TProgramItem& program = NewProgram(folder, "Pump1");
    const std::string stored = ProgramRow(program.ItemId())[4].ToVariant().AsString();
    program.ClickItem();
    ASSERT_EQ(editors.size(), 1u);
    FakeEditor& editor = *editors.front();
    ASSERT_NE(editor.Program(), nullptr);
    EXPECT_EQ(editor.Program()->GetProgramName(), "Pump1");
    EXPECT_EQ(editor.shown, 1);
    EXPECT_FALSE(program.CanSave());
    program.ClickItem();
    EXPECT_EQ(editors.size(), 1u) << "a second click shows the editor it has";
    EXPECT_EQ(editor.shown, 2);

    // A compile that fails stores nothing and leaves the edit to be saved.
    editor.Edit(CountingProgram("Pump1", point, "X := ;"));
    EXPECT_TRUE(program.CanSave());
    EXPECT_FALSE(program.CompileProgram(0, false));
    EXPECT_TRUE(editor.Program()->IsChanged());
    EXPECT_TRUE(program.CanSave());
    EXPECT_EQ(ProgramRow(program.ItemId())[4].ToVariant().AsString(), stored);
    EXPECT_TRUE(ProgramRow(program.ItemId())[1].ToVariant().IsNull());

    // Saving stores the text with its CRC and does not compile, also when the server went away and came back.
    folder.GetServerModule()->CloseDataSets(nullptr);
    program.SaveChanges(false);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_FALSE(editor.Program()->IsChanged());
    Record row = ProgramRow(program.ItemId());
    const std::string saved = row[4].ToVariant().AsString();
    EXPECT_NE(saved.find("X := ;"), std::string::npos);
    EXPECT_EQ(static_cast<std::uint32_t>(row[5].ToVariant().AsInt()), Crc32String(saved));
    EXPECT_TRUE(row[1].ToVariant().IsNull());
    EXPECT_TRUE(program.NeedsCompile());
    EXPECT_GT(editor.flushes, 0);

    // The editor's own program is what compiles; success stores it and leaves nothing to save.
    editor.Edit(CountingProgram("Pump1", point, "X := X + 2;"));
    EXPECT_TRUE(program.CompileProgram(0, false));
    EXPECT_FALSE(editor.Program()->IsChanged());
    row = ProgramRow(program.ItemId());
    EXPECT_NE(row[4].ToVariant().AsString().find("X := X + 2;"), std::string::npos);
    EXPECT_FALSE(row[1].ToVariant().IsNull());
    EXPECT_FALSE(program.NeedsCompile());
    editor.Edit(CountingProgram("Pump1", point, "X := X + 3;"));
    EXPECT_TRUE(program.NeedsCompile()) << "edits in the editor are not compiled yet, whatever the record says";
    EXPECT_TRUE(program.CompileProgram(0, false));

    // A rename reaches the open editor; a deleted record closes it at the next refresh.
    program.RenameItem("Pump2");
    EXPECT_EQ(editor.Program()->GetProgramName(), "Pump2");
    EXPECT_EQ(editor.caption, "Pump2");
    project.Delete("CFG_PROGRAMS", {{"PROGRAM_ID", program.ItemId()}});
    TVelServerModule& module = *folder.GetServerModule();
    module.RefreshDataSet(module.DataSet("CFG_PROGRAMS"), /*closeFirst=*/true);
    program.RefreshEditor(false);
    EXPECT_TRUE(windows.front().closed);
    EXPECT_EQ(program.GetEditor(), nullptr);
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ProgramBranch, DebuggingReadsThePointLimitAndEveryPointRowOfTheProject) {
    TProgramItem& program = NewProgram(Folder(), "Pump1");
    const std::int32_t limit =
        project.Query("SELECT MAX_ROWS FROM SYS_MAX_ROWS WHERE TABLE_ID = 2").rows.at(0)[0].ToVariant().AsInt();
    const std::int32_t level =
        project.AddPoint("Level", {{"IO_TYPE", 3},       {"DA_TYPE", 4},        {"EU_MIN", -20.5},
                                   {"EU_MAX", 80.25},    {"FUNC_1", 2},         {"START_VALUE", 12.5},
                                   {"GR_LIMIT", 3.5},    {"DEADBAND", 0.5},     {"ZONE_OB", 1.5},
                                   {"ZONE_KZ", 2.5},     {"INFO_LEVEL", 1},     {"HHH_LIMIT", 78},
                                   {"HH_LIMIT", 70},     {"H_LIMIT", 60},       {"NH_LIMIT", 50},
                                   {"NL_LIMIT", 10},     {"L_LIMIT", 0},        {"LL_LIMIT", -10},
                                   {"LLL_LIMIT", -18},   {"STAT_FALSE_SET", 5}, {"STAT_FALSE_CLR", 9},
                                   {"STAT_CONTROL", 17}, {"GRANT_LEVEL", 3},    {"GRANT_MASK", 0x40000001},
                                   {"F_ARCHIVE", 1},     {"F_AB_REPL", 1},      {"F_AB_COMPARE", 0},
                                   {"F_AB_CHECK", 1},    {"F_AB_MONO", 2},      {"DESCRIPTION", "Уровень в баке"_cp},
                                   {"EU_UNITS", "м"_cp}, {"EU_FORMAT", "%.2f"}});
    TVelServerModule& module = *program.GetServerModule();
    module.RefreshDataSet(module.DataSet("CFG_POINTS"), /*closeFirst=*/true);
    std::int32_t maxRows = -1;
    std::vector<TDebugPointRow> rows;
    ASSERT_TRUE(program.ReadDebugPoints(maxRows, rows));
    EXPECT_EQ(maxRows, limit);
    ASSERT_EQ(rows.size(), 2u);
    const auto counter = std::ranges::find(rows, point, &TDebugPointRow::pointId);
    ASSERT_NE(counter, rows.end());
    EXPECT_EQ(counter->pointName, "Counter");
    EXPECT_EQ(counter->func1, 0) << "a null column reads as 0";
    EXPECT_EQ(counter->statControl, 983040) << "the column's default";

    ASSERT_TRUE(program.ReadDebugPoints(maxRows, rows));
    ASSERT_EQ(rows.size(), 2u) << "the rows of the first read are replaced";
    const auto found = std::ranges::find(rows, level, &TDebugPointRow::pointId);
    ASSERT_NE(found, rows.end());
    const TDebugPointRow& row = *found;
    const Record stored =
        project.Query("SELECT POINT_NO, IDNO FROM CFG_POINTS WHERE POINT_ID = " + std::to_string(level)).rows.at(0);
    EXPECT_EQ(std::tie(row.pointNo, row.idno), std::tuple(stored[0].ToVariant().AsInt(), stored[1].ToVariant().AsInt()))
        << "the server numbers a point";
    EXPECT_EQ(row.pointName, "Level");
    EXPECT_EQ(std::tie(row.ioType, row.daType, row.func1, row.infoLevel), std::tuple(3, 4, 2, 1));
    EXPECT_EQ(std::tie(row.euMin, row.euMax, row.startValue, row.grLimit, row.deadband, row.zoneOb, row.zoneKz),
              std::tuple(-20.5, 80.25, 12.5, 3.5, 0.5, 1.5, 2.5));
    EXPECT_EQ(std::tie(row.hhhLimit, row.hhLimit, row.hLimit, row.nhLimit, row.nlLimit, row.lLimit, row.llLimit,
                       row.lllLimit),
              std::tuple(78.0, 70.0, 60.0, 50.0, 10.0, 0.0, -10.0, -18.0));
    EXPECT_EQ(std::tie(row.statFalseSet, row.statFalseClr, row.statControl, row.grantLevel), std::tuple(5, 9, 17, 3));
    EXPECT_EQ(row.grantMask, 0x40000001u);
    EXPECT_EQ(std::tie(row.fArchive, row.fAbRepl, row.fAbCompare, row.fAbCheck, row.fAbMono),
              std::tuple(1, 1, 0, 1, 2));
    EXPECT_EQ(std::tie(row.description, row.euUnits, row.euFormat),
              std::tuple(std::string{"Уровень в баке"_cp}, std::string{"м"_cp}, std::string{"%.2f"}));
}

TEST(ProgramRemap, LostPointsBecomeTheirNegativeIdsAndNegativeOnesStay) {
    std::string text = CountingProgram("P", 12);
    EXPECT_EQ(RemapProgramPoints(text, [](std::int32_t id) { return id == 12 ? 0 : id; }), 1);
    EXPECT_NE(text.find("PointId = -12"), std::string::npos);
    EXPECT_EQ(RemapProgramPoints(text, [](std::int32_t) { return 99; }), 0) << "a negative reference stays";
    text = CountingProgram("P", 12);
    EXPECT_EQ(RemapProgramPoints(text, [](std::int32_t) { return 40; }), 1);
    EXPECT_NE(text.find("PointId = 40"), std::string::npos);
    std::string unreadable = "not a program";
    EXPECT_EQ(RemapProgramPoints(unreadable, [](std::int32_t) { return 1; }), 0);
    EXPECT_EQ(unreadable, "not a program");
}

}  // namespace
}  // namespace velmora
