// Folders pasted from another project, and programs compiled all at once. Measured in the same run: pasting a folder
// of 1,000 points, 100 programs, 100 schemes on a template and 500 events with 2,000 conditions takes at most 3 times
// the project builder inserting the same rows, and twice that folder at most 2.3 times as long; compiling all of 50
// programs of 500 variables through their list at most 1.5 times compiling them alone.
#include <cstdio>
#include <fstream>

#include "bench/support/report.h"
#include "core/digest/crc.h"
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/registration.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/format.h"
#include "server/interfaces/constants.h"
#include "server/interfaces/socket_settings.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/iec/program_builder.h"
#include "tests/support/project/project_builder.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using bench::Seconds;

constexpr int kPoints = 1'000, kPrograms = 100, kSchemes = 100, kEvents = 500;
constexpr std::int32_t kLimitTypes[] = {3, 4, 7, 8};  // HH, H, LL, L: four conditions an event
constexpr int kCompiled = 50, kCompiledVariables = 500;
constexpr int kRuns = 3;
constexpr double kPasteOverInsert = 3.0, kTwiceGrowth = 2.3, kCompileAllOverCompile = 1.5;
constexpr std::int32_t kAnalogLimits = 5;
constexpr std::int32_t kProgramCodeLimit = 256 << 20;

std::int32_t Crc(const std::string& text) {
    return static_cast<std::int32_t>(Crc32String(text));
}

// A program whose variable reads the point.
std::string ProgramText(const std::string& name, std::int32_t pointId) {
    test::ProgramBuilder program{name};
    program.Main().Var("x", "LREAL").Reads(pointId).Var("y", "LREAL").Body("y := x * 2.0;");
    return UnitToText(program.Program());
}

// A program of many variables and a statement on each.
std::string LargeProgramText(const std::string& name) {
    test::ProgramBuilder program{name};
    test::UnitBuilder main = program.Main();
    std::string body;
    for (int i = 0; i < kCompiledVariables; ++i) {
        main.Var(Format("v%d", i), "DINT");
        body += Format("v%d := v%d + %d;\n", i, (i * 7 + 1) % kCompiledVariables, i);
    }
    main.Body(body);
    return UnitToText(program.Program());
}

// The rows of one folder of `scale` times the size, with names of its own, that refer to each other.
struct FolderRows {
    std::vector<Columns> points, programs, schemes, events, conditions;
};

class Project {
public:
    explicit Project(const std::string& name) : builder_({.name = name}) {
        for (const VELDBTABLE table : {TABLE_CFG_POINTS, TABLE_CFG_PROGRAMS, TABLE_CFG_SCHEMES, TABLE_CFG_EVENTS,
                                       TABLE_CFG_CONDITIONS, TABLE_CFG_AGGRS}) {
            builder_.SetLimit(table, 1'000'000);
        }
        // Every program compiled must find room for its image, or the store is refused and the run measures failures.
        builder_.SetLimit(TABLE_SIZE_PROGRAMS, kProgramCodeLimit);
        const Owned<TScheme> base = NewOwned<TScheme>();
        base->SetName("Scheme");
        base->SetSchemeWidth(1024);
        baseText_ = SchemeToText(*base);
        templateId_ = builder_.Insert("CFG_SCHEMES", {{"SCHEME_NAME", std::string{"Frame"}},
                                                      {"SCHEME_TYPE", 1},
                                                      {"SRC", baseText_},
                                                      {"SRC_SIZE", static_cast<std::int32_t>(baseText_.size())},
                                                      {"SRC_CRC32", Crc(baseText_)},
                                                      {"COMPLETE_SRC", baseText_},
                                                      {"COMPLETE_SIZE", static_cast<std::int32_t>(baseText_.size())},
                                                      {"COMPLETE_CRC32", Crc(baseText_)}});
    }
    ProjectBuilder& Builder() { return builder_; }

    // A folder of its own with its objects, through the project builder; the folder's id.
    std::int32_t Insert(const std::string& prefix, int scale) {
        const std::int32_t folder = builder_.Insert("CFG_AGGRS", {{"AGGR_NAME", prefix}});
        Insert(Rows(prefix, scale, folder));
        return folder;
    }
    void Insert(const FolderRows& rows) {
        for (const auto& [provider, list] :
             {std::pair{"CFG_POINTS", &rows.points}, std::pair{"CFG_PROGRAMS", &rows.programs},
              std::pair{"CFG_SCHEMES", &rows.schemes}, std::pair{"CFG_EVENTS", &rows.events},
              std::pair{"CFG_CONDITIONS", &rows.conditions}}) {
            builder_.InsertAll(provider, *list);
        }
    }
    FolderRows Rows(const std::string& prefix, int scale, std::int32_t folder) {
        FolderRows rows;
        const std::vector<std::int32_t> points = builder_.ReserveIds("CFG_POINTS", kPoints * scale);
        const std::vector<std::int32_t> events = builder_.ReserveIds("CFG_EVENTS", kEvents * scale);
        for (std::size_t i = 0; i < points.size(); ++i) {
            rows.points.push_back({{"POINT_ID", points[i]},
                                   {"POINT_NAME", Format("%s_P%d", prefix, static_cast<int>(i))},
                                   {"IO_TYPE", 1},
                                   {"DA_TYPE", 3},
                                   {"AGGR_ID", folder}});
        }
        for (int i = 0; i < kPrograms * scale; ++i) {
            const std::string text = ProgramText(Format("%s_Prg%d", prefix, i), points[i]);
            rows.programs.push_back({{"PROGRAM_NAME", Format("%s_Prg%d", prefix, i)},
                                     {"SRC_LANG", 3},
                                     {"SRC", text},
                                     {"SRC_CRC32", Crc(text)},
                                     {"SIC_CRC32", 0},
                                     {"AGGR_ID", folder}});
        }
        const Owned<TScheme> base = TextToScheme(baseText_);
        for (int i = 0; i < kSchemes * scale; ++i) {
            const Owned<TScheme> scheme = TextToScheme(baseText_);
            TSchemeVarList& vars = scheme->GetInVars();
            vars.GetVar(vars.AddVar("Level")).SetPointId(points[i]);
            const std::string own = SchemeToText(*scheme, base.Get()), complete = SchemeToText(*scheme);
            rows.schemes.push_back({{"SCHEME_NAME", Format("%s_Sch%d", prefix, i)},
                                    {"SCHEME_TYPE", 0},
                                    {"TEMPLATE_ID", templateId_},
                                    {"AGGR_ID", folder},
                                    {"SRC", own},
                                    {"SRC_SIZE", static_cast<std::int32_t>(own.size())},
                                    {"SRC_CRC32", Crc(own)},
                                    {"COMPLETE_SRC", complete},
                                    {"COMPLETE_SIZE", static_cast<std::int32_t>(complete.size())},
                                    {"COMPLETE_CRC32", Crc(complete)}});
        }
        for (std::size_t i = 0; i < events.size(); ++i) {
            rows.events.push_back({{"EVENT_ID", events[i]},
                                   {"EVENT_NAME", Format("%s_E%d", prefix, static_cast<int>(i))},
                                   {"EVENT_TYPE", kAnalogLimits},
                                   {"F_ARCHIVE", 1},
                                   {"SOURCE_POINT_ID", points[i % points.size()]},
                                   {"AGGR_ID", folder}});
            for (const std::int32_t type : kLimitTypes) {
                rows.conditions.push_back({{"EVENT_ID", events[i]},
                                           {"CONDITION_NAME", std::string{"Condition"}},
                                           {"CONDITION_TYPE", type},
                                           {"SEVERITY", 400}});
            }
        }
        return rows;
    }

private:
    ProjectBuilder builder_;
    std::string baseText_;
    std::int32_t templateId_ = 0;
};

class Tree {
public:
    Tree() {
        source_->OnMessageBox = [](TObject&, const TMessageBox& box, TModalResult& result) {
            result = box.buttons.front();
        };
        source_->OnError = [](TObject&, const std::string& message, bool& handled) {
            handled = true;
            throw Exception{message};
        };
    }
    TAggrListItem& Root(ProjectBuilder& project) {
        TProjectItem* const item = source_->OpenProject("127.0.0.1", project.Guid(), false, project.Name());
        item->LoadItems(false, false, false);
        for (TDataTreeItem* const child : item->Items()) {
            if (auto* const root = dynamic_cast<TAggrListItem*>(child)) {
                root->LoadItems(false, false, false);
                return *root;
            }
        }
        throw Exception{"no folder root"};
    }
    static FieldLines Payload(TAggrListItem& root, std::int32_t folder) {
        TVelServerModule& module = *root.GetServerModule();
        for (const char* const table :
             {"CFG_AGGRS", "CFG_POINTS", "CFG_PROGRAMS", "CFG_SCHEMES", "CFG_EVENTS", "CFG_CONDITIONS"}) {
            module.RefreshDataSet(module.DataSet(table), /*closeFirst=*/true);
        }
        TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
        if (!aggrs.Locate("AGGR_ID", folder)) throw Exception{"no folder"};
        TStringList rows;
        rows.Add(BookmarkToStr(aggrs.GetBookmark()));
        return root.BuildPayload(rows);
    }

private:
    Owned<TWorkbenchTreeSource> source_ = NewOwned<TWorkbenchTreeSource>();
};

}  // namespace
}  // namespace velmora

int main() try {
    using namespace velmora;
    EnterSandbox();
    std::filesystem::create_directories(ProjectHubIniPath().parent_path());
    std::ofstream{ProjectHubIniPath()} << "[SocketServer]\r\nLocalAccess=1\r\n";
    const ChildProcess hub = StartHub();
    RegisterProjectTreeClasses();
    RegisterSchemeClasses();
    bench::Report report;

    Project from{"TransferFrom"}, to{"TransferTo"};
    const std::int32_t single = from.Insert("Single", 1), twice = from.Insert("Twice", 2);
    from.Builder().Client().Disconnect();
    Tree tree;
    TAggrListItem& source = tree.Root(from.Builder());
    const FieldLines singlePayload = Tree::Payload(source, single), twicePayload = Tree::Payload(source, twice);
    TAggrListItem& target = tree.Root(to.Builder());
    std::vector<Seconds> paste, pasteTwice, insert;
    for (int run = 0; run < kRuns; ++run) {
        const FolderRows rows = to.Rows(Format("Built%d", run), 1,
                                        to.Builder().Insert("CFG_AGGRS", {{"AGGR_NAME", Format("Built%d", run)}}));
        insert.push_back(bench::Time([&] { to.Insert(rows); }));
        paste.push_back(bench::Time([&] { target.PastePayload(singlePayload); }));
        pasteTwice.push_back(bench::Time([&] { target.PastePayload(twicePayload); }));
    }
    const auto median = [](std::vector<Seconds> samples) { return bench::Percentile(std::move(samples), 0.5); };
    report.Ratio("pasting a folder from another project", median(paste), "the builder inserting its rows",
                 median(insert), kPasteOverInsert);
    report.Ratio("pasting twice that folder", median(pasteTwice), "that folder", median(paste), kTwiceGrowth);

    // Compile all, through the project-level list, against the compiler alone on the same sources.
    std::vector<std::string> texts;
    for (int i = 0; i < kCompiled; ++i) {
        texts.push_back(LargeProgramText(Format("Large%d", i)));
        to.Builder().Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", Format("Large%d", i)},
                                             {"SRC_LANG", 3},
                                             {"SRC", texts.back()},
                                             {"SRC_CRC32", Crc(texts.back())},
                                             {"SIC_CRC32", 0}});
    }
    TProjectItem& project = *dynamic_cast<TProjectItem*>(target.ParentItem());
    TProgramListItem* list = nullptr;
    for (TDataTreeItem* const child : project.Items()) {
        if (child->ItemType() != item_type::kResources) continue;
        child->LoadItems(false, false, false);
        for (TDataTreeItem* const item : child->Items()) {
            if (auto* const programs = dynamic_cast<TProgramListItem*>(item)) list = programs;
        }
    }
    if (list == nullptr) throw Exception{"no program list"};
    TVelServerModule& module = *list->GetServerModule();
    ProgramServices().chooseCompileAll = [](TDataTreeItem& shown, std::vector<IIecProgramItem*>& chosen, bool&) {
        for (TDataTreeItem* const child : shown.Items()) {
            auto* const program = dynamic_cast<TProgramItem*>(child);
            if (program != nullptr && program->ItemName().starts_with("Large")) chosen.push_back(program);
        }
        return chosen.size() == kCompiled;
    };
    std::vector<Seconds> compileAll, compile;
    for (int run = 0; run < kRuns; ++run) {
        compile.push_back(bench::Time([&] {
            for (const std::string& text : texts) {
                const Owned<TProgram> program = NewOwned<TProgram>();
                ProgramFromText(*program, text);
                Bytes image;
                if (CompileUnitForRuntime(program.Get(), image) != TCompileResult::Success) throw Exception{"compile"};
                bench::Keep(image.size());
            }
        }));
        module.RefreshDataSet(module.DataSet("CFG_PROGRAMS"), /*closeFirst=*/true);
        list->LoadItems(false, true, false);
        bool stopOnError = false;
        compileAll.push_back(bench::Time([&] { list->CompileAll(stopOnError); }));
        // Each program stored its image: the build of the image is that of its source.
        TClientDataSet2& programs = module.DataSet("CFG_PROGRAMS");
        module.RefreshDataSet(programs, /*closeFirst=*/true);
        int stored = 0;
        for (programs.First(); !programs.Eof(); programs.Next()) {
            if (!programs.FieldByName("PROGRAM_NAME").AsString().starts_with("Large")) continue;
            const std::int32_t source = programs.FieldByName("SRC_BUILD").AsInteger();
            if (source != 0 && source == programs.FieldByName("SIC_BUILD").AsInteger()) ++stored;
        }
        if (stored != kCompiled) throw Exception{Format("compile all stored %d programs of %d", stored, kCompiled)};
    }
    report.Ratio("compiling all of 50 programs of 500 variables", median(compileAll), "the compiler alone",
                 median(compile), kCompileAllOverCompile);
    return report.ExitCode();
} catch (const std::exception& error) {
    fprintf(stderr, "tree-transfer: %s\n", velmora::ToUtf8(error.what()).c_str());
    return 2;
}
