// The "Архивы узла" folder of a node and its archives: databases on a project server into which the node's archive
// loader writes history. The folder creates and attaches archives and chooses the current one; an archive starts the
// archive viewers and the import wizard. Archive items show in list views and grids only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "desktop/workbench/tree/commands/project_actions.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TArchiveItem;

class TArchiveListItem : public TWorkbenchListItem {
    VELMORA_CLASS(TArchiveListItem, TWorkbenchListItem)

    TArchiveListItem();

    TDataSet* ListDataSet() override;
    std::string GetCaption() const override;
    std::string GetEmptyText() const override;
    void DeleteItems(const TStringList& rows) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;

    TArchiveItem* NewArchive();
    // The file as the node's computer sees it.
    TArchiveItem* AttachArchiveFile(const std::string& fileName);
    std::int32_t NodeId();

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

private:
    TArchiveItem* AddOrUpdate(const TDataSet& rows);
    void AddLoaderTask(TVelServerModule& module);
    friend class TArchiveItem;
};

class TArchiveItem : public TWorkbenchTreeItem, public IArchiveCommands {
    VELMORA_CLASS(TArchiveItem, TWorkbenchTreeItem)

    TArchiveItem();

    std::string ArchiveGUID, DriverName, DatabaseName, Params;
    bool Active = false;

    std::int32_t GetOverlayIndex() const override;
    void DeleteItem() override;
    void RenameItem(std::string_view newName) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    ArchiveIdentity GetArchiveIdentity() override;

    void ReadRecord(const TDataSet& rows);
    void SetActive(bool active);
    // Starts a viewer of the installation's bin folder, not waited for; the caption names it when it is missing.
    void OpenViewer(std::string_view program, std::string_view caption);
    void Import();

private:
    TArchiveListItem* List();
};

// The viewer's words: the program, then each "/Key=value" as one argument.
std::vector<std::string> ArchiveViewerWords(const std::filesystem::path& program, const ArchiveIdentity& archive,
                                            const std::string& serverName, const std::string& projectGuid,
                                            const std::string& projectName, std::int32_t nodeId);

void RegisterArchiveBranch();

}  // namespace velmora
