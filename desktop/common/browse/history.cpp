#include "desktop/common/browse/history.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/common/dialogs/browse_dialog.h"
#include "desktop/common/forms/controls/small_controls.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/remote/net/hosts.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {

namespace {

constexpr int kOwnComputerIcon = 1;
constexpr int kOtherComputerIcon = 2;

}  // namespace

std::string MakeEntry(std::string_view server, std::string_view projectGuid, std::string_view projectName) {
    return std::string{server} + ":" + std::string{projectGuid} + "\\" + std::string{projectName};
}

TRecentProject ParseRecentProject(std::string_view entry) {
    TRecentProject project;
    std::string_view rest = entry;
    if (rest.starts_with("\\\\")) {
        // \\computer\rest
        const std::size_t end = rest.find('\\', 2);
        project.server = std::string{rest.substr(2, end == std::string_view::npos ? rest.npos : end - 2)};
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    } else if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos && !rest.starts_with("/")) {
        project.server = std::string{rest.substr(0, colon)};
        rest = rest.substr(colon + 1);
    }
    const std::size_t cut = rest.find('\\');
    project.key = std::string{rest.substr(0, cut)};
    if (cut != std::string_view::npos) project.name = std::string{rest.substr(cut + 1)};
    return project;
}

std::string ProjectOnServer(std::string_view projectName, std::string_view server) {
    return std::string{projectName} + " на "_cp + DisplayHostName(server);
}

void TRecentProjectList::AddProject(const std::string& server, const std::string& projectGuid,
                                    const std::string& projectName) {
    Add(MakeEntry(server, projectGuid, projectName));
}

void TRecentProjectList::RemoveProject(const std::string& server, const std::string& projectGuid) {
    for (int i = GetCount() - 1; i >= 0; --i) {
        const TRecentProject project = ParseRecentProject(GetFile(i));
        if (project.server == server && project.key == projectGuid) Delete(i);
    }
}

int TRecentProjectList::IndexOfProject(const std::string& server, const std::string& projectGuid) const {
    for (int i = 0; i < GetCount(); ++i) {
        const TRecentProject project = ParseRecentProject(GetFile(i));
        if (project.server == server && project.key == projectGuid) return i;
    }
    return -1;
}

std::string TRecentProjectList::GetMenuCaption(int index) const {
    const TRecentProject project = ParseRecentProject(GetFile(index));
    return ProjectOnServer(ShortenPath(project.name, MaxFilePath()), project.server);
}

std::string TRecentProjectList::GetMenuHint(int index) const {
    const TRecentProject project = ParseRecentProject(GetFile(index));
    return Format(MenuItemHint, Format("%s (сервер проектов %s)"_cp, project.name, DisplayHostName(project.server)));
}

TRecentProjects::TRecentProjects() {
    FilesPrefix = "Project";
    AutoSave = false;
    SetMaxFiles(25);
    SetMaxMenuItems(5);
    SetMenuPosition(TRecentMenuPosition::mpAbove);
    SetMenuStyle(TRecentMenuStyle::msFileList);
    SetShowFullPath(false);
}

void TRecentProjects::AddProject(const std::string& server, const std::string& projectGuid,
                                 const std::string& projectName) {
    TRecentProjectList::AddProject(server, projectGuid, projectName);
    const std::string program = RunningProgram().string();
    TTaskbarButton::Instance().AddRecent(
        {.path = program,
         .arguments = "\"" + MakeEntry(server, projectGuid, projectName) + "\"",
         .workingDirectory = RunningProgram().parent_path().string(),
         .title = ProjectOnServer(projectName, server),
         .description = Format("%s (сервер проектов %s)"_cp, projectName, DisplayHostName(server)),
         .iconLocation = program,
         .iconIndex = IsLocalHostName(server) ? kOwnComputerIcon : kOtherComputerIcon});
}

TFavoritesProjects::TFavoritesProjects() {
    SetMaxFiles(99);
    SetMaxMenuItems(30);
    SetMenuPosition(TRecentMenuPosition::mpBelow);
    SetMenuStyle(TRecentMenuStyle::msFavorites);
}

void TFavoritesProjects::Clear() {
    const TModalResult answer =
        ShowMessageBox({.text = "Вы действительно хотите очистить список избранных проектов?"_cp,
                        .icon = TMessageIcon::Warning,
                        .buttons = {TModalResult::mrYes, TModalResult::mrNo}});
    if (answer == TModalResult::mrYes) TRecentProjects::Clear();
}

namespace {

// Removes favourites: a read-only list of servers and projects.
class TOrganizeFavoritesForm : public TCustomBrowseDialog {
public:
    TOrganizeFavoritesForm(TFavoritesProjects& list, QWidget* parent) : TCustomBrowseDialog{parent}, list_{list} {
        setWindowTitle(ToQt("Удаление из избранного"_cp));
        auto* layout = new QVBoxLayout{&Panel()};
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&grid_);
        grid_.setRootIsDecorated(false);
        grid_.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid_.setHeaderLabels({ToQt("Сервер"_cp), ToQt("Проект"_cp)});
        grid_.setContextMenuPolicy(Qt::ActionsContextMenu);
        remove_ = new Action{this, "&Удалить"_cp};
        remove_->SetShortCuts({{.key = TKey::Delete}});
        remove_->OnExecute = [this] {
            const int row = grid_.indexOfTopLevelItem(grid_.currentItem());
            if (row >= 0) list_.Delete(row);
            Fill();
        };
        remove_->OnUpdate = [this](Action& action) { action.setEnabled(grid_.currentItem() != nullptr); };
        removeAll_ = new Action{this, "Удалить в&се"_cp};
        removeAll_->OnExecute = [this] {
            list_.Clear();
            Fill();
        };
        removeAll_->OnUpdate = [this](Action& action) { action.setEnabled(list_.GetCount() > 0); };
        grid_.addAction(remove_);
        grid_.addAction(removeAll_);
        QObject::connect(&OkButton(), &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrOk); });
        Fill();
    }

private:
    void Fill() {
        grid_.clear();
        for (int i = 0; i < list_.GetCount(); ++i) {
            const TRecentProject project = ParseRecentProject(list_.GetFile(i));
            grid_.addTopLevelItem(
                new QTreeWidgetItem{QStringList{ToQt(DisplayHostName(project.server)), ToQt(project.name)}});
        }
        if (grid_.topLevelItemCount() > 0) grid_.setCurrentItem(grid_.topLevelItem(0));
    }

    TFavoritesProjects& list_;
    QTreeWidget grid_;
    Action* remove_ = nullptr;
    Action* removeAll_ = nullptr;
};

}  // namespace

bool TFavoritesProjects::Organize(QWidget* parent) {
    TFavoritesProjects copy;
    std::vector<std::string> files;
    for (int i = 0; i < GetCount(); ++i) files.push_back(GetFile(i));
    copy.Assign(files);
    TOrganizeFavoritesForm form{copy, parent};
    const bool ok = form.ShowModal() == TModalResult::mrOk;
    if (ok) {
        files.clear();
        for (int i = 0; i < copy.GetCount(); ++i) files.push_back(copy.GetFile(i));
        Assign(files);
    }
    return ok;
}

TRecentServers::TRecentServers() {
    FilesPrefix = "Server";
    AutoSave = false;
}

void TRecentServers::AddServer(const std::string& name) {
    if (!IsLocalHostName(name)) Add(name);
}

}  // namespace velmora
