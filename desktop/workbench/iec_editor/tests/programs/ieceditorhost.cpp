// The program editor window for trials, before the project tree can open programs:
//     ieceditorhost [--read-only] [--cycle-limit N] [--compiler-dumps MASK] [--project-guid GUID] FILE [FILE...]
// Each FILE is a program as the project database stores it; a missing one starts as a new program named after the
// file, a function block diagram when the file ends in ".fbd" and Structured Text otherwise. The first is opened in the
// editor window, with the unit tree and the variable list beside it and the output pane below; Ctrl+S writes it back
// (CP1251, CR LF). Two hosts with different project GUIDs stand for two projects, between which declarations travel
// as from another project.
// Compiling writes FILE.sic, and a program needs compiling while its FILE.sic is missing or older than FILE. The
// editor's settings come from the settings store of the home.
#include <QApplication>
#include <QDockWidget>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "desktop/common/application/desktop_application.h"
#include "desktop/common/dialogs/standard_commands.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/iec/compiler/compile.h"
#include "desktop/iec/compiler/diagnostics/compiler_dumps.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/workbench/iec_editor/declarations/structure_frame.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/declarations/variables_panel.h"
#include "desktop/workbench/iec_editor/fbd/fbd_inspector.h"
#include "desktop/workbench/iec_editor/window/compile_all_dialog.h"
#include "desktop/workbench/iec_editor/window/compiler_output.h"
#include "desktop/workbench/iec_editor/window/editor_plugin.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/output_pane.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/settings_store.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The points of the trial project, by ID.
struct TrialPoint {
    std::int32_t id;
    std::string_view name;
    std::int32_t dataType;
    std::int32_t ioType;
};
constexpr TrialPoint kTrialPoints[] = {
    {1, "LEVEL", 3, 1}, {2, "PUMP", 1, 2}, {3, "SETPOINT", 3, 3}, {4, "FLOW", 3, 1}, {5, "ALARM", 1, 4}};
// The points table of the fake project holds at most this many rows; point n is row n.
constexpr std::int32_t kTrialMaxRows = 5;
constexpr std::size_t kIecPalettePage = 1;
constexpr int kPaletteWidth = 220;

class TrialProgramItem;
std::vector<TrialProgramItem*>& TrialItems() {
    static std::vector<TrialProgramItem*> items;
    return items;
}

// A program file standing in for the project tree's program item.
class TrialProgramItem : public TDataTreeItem,
                         public IIecProgramItem,
                         public IIecCompileTarget,
                         public IIecCompileAllTarget {
    VELMORA_CLASS(TrialProgramItem, TDataTreeItem)

    std::filesystem::path file;
    std::string projectGuid = "{5B4F1D2E-7A3C-4E8B-9F10-2C6D8E4A7B31}";
    bool readOnly = false;
    TfmCustomIecEditor* window = nullptr;

    TDataTreeItem* TreeItem() override { return this; }
    std::string GetProgramName() override { return FromUtf8(file.stem().string()); }
    std::string GetProjectGUID() override { return projectGuid; }
    std::string GetServerName() override { return "localhost"; }
    bool IsReadOnly() override { return readOnly; }

    // A new program when there is no file yet.
    TProgram* Load() {
        const std::optional<std::string> text = ReadWholeFile(file);
        TProgram* const program = New<TProgram>(nullptr);
        const IecLangType language = file.extension() == ".fbd" ? IecLangType::Fbd : IecLangType::St;
        ProgramFromText(*program, text ? *text : NewProgramText(language, GetProgramName()));
        program->PublishUnitTemplates();
        program->SetChanged(false);
        return program;
    }

    bool SaveProgram() override {
        if (window == nullptr || window->Unit() == nullptr) return false;
        window->UpdateUnitSource();
        if (!SaveTextToFile(UnitToText(*window->Unit()), file)) {
            ShowErrorFmt("Не удается записать файл %s"_cp, FromUtf8(file.string()));
            return false;
        }
        window->ClearModified();
        return true;
    }

    std::filesystem::path ImageFile() const { return std::filesystem::path{file}.concat(".sic"); }

    bool NeedsCompiling() override {
        std::error_code error;
        if (!std::filesystem::exists(file)) throw Exception("Программа не существует."_cp);
        const auto source = std::filesystem::last_write_time(file, error);
        const auto image = std::filesystem::last_write_time(ImageFile(), error);
        return error || image < source;
    }

    TCompileEvents CompilerEvents() override {
        TCompileEvents events;
        events.onGetPointName = [this](std::int32_t id) {
            const std::optional<TPointInfo> point = FindPoint(id);
            return point ? point->name : Format("Точка %d"_cp, id);
        };
        return events;
    }

    std::optional<TPointInfo> FindPoint(std::int32_t pointId) override {
        for (const TrialPoint& point : kTrialPoints) {
            if (point.id == pointId) return TPointInfo{std::string{point.name}, point.dataType};
        }
        return std::nullopt;
    }

    const TrialPoint* PointById(std::int32_t pointId) const {
        for (const TrialPoint& point : kTrialPoints) {
            if (point.id == pointId) return &point;
        }
        return nullptr;
    }

    // By name, or by number.
    std::optional<std::int32_t> FindPointId(std::string_view text) override {
        for (const TrialPoint& point : kTrialPoints) {
            if (EqualsNoCase(point.name, text)) return point.id;
        }
        const std::optional<std::int32_t> number = TryStrToInt(text);
        if (number && PointById(*number) != nullptr) return number;
        return std::nullopt;
    }

    std::optional<std::int32_t> GetPointIoType(std::int32_t pointId) override {
        const TrialPoint* const point = PointById(pointId);
        return point != nullptr ? std::optional<std::int32_t>{point->ioType} : std::nullopt;
    }

    // The project's point chooser: a list of the trial points.
    bool BrowsePoint(std::int32_t& pointId) override {
        QStringList names;
        int current = 0;
        for (const TrialPoint& point : kTrialPoints) {
            if (point.id == pointId) current = static_cast<int>(names.size());
            names.push_back(ToQt(point.name));
        }
        bool chosen = false;
        const QString name = QInputDialog::getItem(QApplication::activeWindow(), ToQt("Выбор точки"_cp),
                                                   ToQt("Точка:"_cp), names, current, false, &chosen);
        if (!chosen) return false;
        const std::optional<std::int32_t> id = FindPointId(FromQt(name));
        if (id) pointId = *id;
        return id.has_value();
    }

    bool ReadDebugPoints(std::int32_t& maxRows, std::vector<TDebugPointRow>& rows) override {
        maxRows = kTrialMaxRows;
        rows.clear();
        for (const TrialPoint& point : kTrialPoints) {
            TDebugPointRow& row = rows.emplace_back();
            row.pointNo = point.id;
            row.pointId = point.id;
            row.daType = point.dataType;
            row.ioType = point.ioType;
            row.euMax = 100;
            row.startValue = point.id * 10;
            row.pointName = point.name;
        }
        return true;
    }

    // IIecCompileTarget, as the project tree's program item answers it.
    bool CanCheckSyntax() override { return false; }
    bool HasUnit() override { return true; }
    bool CanCompile() override { return !readOnly; }
    bool CheckSyntax() override { return false; }
    bool GetLineDebug() override { return false; }
    void SetLineDebug(bool /*value*/) override {}
    void SetDebuggerAttached(bool /*value*/) override {}

    bool Compile(int index, bool silent) override {
        const std::string prefix = index >= 1 ? Format("%d>", index) : std::string{};
        const std::string name = GetProgramName();
        TProgram* program = nullptr;
        Owned<TProgram> stored;
        if (window != nullptr && window->Unit() != nullptr) {
            if (!window->QueryStopDebug()) return silent;
            window->FlushViews();
            program = window->Unit();
        } else {
            try {
                stored = Owned<TProgram>{Load()};
            } catch (const std::exception& error) {
                OutputAddFmt("%sНеожиданная ошибка: %s"_cp, prefix, ReplaceLineBreaks(error.what()));
                return false;
            }
            program = stored.Get();
        }
        OutputAddFmt("%sКомпиляция программы %s..."_cp, prefix, name);
        Bytes image;
        const TCompileResult result = CompileUnitForRuntime(program, image, CompilerEvents());
        const TCompilerMessageCounts counts = WriteCompilerMessages(prefix);
        const bool clean = result == TCompileResult::Success && counts.errors == 0;
        if (clean) {
            OutputAddFmt("%sСохранение исполняемого кода программы %s..."_cp, prefix, name);
            SaveTextToFile(std::string{reinterpret_cast<const char*>(image.data()), image.size()}, ImageFile());
        }
        if (result == TCompileResult::Cancelled) {
            OutputAddFmt("%sКомпиляция отменена пользователем"_cp, prefix);
        } else {
            OutputAddFmt("%sКомпиляция завершена: ошибок %d, предупреждений %d, подсказок %d"_cp, prefix, counts.errors,
                         counts.warnings, counts.hints);
        }
        if (!silent) {
            if (clean) {
                ShowInfoMsg("Компиляция завершена. Ошибок не обнаружено"_cp);
            } else {
                ShowWarningMsg("Компиляция завершена. Обнаружены ошибки"_cp);
            }
        }
        return clean;
    }

    // IIecCompileAllTarget, as the program folder answers it.
    bool CanCompileAll() override { return !readOnly; }
    void CompileAll(bool& stopOnError) override {
        std::vector<IIecProgramItem*> programs(TrialItems().begin(), TrialItems().end());
        std::vector<IIecProgramItem*> chosen;
        if (!ShowCompileAllDlg(programs, chosen, stopOnError)) return;
        OutputShow(true);
        OutputAdd("Начата компиляция выбранных программ"_cp);
        std::vector<std::string> failed;
        int number = 0;
        for (IIecProgramItem* const program : chosen) {
            if (program->Compile(++number, true)) continue;
            failed.push_back(program->GetProgramName());
            if (stopOnError) break;
        }
        if (failed.empty()) {
            ShowInfoMsg("Компиляция программ завершена. Ошибок не обнаружено."_cp);
            return;
        }
        std::string text = "Компиляция программ завершена. Обнаружены ошибки в программах:"_cp;
        for (const std::string& name : failed) text += "\r- " + name;
        ShowWarningMsg(text);
    }
};

VELMORA_DESCRIBE(TrialProgramItem) {}

class HostWindow : public QMainWindow {
public:
    HostWindow(TrialProgramItem& item, bool readOnly) : actions_{UnitListActions()} {
        setObjectName("ieceditorhost");
        setWindowTitle(ToQt("ieceditorhost - " + FromUtf8(item.file.filename().string())));
        auto* const tabs = new QTabWidget;
        auto* const sheet = new TVelTabSheet;
        tabs->addTab(sheet, QString{});
        sheet->setObjectName("EditorPage");
        window_ = new TfmCustomIecEditor{sheet};
        sheet->SetEditor(window_);
        item.window = window_;
        item.readOnly = readOnly;
        window_->SetProgramItem(&item);
        window_->SetUnit(item.Load());
        setCentralWidget(tabs);

        auto* const output = new TOutputFrame;
        output->setObjectName("OutputPane");
        auto* const outputDock = new QDockWidget{ToQt("Вывод"_cp), this};
        outputDock->setObjectName("OutputPanel");
        outputDock->setWidget(output);
        addDockWidget(Qt::BottomDockWidgetArea, outputDock);
        SetOutputPaneHost({.frame = output, .show = [outputDock] {
                               const bool was = outputDock->isVisible();
                               outputDock->show();
                               return was;
                           }});

        // The workbench's panel, which follows the active editor window as there.
        auto* const treeDock = new QDockWidget{ToQt("Функции и блоки программы"_cp), this};
        treeDock->setObjectName("IecStructPanel");
        treeDock->setWidget(new TfrStructUnitsTypes);
        addDockWidget(Qt::LeftDockWidgetArea, treeDock);
        auto* const varsDock = new QDockWidget{ToQt("Переменные и константы программы"_cp), this};
        varsDock->setObjectName("IecVarsPanel");
        varsDock->setWidget(new TfrVarsIEC);
        addDockWidget(Qt::BottomDockWidgetArea, varsDock);
        splitDockWidget(outputDock, varsDock, Qt::Horizontal);
        // The element palette of the workbench's toolbox.
        if (const auto& palette = Plugins().palettePages[kIecPalettePage]) {
            auto* const paletteDock = new QDockWidget{ToQt("Палитра"_cp), this};
            paletteDock->setObjectName("PalettePanel");
            paletteDock->setWidget(palette(paletteDock));
            paletteDock->setMinimumWidth(kPaletteWidth);
            addDockWidget(Qt::RightDockWidgetArea, paletteDock);
        }
        // The debugger's panels, hidden until the view actions show them, as in the workbench.
        for (const auto& [name, caption] : {std::pair{"DebugServicePanel", "Виртуальная машина"_cp},
                                            std::pair{"DebugVarsPanel", "Значения переменных"_cp}}) {
            auto* const dock = new QDockWidget{ToQt(caption), this};
            dock->setObjectName(name);
            dock->setWidget(Plugins().panels[name](dock));
            addDockWidget(Qt::BottomDockWidgetArea, dock);
            dock->hide();
        }
        auto* const inspectorDock = new QDockWidget{ToQt("Инспектор свойств"_cp), this};
        inspectorDock->setObjectName("InspectorPanel");
        auto* const inspector = new TfrObjectInstectorFBD;
        inspectorDock->setWidget(inspector);
        addDockWidget(Qt::RightDockWidgetArea, inspectorDock);
        IecEditorActivated(window_);
        inspector->SetEditor(window_);

        BuildMenus();
        resize(1100, 720);
        window_->FocusEditorView();
    }

    ~HostWindow() override { SetOutputPaneHost({}); }
    TfmCustomIecEditor& Editor() const { return *window_; }

private:
    template <class Command>
    void AddStandard(QMenu& menu) {
        auto* const action = new Command{this};
        SetStandardLook(*action);
        menu.addAction(action);
    }

    void BuildMenus() {
        // The common Save, Import and Export, as the workbench's File menu has them: the text view leaves Save to the
        // window around it, and the lists of the panels import and export their declarations.
        QMenu& file = *menuBar()->addMenu(ToQt("&Файл"_cp));
        AddStandard<TCommonSave>(file);
        AddStandard<TCommonImport>(file);
        AddStandard<TCommonExport>(file);
        QMenu& edit = *menuBar()->addMenu(ToQt("&Правка"_cp));
        for (const std::string_view name : {"CommonUndo1", "CommonCut1", "CommonCopy1", "CommonPaste1", "CommonDelete1",
                                            "CommonSelectAll1", "CommonDuplicate1", "CommonPropsDlg1"}) {
            edit.addAction(actions_->FindAction(name));
        }
        edit.addSeparator();
        AddStandard<TCommonFind>(edit);
        AddStandard<TCommonFindNext>(edit);
        AddStandard<TCommonReplace>(edit);
        for (QAction* const top : actions_->ProgramMenuFor(*window_->Unit(), true)->actions()) {
            menuBar()->addAction(top);
        }
    }

    TdmUnitListActions* actions_;
    TfmCustomIecEditor* window_;
};

int Run(int argc, char** argv) {
    DesktopApplication application{argc, argv, "ieceditorhost"};
    InitLanguageModel();
    bool readOnly = false;
    int cycleLimit = 0;
    std::string projectGuid;
    std::vector<std::filesystem::path> files;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--read-only") {
            readOnly = true;
        } else if (argument == "--compiler-dumps" && index + 1 < argc) {
            // The mask of the compiler's diagnostic dumps, which a build of the workbench fixes.
            CompilerDumpSwitches() = std::bitset<kDumpSwitchCount>{std::strtoull(argv[++index], nullptr, 0)};
        } else if (argument == "--project-guid" && index + 1 < argc) {
            projectGuid = argv[++index];
        } else if (argument == "--cycle-limit" && index + 1 < argc) {
            // The workbench's main window sets it from its cycle box.
            cycleLimit = std::atoi(argv[++index]);
        } else {
            files.emplace_back(argument);
        }
    }
    if (files.empty()) {
        std::cerr
            << "usage: ieceditorhost [--read-only] [--cycle-limit N] [--compiler-dumps MASK] [--project-guid GUID] "
               "FILE [FILE...]\n";
        return 2;
    }
    const TSettingsIniFile settings{SettingsKey{SettingsRoot::User, kWorkbenchSettingsKey}};
    NameSettings().Load(settings);
    if (!settings.ReadBool("IecEditor", "ResetColors", false)) {
        LoadSyntaxColors(IecLangType::St, settings);
        LoadSyntaxColors(IecLangType::Fbd, settings);
    }
    std::vector<Owned<TrialProgramItem>> items;
    for (const std::filesystem::path& file : files) {
        items.push_back(NewOwned<TrialProgramItem>());
        items.back()->file = file;
        if (!projectGuid.empty()) items.back()->projectGuid = projectGuid;
        TrialItems().push_back(items.back().Get());
    }
    QObject editorOwner;
    StartIecEditor(editorOwner);
    std::unique_ptr<HostWindow> window;
    try {
        window = std::make_unique<HostWindow>(*items.front(), readOnly);
    } catch (const std::exception& error) {
        ShowErrorFmt("Не удается загрузить программу:\r\r%s."_cp, error.what());
        return 1;
    }
    window->Editor().SetCycleLimit(cycleLimit);
    SetMainForm(window.get());
    window->show();
    const int code = QApplication::exec();
    SetMainForm(nullptr);
    return code;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    return velmora::Run(argc, argv);
}
