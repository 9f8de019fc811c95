// The project's control programs in the tree: one list class for the three places a list stands (every program of
// the project, the programs of a folder, the programs a node runs), and the program item, which compiles its program
// into the image a node's virtual machine runs and stores source and image in the program's record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/compiler/compile.h"
#include "desktop/workbench/iec_editor/window/program_item.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"
#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "platform/base/string_list.h"

namespace velmora {

class IEditorWindow;
class TObject;
class TProgram;
class TProgramItem;

// The program editor open on a program item, as the tree sees it: the window that hosts the editor, and the editor.
// The editor's window library makes it; it notices by itself when the user closes the window.
class IProgramEditor {
public:
    virtual ~IProgramEditor() = default;
    // The window and its editor are still there.
    virtual bool Alive() = 0;
    // The editor as the sender or object of unit notices.
    virtual TObject* Object() = 0;
    virtual TProgram* Program() = 0;
    // The editor takes the program and frees the one it had.
    virtual void SetProgram(std::unique_ptr<TProgram> program) = 0;
    virtual void FlushViews() = 0;
    virtual void ClearModified() = 0;
    virtual bool IsDebugging() = 0;
    // True when the user agrees to end debugging, or nothing is being debugged.
    virtual bool QueryStopDebug() = 0;
    // Asks to save a modified program; false keeps the window.
    virtual bool CloseQuery() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Brings the window forward and focuses the editor's active view.
    virtual void Show() = 0;
    // Makes the editor's notice link the one that hears unit notices.
    virtual void ActivateLink() = 0;
    // Frees the window, and the editor with it, without asking.
    virtual void CloseWindow() = 0;
};

// What the windows give the programs of the tree: the compile-all dialog and the output of compiler messages with
// sources that lead to their places. Without them every program is compiled and the messages are written as lines.
struct ProgramTreeServices {
    std::function<bool(TDataTreeItem& list, std::vector<IIecProgramItem*>& chosen, bool& stopOnError)> chooseCompileAll;
    // Writes every message of the compiler's list after the prefix; gives the counts of errors, warnings, hints.
    std::function<void(std::string_view prefix, int& errors, int& warnings, int& hints)> writeCompilerMessages;
    // Installs the program editor for the item in the window, or takes the one the window hosts; null when the
    // window hosts some other form. With `create` false only an editor that the window already hosts is taken.
    std::function<std::unique_ptr<IProgramEditor>(TProgramItem& program, IEditorWindow& window, bool create)>
        attachEditor;
    // The project's point chooser for the program's project, started at `pointId`; true with the chosen point there.
    std::function<bool(TProgramItem& program, std::int32_t& pointId)> browsePoint;
};
ProgramTreeServices& ProgramServices();

// 55 for Structured Text and function block diagrams, 15 for anything else.
std::int32_t ProgramImageIndex(std::int32_t language);

class TProgramListItem : public TWorkbenchListItem, public IIecCompileAllTarget {
    VELMORA_CLASS(TProgramListItem, TWorkbenchListItem)

    TProgramListItem();

    // A refresh of the whole branch also brings the open editors up to date.
    void LoadItems(bool mode, bool reload, bool recursive) override;
    bool CanCopy() const override { return ItemsLoaded() && GetItemCount() > 0; }
    bool CanExport() const override { return CanCopy(); }
    bool CanPaste() const override;
    TDataSet* ListDataSet() override;
    std::string GetDisplayName() const override;
    std::string GetCaption() const override;
    std::int32_t GetImageIndex() const override;
    std::string GetItemDescription() const override;
    std::string GetEmptyText() const override;
    bool GetVisible() const override;
    void Changed(bool childItems) override;
    void CopyToClipboard() override;
    void CopyItems(const TStringList& rows) override;
    void CutItems(const TStringList& rows) override;
    void DeleteItems(const TStringList& rows) override;
    void DragOver(TComponent& source, bool& accept) override;
    void DragDrop(TComponent& source) override;
    int DuplicateItems(const TStringList& rows) override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    void PasteFromClipboard() override;

    // The payload of the rows (bindings in a node list) and its paste into this list, from this project or another.
    FieldLines WritePayload(const TStringList& rows);
    void PastePayload(const FieldLines& lines);

    bool IsNodeList();
    std::int32_t NodeId();
    // The folder's id and true inside a folder.
    bool FolderId(std::int32_t& aggrId);
    std::string GetFilterText();

    TProgramItem* FindProgram(std::int32_t programId);
    // A program of the language (3 ST, 5 FBD) bound to this list; an empty name or text takes the defaults.
    TProgramItem* NewProgram(std::int32_t language, const std::string& name = {}, const std::string& source = {});
    // Binds an existing program to the list's folder or node.
    TProgramItem* AddProgram(std::int32_t programId);
    void AddPrograms(const TStringList& rows);
    // In a node list, the rows of the bindings as rows of their programs.
    void NodeRowsToProgramRows(TStringList& rows);
    void DeletePrograms(const TStringList& rows);
    void RemoveFromNode(const TStringList& rows);
    // Adds the program calculation task to the list's node; a failure is reported and the caller goes on.
    void AddProgramTask();

    bool CanCompileAll() override { return !Error(); }
    void CompileAll(bool& stopOnError) override;

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

private:
    TProgramItem* FindOrAddProgram(const TDataSet& rows);
};

// Re-maps the point ids of every unit of the program through `map` (old id to new id); a reference whose point the
// map lacks or maps to 0 becomes minus its old id. References of 0 or less stay. Gives the number changed.
int RemapProgram(TProgram& program, const std::function<std::int32_t(std::int32_t oldId)>& map);
// The same over a stored program text, which is rewritten only when something changed; 0 when it cannot be read.
int RemapProgramPoints(std::string& text, const std::function<std::int32_t(std::int32_t oldId)>& map);

class TProgramItem : public TWorkbenchTreeItem,
                     public IIecCompileAllTarget,
                     public IIecCompileTarget,
                     public IIecProgramUnitTarget,
                     public IIecProgramItem {
    VELMORA_CLASS(TProgramItem, TWorkbenchTreeItem)

    TProgramItem();
    ~TProgramItem() override;

    bool CanGotoLink() const override;
    bool CanSave() const override;
    bool CanShowLink() const override;
    TDataSet* GetDataSet() override;
    std::string GetEmptyText() const override { return RowsEmptyText(TWorkbenchTreeItem::GetEmptyText()); }
    std::int32_t GetImageIndex() const override { return ProgramImageIndex(language_); }
    std::int32_t GetOverlayIndex() const override;
    TDataTreeCapabilities GetCapabilities() const override;
    void ClickItem() override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void DeleteItem() override;
    void Duplicate() override;
    void RenameItem(std::string_view newName) override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    bool GotoLink(IDataTreeView* view) override;
    bool ShowLink(IDataTreeView* view) override;
    // Saves the open editor's program when it is modified.
    void SaveChanges(bool recursive) override;
    // The open editor's close query.
    bool PrepareRefresh(bool recursive) override;

    void Assign(const TDataSet& rows);
    std::int32_t Language() const { return language_; }
    bool IsNodeLink() const { return nodeLink_; }
    void SetNodeLink(bool nodeLink) { nodeLink_ = nodeLink; }
    bool IsDisabled() const { return (flags_ & 1) != 0; }

    // Opens the program in the editor, or shows the editor it has.
    void OpenEditor();
    // The open editor, or null; an editor whose window went is forgotten.
    IProgramEditor* GetEditor();
    TProgram* GetEditedProgram();
    bool IsDebugging();
    // Reloads the open editor's program when the record moved on, it is modified, or `force` is set.
    void RefreshEditor(bool force);
    // References of the open editor's program to points that no longer exist become their negative ids.
    void UpdatePointLinks();
    // A new program read from the record.
    std::unique_ptr<TProgram> LoadProgram();
    // Compiles and stores; true on success. `index` 1 and more prefixes the lines; `batch` leaves the pane and the
    // closing box alone.
    bool CompileProgram(int index, bool batch);
    // Stores the source of the program and its image with the header's number and id patched, in one transaction.
    void SaveImage(TProgram& program, Bytes& image);
    bool NeedsCompile();
    void DeleteProgram();
    TProgramItem* DuplicateProgram();
    // Binds the program to the node (nodeId not 0), or takes it off this item's node (0).
    void BindToNode(std::int32_t nodeId);
    void RemoveFromNode();
    void SetAggr(std::int32_t aggrId);
    void SetEnabled(bool disabled);
    // References to points that no longer exist become their negative ids; gives how many.
    int CheckPointLinks(TProgram& program, bool warn);

    // IIecCompileAllTarget: those of the list.
    bool CanCompileAll() override;
    void CompileAll(bool& stopOnError) override;
    // IIecCompileTarget.
    bool CanCheckSyntax() override { return false; }
    bool HasUnit() override { return false; }
    bool CanCompile() override { return true; }
    bool CheckSyntax() override { return false; }
    bool Compile(int index, bool silent) override { return CompileProgram(index, silent); }
    bool GetLineDebug() override { return IsDebugging(); }
    void SetLineDebug(bool /*value*/) override {}
    void SetDebuggerAttached(bool /*value*/) override {}
    // IIecProgramUnitTarget: only showing the source applies.
    void AddBlock(IecLangType /*language*/) override {}
    void AddFunction(IecLangType /*language*/) override {}
    void ShowInfo() override {}
    void ShowSource() override;
    void ShowVars() override {}
    bool CanAddBlock() override { return false; }
    bool CanAddFunction() override { return false; }
    bool CanShowInfo() override { return false; }
    bool CanShowSource() override;
    bool CanShowVars() override { return false; }
    // IIecProgramItem.
    TDataTreeItem* TreeItem() override { return this; }
    std::string GetProgramName() override { return ItemName(); }
    std::string GetProjectGUID() override { return TWorkbenchTreeItem::GetProjectGUID(); }
    std::string GetServerName() override { return TWorkbenchTreeItem::GetServerName(); }
    bool IsReadOnly() override { return GetReadOnly(); }
    bool SaveProgram() override;
    bool NeedsCompiling() override { return NeedsCompile(); }
    TCompileEvents CompilerEvents() override;
    std::optional<TPointInfo> FindPoint(std::int32_t pointId) override;
    std::optional<std::int32_t> FindPointId(std::string_view text) override;
    std::optional<std::int32_t> GetPointIoType(std::int32_t pointId) override;
    bool BrowsePoint(std::int32_t& pointId) override;
    TVelServerCallback* ServerCallback() override;
    // The project's point limit and the rows of its points data set.
    bool ReadDebugPoints(std::int32_t& maxRows, std::vector<TDebugPointRow>& rows) override;
    std::string GetTimeZoneRule() override;
    std::int32_t GetProgramNo() override { return ItemNo(); }

    using TWorkbenchTreeItem::GetProjectGUID;
    using TWorkbenchTreeItem::GetServerName;

private:
    TProgramListItem* List() const { return dynamic_cast<TProgramListItem*>(ParentItem()); }
    bool CheckPointFieldType(IecTypeNo typeNo, std::int32_t pointId, std::int32_t fieldId);
    void SetFlags(std::uint8_t flags);
    void SaveEditedProgram();
    // The editor's program is unchanged, and the nodes hear that the program changed.
    void AfterSave();
    void FlushEditor();
    void CloseEditor();

    std::unique_ptr<IProgramEditor> editor_;
    std::int32_t language_ = 0;
    bool nodeLink_ = false;
    std::uint8_t flags_ = 0;
};

void RegisterProgramBranch();
// The pictures of the program, scheme and object lists.
void RegisterObjectImages();

}  // namespace velmora
