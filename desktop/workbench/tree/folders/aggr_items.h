// The user's own folders of a project ("Ресурсы проекта"): the root lists the top folders, each folder its subfolders
// and then one list per kind of object that it holds (points, programs, schemes, events). Folders nest through
// PARENT_ID of CFG_AGGRS; the objects name their folder in AGGR_ID.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TPointItem;
class TEventItem;
class TAggrItem;

class TCustomAggrItem : public TWorkbenchListItem {
    VELMORA_CLASS(TCustomAggrItem, TWorkbenchListItem)

    TCustomAggrItem();

    bool CanPaste() const override;
    TDataSet* ListDataSet() override;
    std::string GetEmptyText() const override;
    int GetItemsCount() const override;
    int CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const override;
    void CopyItems(const TStringList& rows) override;
    void CutItems(const TStringList& rows) override;
    void DeleteItems(const TStringList& rows) override;
    void DragDrop(TComponent& source) override;
    void DragOver(TComponent& source, bool& accept) override;
    int DuplicateItems(const TStringList& rows) override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    void PasteFromClipboard() override;
    TWorkbenchTreeItem* GetAggrItem() override { return this; }

    // The folders of the rows with their subfolders and everything in them, and the references that their objects
    // make; and the paste of such a payload under this item, from this project or another, in one transaction.
    FieldLines BuildPayload(const TStringList& rows);
    void PastePayload(const FieldLines& lines);
    // Deletes the folders of the rows without asking.
    void DeleteFolders(const TStringList& rows);

    // The filter of CFG_AGGRS that selects this item's child folders.
    virtual std::string GetFilterText() const = 0;

    TAggrItem* NewFolder(const std::string& name);
    TPointItem* NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name);
    TEventItem* NewEvent(std::int32_t eventType, const std::string& name);
    TWorkbenchTreeItem* NewProgram(std::int32_t mainLang, const std::string& name);
    TWorkbenchTreeItem* NewScheme(std::int32_t templateId, const std::string& name);
    TWorkbenchTreeItem* AddPoint(std::int32_t pointId);
    TWorkbenchTreeItem* AddProgram(std::int32_t programId);
    TWorkbenchTreeItem* AddScheme(std::int32_t schemeId);
    TWorkbenchTreeItem* AddEvent(std::int32_t eventId);

    // A loaded child folder; nothing is loaded for it.
    TAggrItem* FindChildFolder(std::int32_t aggrId) const;
    // The object list of that item type among the children, loading them first.
    TWorkbenchTreeItem* ObjectList(std::int32_t itemType);
    // Takes the rows of a grid that shows `shown` into this folder: folders move under it, points, events, programs
    // and schemes join it. False when the grid shows nothing a folder takes.
    bool TakeRows(TWorkbenchTreeItem& shown, const TStringList& rows);

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

    // Moves every folder of the rows under this item with one apply.
    void MoveFolders(const TStringList& rows);

private:
    TAggrItem* AddOrUpdateChild(const TDataSet& row);
    TWorkbenchTreeModule::SubmenuFillers Fillers();
    bool AcceptsFolder(TDataTreeItem& folder) const;
    bool AcceptsRows(TCustomAggrItem& from, const TStringList& rows);
    TWorkbenchTreeItem* ObjectInList(std::int32_t listType, std::int32_t id);
};

// "Ресурсы проекта": the project's top folders.
class TAggrListItem : public TCustomAggrItem {
    VELMORA_CLASS(TAggrListItem, TCustomAggrItem)

    TAggrListItem();

    std::string GetEmptyText() const override;
    bool GetVisible() const override;
    std::string GetFilterText() const override;
};

class TAggrItem : public TCustomAggrItem {
    VELMORA_CLASS(TAggrItem, TCustomAggrItem)

    TAggrItem();

    void CopyToClipboard() override;
    void CutToClipboard() override;
    void DeleteItem() override;
    void Duplicate() override { DuplicateFolder(); }
    void RenameItem(std::string_view newName) override;
    std::string GetFilterText() const override;

    // Deletes the folder without asking.
    void DeleteFolder();
    // Copies the folder, its subfolders and their objects on the server, conditions of events too; the copy's item.
    TAggrItem* DuplicateFolder();

    // Puts the folder under another folder (0: the top).
    void MoveTo(std::int32_t parentId);
    void AssignRecord(const TDataSet& row);
};

// The folder classes and the folder command.
void RegisterAggrBranch();
void RegisterAggrActions();

}  // namespace velmora
