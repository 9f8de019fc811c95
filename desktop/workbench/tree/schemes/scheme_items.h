// The project's mimic diagrams (schemes) and their templates in the tree: one list class for the places a list
// stands (every scheme of the project, the templates among the libraries, the schemes of a folder, the schemes a node
// shows) and the scheme item. The scheme designer opens an item through the hook it installs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "platform/base/string_list.h"

namespace velmora {

class TSchemeItem;

// What the scheme designer gives the schemes of the tree once it registers: opening a scheme or template item.
struct SchemeTreeServices {
    std::function<void(TSchemeItem& scheme)> openDesigner;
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

    void SetSchemeType(std::int32_t type) override;
    bool CanCopy() const override { return ItemsLoaded() && GetItemCount() > 0; }
    bool CanExport() const override { return CanCopy(); }
    bool CanPaste() const override;
    bool CanDragItems() const override { return !IsTemplate() && TWorkbenchListItem::CanDragItems(); }
    TDataSet* GetDataSet() override;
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

class TSchemeItem : public TWorkbenchTreeItem, public TCustomSchemeItem {
    VELMORA_CLASS(TSchemeItem, TWorkbenchTreeItem)

    TSchemeItem();

    bool CanDrag() const override { return !IsTemplate() && TWorkbenchTreeItem::CanDrag(); }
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

    void Assign(const TDataSet& rows);
    std::int32_t TemplateId() const { return templateId_; }
    void SetTemplateId(std::int32_t id) { templateId_ = id; }
    bool IsNodeLink() const { return nodeLink_; }
    void SetNodeLink(bool nodeLink) { nodeLink_ = nodeLink; }
    bool IsDisabled() const { return (flags_ & 1) != 0; }

    void OpenDesigner();
    void DeleteScheme();
    TSchemeItem* DuplicateScheme();
    void BindToNode(std::int32_t nodeId);
    void RemoveFromNode();
    void SetAggr(std::int32_t aggrId);
    void SetEnabled(bool disabled);

private:
    TSchemeListItem* List() const { return dynamic_cast<TSchemeListItem*>(ParentItem()); }
    std::string_view Text(std::string_view scheme, std::string_view templateText) const {
        return IsTemplate() ? templateText : scheme;
    }

    std::int32_t templateId_ = 0;
    bool nodeLink_ = false;
    std::uint8_t flags_ = 0;
};

// Makes the schemes based on the deleted templates self-contained in the module's cache, as the server does, without
// logging the change: their complete source becomes their source and their template goes.
void DetachSchemesFromTemplates(TVelServerModule& module, const std::vector<std::int32_t>& templateIds);

void RegisterSchemeBranch();

}  // namespace velmora
