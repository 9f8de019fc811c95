// The project's mimic diagrams (schemes) and their templates in the tree: one list class for the places a list
// stands (every scheme of the project, the templates among the libraries, the schemes of a folder, the schemes a node
// shows) and the scheme item. The scheme designer opens an item through the hook it installs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "platform/base/string_list.h"

namespace velmora {

class IEditorWindow;
class TSchemeEditorModel;
class TSchemeEditors;
class TSchemeItem;
class TVelServerModule;

// The scheme designer open on a scheme item, as the tree sees it: the window that hosts it and the designer in it.
// The designer's window library makes it; it notices by itself when the user closes the window.
class ISchemeDesigner {
public:
    virtual ~ISchemeDesigner() = default;
    // The window and its designer are still there.
    virtual bool Alive() = 0;
    // The designer without its widgets: its scheme, saving and the close query.
    virtual TSchemeEditorModel& Model() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Tells the palette, the inspectors and the variable list that this designer is the active one.
    virtual void Activate() = 0;
    // Brings the window forward and focuses the designer.
    virtual void Show() = 0;
    // Frees the window, and the designer with it, without asking.
    virtual void CloseWindow() = 0;
};

// What the scheme designer gives the schemes of the tree once it registers.
struct SchemeTreeServices {
    // Installs a scheme designer (a template designer for a template) in the window; null when the window hosts
    // some other form.
    std::function<std::unique_ptr<ISchemeDesigner>(TSchemeItem& scheme, IEditorWindow& window)> attachDesigner;
};
SchemeTreeServices& SchemeServices();

// 57 for a scheme, 58 for a template, 15 for anything else.
std::int32_t SchemeImageIndex(std::int32_t schemeType);

// The scheme type that lists and items share: 0 schemes, 1 templates.
class TCustomSchemeItem {
public:
    virtual ~TCustomSchemeItem() = default;
    virtual void SetSchemeType(std::int32_t type) { schemeType_ = type; }
    std::int32_t SchemeType() const { return schemeType_; }
    bool IsTemplate() const { return schemeType_ == 1; }

private:
    std::int32_t schemeType_ = 0;
};

class TSchemeListItem : public TWorkbenchListItem, public TCustomSchemeItem {
    VELMORA_CLASS(TSchemeListItem, TWorkbenchListItem)

    TSchemeListItem();

    // A refresh of the whole branch also brings the open designers up to date.
    void LoadItems(bool mode, bool reload, bool recursive) override;
    void SetSchemeType(std::int32_t type) override;
    bool CanCopy() const override { return ItemsLoaded() && GetItemCount() > 0; }
    bool CanExport() const override { return CanCopy(); }
    bool CanPaste() const override;
    bool CanDragItems() const override { return !IsTemplate() && TWorkbenchListItem::CanDragItems(); }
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
    bool FolderId(std::int32_t& aggrId);
    std::string GetFilterText();

    TSchemeItem* FindScheme(std::int32_t schemeId);
    TSchemeItem* NewScheme(std::int32_t templateId, const std::string& name = {});
    TSchemeItem* NewTemplate(const std::string& name = {});
    TSchemeItem* AddScheme(std::int32_t schemeId);
    void AddSchemes(const TStringList& rows);
    void NodeRowsToSchemeRows(TStringList& rows);
    void DeleteSchemes(const TStringList& rows);
    void RemoveFromNode(const TStringList& rows);
    void AddSchemeTask();

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

private:
    TSchemeItem* FindOrAddScheme(const TDataSet& rows);
    TWorkbenchTreeModule::SubmenuFillers Fillers();
};

// The project's point, scheme and media names for the designer, from the server module's caches.
class TSchemeServerNames : public ISchemeServerModule {
public:
    explicit TSchemeServerNames(TVelServerModule& module) : module_{module} {}
    TVelServerModule& Module() const { return module_; }
    bool GetPointDataType(std::int32_t pointId, std::int32_t& dataType) override;
    bool GetPointTypeAndName(std::int32_t pointId, std::int32_t& pointNo, std::string& name) override;
    bool GetPointName(std::int32_t pointId, std::string& name) override;
    bool GetPointDescription(std::int32_t pointId, std::string& description) override;
    bool FindPointId(std::string_view text, std::int32_t& pointId) override;
    bool GetSchemeName(std::int32_t schemeId, std::string& name) override;
    bool GetMediaName(std::int32_t mediaId, std::string& name) override;
    int GetStatusBitTable(std::span<StatusBitRecord> table) override;
    bool GetSchemeList(std::vector<TSchemeListEntry>& schemes) override;
    bool FindSchemeId(std::string_view text, std::int32_t& schemeId) override;
    bool GetMediaList(std::int32_t mediaKind, std::vector<TSchemeListEntry>& media) override;
    bool FindMediaId(std::int32_t mediaKind, std::string_view text, std::int32_t& mediaId) override;
    bool GetArchiveList(std::vector<TSchemeListEntry>& archives) override;
    bool GetArchiveName(std::int32_t archiveId, std::string& name) override;
    bool FindArchiveId(std::string_view text, std::int32_t& archiveId) override;
    bool GetNodeName(std::int32_t nodeId, std::string& name) override;
    bool GetPointInfo(std::int32_t pointId, TSchemePointInfo& info) override;
    bool GetValueFormats(std::int32_t dataType, std::vector<std::string>& formats) override;

private:
    TVelServerModule& module_;
};

class TSchemeItem : public TWorkbenchTreeItem, public TCustomSchemeItem {
    VELMORA_CLASS(TSchemeItem, TWorkbenchTreeItem)

    TSchemeItem();
    ~TSchemeItem() override;

    bool CanDrag() const override { return !IsTemplate() && TWorkbenchTreeItem::CanDrag(); }
    bool CanGotoLink() const override;
    bool CanSave() const override;
    bool CanShowLink() const override;
    TDataSet* GetDataSet() override;
    std::int32_t GetImageIndex() const override { return SchemeImageIndex(SchemeType()); }
    std::int32_t GetOverlayIndex() const override;
    std::string GetEmptyText() const override;
    TDataTreeCapabilities GetCapabilities() const override;
    void ClickItem() override { OpenDesigner(); }
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void DeleteItem() override;
    void Duplicate() override { DuplicateScheme(); }
    void RenameItem(std::string_view newName) override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    bool GotoLink(IDataTreeView* view) override;
    bool ShowLink(IDataTreeView* view) override;
    // Saves the open designer's scheme when it is modified.
    void SaveChanges(bool recursive) override;
    // The open designer's close query.
    bool PrepareRefresh(bool recursive) override;

    void Assign(const TDataSet& rows);
    std::int32_t TemplateId() const { return templateId_; }
    void SetTemplateId(std::int32_t id) { templateId_ = id; }
    bool IsNodeLink() const { return nodeLink_; }
    void SetNodeLink(bool nodeLink) { nodeLink_ = nodeLink; }
    bool IsDisabled() const { return (flags_ & 1) != 0; }

    void OpenDesigner();
    // The open designer, or null; a designer whose window went is forgotten.
    ISchemeDesigner* GetDesigner();
    TDesignScheme* GetDesignerScheme();
    // The design scheme as stored: a scheme on a template is the template's whole content with the stored
    // differences read over it. An open template is taken from the project's registry of open schemes.
    Owned<TDesignScheme> LoadScheme();
    // The template of the item's scheme as the registry holds it; null when none is loaded.
    TDesignScheme* FindOpenTemplate();
    // Reads the template as stored and registers it; the registry owns it.
    TDesignScheme& LoadTemplate();
    // Loads the stored template anew when the registry's copy is older (or `force`); true when it did.
    bool ReloadTemplateIfChanged(bool force);
    // Rebuilds the open designer's scheme when the record or its template moved on, it is modified, or `force`.
    void RefreshDesigner(bool force);
    // Whether a reference of the scheme names a point that no longer exists; shown with `warn`.
    bool CheckPointLinks(TDesignScheme& scheme, bool warn);
    void UpdatePointLinks();
    void DeleteScheme();
    TSchemeItem* DuplicateScheme();
    void BindToNode(std::int32_t nodeId);
    void RemoveFromNode();
    void SetAggr(std::int32_t aggrId);
    void SetEnabled(bool disabled);

    // Appends an entry for each of the project's templates that makes a new scheme on it beside this one.
    bool BuildTemplateMenu(TMenuItem& head);
    // What the designer asks of the item of its scheme.
    ISchemeTreeItem& DesignerLink() { return link_; }
    // Writes the scheme's differences from its template and its whole text to the record; aborts after a report.
    void SaveScheme(TDesignScheme& scheme);

private:
    class TDesignerLink : public ISchemeTreeItem {
    public:
        explicit TDesignerLink(TSchemeItem& item) : item_{item} {}
        std::string ProjectGuid() override { return item_.GetProjectGUID(); }
        std::string ServerName() override { return item_.GetServerName(); }
        std::string ProjectName() override;
        bool ReadOnly() override { return item_.GetReadOnly(); }
        TDataTreeItem* TreeItem() override { return &item_; }
        ISchemeServerModule* ServerModule() override;
        void SaveScheme(TDesignScheme& scheme) override { item_.SaveScheme(scheme); }
        Owned<TDesignScheme> LoadStoredTemplate(std::int32_t templateId) override;
        Owned<TDesignScheme> LoadStoredScheme(std::int32_t schemeId) override;

    private:
        TSchemeItem& item_;
        std::unique_ptr<TSchemeServerNames> names_;
    };

    TSchemeListItem* List() const { return dynamic_cast<TSchemeListItem*>(ParentItem()); }
    std::string_view Text(std::string_view scheme, std::string_view templateText) const {
        return IsTemplate() ? templateText : scheme;
    }

    TSchemeEditors& Registry();
    // Reads a stored scheme record into a new design scheme, over the template's whole text when there is one.
    Owned<TDesignScheme> ReadScheme(std::int32_t schemeId, TDesignScheme* templateScheme);
    Owned<TDesignScheme> ReadScheme(std::int32_t schemeId, TDesignScheme* templateScheme, bool isTemplate);
    // The template as the registry holds it, read and registered when it is not there yet.
    TDesignScheme& OpenTemplate(std::int32_t templateId);
    // Another scheme of the project as stored, over its template; null when the project has no scheme of that id.
    Owned<TDesignScheme> ReadOtherScheme(std::int32_t schemeId);
    void PrepareScheme(TDesignScheme& scheme);
    void AfterSave(TDesignScheme& scheme);
    void CloseDesigner();

    std::unique_ptr<ISchemeDesigner> designer_;
    TDesignerLink link_{*this};
    std::string registryKey_;  // the project of the registry this item's schemes went to
    std::int32_t templateId_ = 0;
    bool nodeLink_ = false;
    std::uint8_t flags_ = 0;
};

// Makes the schemes based on the deleted templates self-contained in the module's cache, as the server does, without
// logging the change: their complete source becomes their source and their template goes.
void DetachSchemesFromTemplates(TVelServerModule& module, const std::vector<std::int32_t>& templateIds);

void RegisterSchemeBranch();

}  // namespace velmora
