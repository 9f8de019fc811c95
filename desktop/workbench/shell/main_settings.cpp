// The main window's settings in the user's store, and the workbench's settings that other parts read.
#include <QByteArray>
#include <QMainWindow>
#include <QStatusBar>
#include <algorithm>

#include "desktop/common/browse/history.h"
#include "desktop/common/client/network_client.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "desktop/workbench/shell/workbench_settings.h"
#include "platform/base/ini_file.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kKey;  // the values without a section lie in the key itself
constexpr char kDesktopSection[] = "Desktop";
constexpr char kRecentComputersSection[] = "RecentComputers";
constexpr char kToolbarLayout[] = "ToolbarLayout";  // the main window's saveState as hexadecimal text
constexpr char kSizesSuffix[] = "Sizes";            // after a profile's name: its panels' sizes
constexpr int kMaxRecentMenuItems = 9;

// Another tool may have stored a Boolean as a text.
bool ReadLenientBool(const TCustomIniFile& settings, std::string_view section, std::string_view name, bool fallback) {
    const std::optional<std::string> text = settings.FindValue(section, name);
    if (!text) return fallback;
    const std::string value = ToLowerAscii(Trim(*text));
    if (value == "true") return true;
    if (value == "false") return false;
    return StrToIntDef(value, fallback ? 1 : 0) != 0;
}

}  // namespace

WorkbenchSettings& Settings() {
    static WorkbenchSettings settings;
    return settings;
}

void TMainForm::LoadSettings(TCustomIniFile& settings) {
    WorkbenchSettings& values = Settings();
    values.grayReadOnlyCells = settings.ReadBool(kKey, "GrayReadOnlyCells", values.grayReadOnlyCells);
    for (const auto& load : Plugins().loadSettings) load(settings);

    navigator_->SetRootType(ReadLenientBool(settings, kKey, "ExpertMode", false) ? TRootType::rtExpert
                                                                                 : TRootType::rtSimple);
    navigator_->SetGroupMode(ReadLenientBool(settings, kKey, "GroupMode", false) ? TGroupMode::gmTables
                                                                                 : TGroupMode::gmAggrs);
    navigator_->Source().SetSortMode(ReadLenientBool(settings, kKey, "SortMode", false)
                                         ? TDataTreeSortMode::ByItemId
                                         : TDataTreeSortMode::ByDisplayName);
    const bool descriptions = ReadLenientBool(settings, kKey, "ShowDescriptions", false);
    for (TDataTreeView* tree : trees_) tree->SetShowDescriptions(descriptions);
    values.maxRecentProjects = std::max(1, settings.ReadInteger(kKey, "MaxRecentProjects", values.maxRecentProjects));
    values.maxRecentMenuItems =
        std::clamp(settings.ReadInteger(kKey, "MaxRecentMenuItems", values.maxRecentMenuItems), 1, kMaxRecentMenuItems);
    navigator_->RecentProjects.SetMaxFiles(values.maxRecentProjects);
    navigator_->RecentProjects.SetMaxMenuItems(values.maxRecentMenuItems);

    NetworkClient().LoadServers(kRecentComputersSection, settings);
    navigator_->Favorites.LoadFromIni(settings, kFavoritesSection);
    navigator_->RecentProjects.LoadFromIni(settings, kRecentProjectsSection);
    navigator_->RecentServers.LoadFromIni(settings, kRecentServersSection);
    lastProject_ = settings.ReadString(kRecentProjectsSection, "Project0");
    values.openLastProject = settings.ReadBool(kKey, "OpenLastProject", values.openLastProject);
    openLastProject_ = values.openLastProject;

    values.resetToolbars = settings.ReadBool(kKey, "ResetToolbars", values.resetToolbars);
    if (!values.resetToolbars) {
        frame_->statusBar()->setVisible(settings.ReadInteger(kKey, "StatusBar", 1) != 0);
        toolbarState_ = QByteArray::fromHex(QByteArray::fromStdString(settings.ReadString(kKey, kToolbarLayout)));
        for (std::size_t index = 0; index < kDesktopProfileCount; ++index) {
            const auto profile = static_cast<DesktopProfile>(index);
            profiles_.Of(profile).SetCommaText(settings.ReadString(kDesktopSection, ProfileName(profile)));
            profiles_.SizesOf(profile).SetCommaText(
                settings.ReadString(kDesktopSection, std::string{ProfileName(profile)} + kSizesSuffix));
        }
    }
    std::string delimiter = settings.ReadString(kKey, "DeviceDelimiter", values.deviceDelimiter);
    if (delimiter.size() > 2) delimiter.resize(2);
    values.deviceDelimiter = delimiter;
    values.projectCompilerWarnings =
        settings.ReadBool("ProjectCompiler", "ShowWarnings", values.projectCompilerWarnings);
    values.projectCompilerHints = settings.ReadBool("ProjectCompiler", "ShowHints", values.projectCompilerHints);
    NameSettings().Load(settings);
    values.resetColors = settings.ReadBool("IecEditor", "ResetColors", values.resetColors);
    if (!values.resetColors) {
        LoadSyntaxColors(IecLangType::St, settings);
        LoadSyntaxColors(IecLangType::Fbd, settings);
    }
    values.iecCompilerWarnings = settings.ReadBool("IecCompiler", "ShowWarnings", values.iecCompilerWarnings);
    values.iecCompilerHints = settings.ReadBool("IecCompiler", "ShowHints", values.iecCompilerHints);
    PlaceRecentProjects();
}

void TMainForm::SaveSettings(TCustomIniFile& settings) {
    const WorkbenchSettings& values = Settings();
    for (const auto& save : Plugins().saveSettings) save(settings);
    settings.WriteInteger(kKey, "ExpertMode", navigator_->RootType() == TRootType::rtExpert ? 1 : 0);
    settings.WriteInteger(kKey, "GroupMode", navigator_->GroupMode() == TGroupMode::gmTables ? 1 : 0);
    settings.WriteInteger(kKey, "SortMode", navigator_->Source().SortMode() == TDataTreeSortMode::ByItemId ? 1 : 0);
    settings.WriteBool(kKey, "ShowDescriptions", trees_[0]->ShowDescriptions());

    settings.EraseSection(kRecentComputersSection);
    NetworkClient().SaveServers(kRecentComputersSection, settings);
    settings.EraseSection(kFavoritesSection);
    navigator_->Favorites.SaveToIni(settings, kFavoritesSection);
    settings.EraseSection(kRecentProjectsSection);
    navigator_->RecentProjects.SaveToIni(settings, kRecentProjectsSection);
    settings.EraseSection(kRecentServersSection);
    navigator_->RecentServers.SaveToIni(settings, kRecentServersSection);
    const std::optional<TRecentProject> shown = navigator_->ShownProject();
    settings.WriteString(kRecentProjectsSection, "Project0",
                         shown ? MakeEntry(shown->server, shown->key, shown->name) : std::string{});
    settings.WriteBool(kKey, "OpenLastProject", values.openLastProject);

    settings.WriteInteger(kKey, "StatusBar", frame_->statusBar()->isHidden() ? 0 : 1);
    settings.WriteString(kKey, kToolbarLayout, frame_->saveState().toHex().toStdString());
    RememberDockSizes();
    for (std::size_t index = 0; index < kDesktopProfileCount; ++index) {
        const auto profile = static_cast<DesktopProfile>(index);
        settings.WriteString(kDesktopSection, ProfileName(profile), profiles_.Of(profile).CommaText());
        settings.WriteString(kDesktopSection, std::string{ProfileName(profile)} + kSizesSuffix,
                             profiles_.SizesOf(profile).CommaText());
    }
    settings.WriteInteger(kKey, "MaxRecentProjects", values.maxRecentProjects);
    settings.WriteInteger(kKey, "MaxRecentMenuItems", values.maxRecentMenuItems);
    settings.WriteBool(kKey, "ResetToolbars", values.resetToolbars);
    settings.WriteBool("IecEditor", "ResetColors", values.resetColors);
    settings.WriteString(kKey, "DeviceDelimiter", values.deviceDelimiter);
    settings.WriteBool(kKey, "GrayReadOnlyCells", values.grayReadOnlyCells);
    settings.WriteBool("ProjectCompiler", "ShowWarnings", values.projectCompilerWarnings);
    settings.WriteBool("ProjectCompiler", "ShowHints", values.projectCompilerHints);
    NameSettings().Save(settings);
    SaveSyntaxColors(IecLangType::St, settings);
    SaveSyntaxColors(IecLangType::Fbd, settings);
    settings.WriteBool("IecCompiler", "ShowWarnings", values.iecCompilerWarnings);
    settings.WriteBool("IecCompiler", "ShowHints", values.iecCompilerHints);
}

// In the single-project mode the recent projects stand before the exit item; not at all with several projects.
void TMainForm::PlaceRecentProjects() {
    TRecentProjects& recent = navigator_->RecentProjects;
    recent.AutoSave = false;
    recent.OnSelectFile = [this](const std::string& entry) {
        const TRecentProject project = ParseRecentProject(entry);
        OpenProject(project.server, project.key, project.name);
    };
    QMenu* const file = fileMenu_;
    if (navigator_->RootType() == TRootType::rtSimple && file != nullptr) {
        recent.SetMenuPosition(TRecentMenuPosition::mpAbove);
        recent.SetMenuItem(file, recentAnchor_);
    } else {
        recent.SetMenuItem(nullptr, nullptr);
    }
}

}  // namespace velmora
