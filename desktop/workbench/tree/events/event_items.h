// Event lists, events and their conditions. The project's, a folder's and a node's lists show events by a filter on
// CFG_EVENTS, with one typed list per kind of event below the resources and below each node; an event holds its
// conditions, whose evaluation order it can compute. In a node's list an item stands for the event's link to that
// node: deleting it there unlinks the event.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/tree/editing/row_fields.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TEventItem;
class TConditionItem;

// The fields of an event row that the tree reads, found once for a pass over the rows of one data set.
struct EventFields : RowFields {
    enum Field : std::size_t {
        kEventId,
        kEventNo,
        kEventName,
        kDescription,
        kEventType,
        kSourcePointId,
        kStatePointId,
        kAggrId,
        kNodeId
    };

    explicit EventFields(const TDataSet& rows)
        : RowFields{rows,
                    {"EVENT_ID", "EVENT_NO", "EVENT_NAME", "DESCRIPTION", "EVENT_TYPE", "SOURCE_POINT_ID",
                     "STATE_POINT_ID", "AGGR_ID", "NODE_ID"}} {}
};

// The same of a condition row.
struct ConditionFields : RowFields {
    enum Field : std::size_t {
        kConditionId,
        kConditionNo,
        kConditionName,
        kConditionType,
        kLimitValue,
        kSeverity,
        kSourcePointId,
        kStatePointId
    };

    explicit ConditionFields(const TDataSet& rows)
        : RowFields{rows,
                    {"CONDITION_ID", "CONDITION_NO", "CONDITION_NAME", "CONDITION_TYPE", "LIMIT_VALUE", "SEVERITY",
                     "SOURCE_POINT_ID", "STATE_POINT_ID"}} {}
};

// What decides where a condition stands in its event's evaluation order.
struct ConditionOrderKey {
    std::int32_t type = 0;
    double limit = 0;
    std::int32_t severity = 0;
};
// Negative when `a` is evaluated first.
int CompareConditions(const ConditionOrderKey& a, const ConditionOrderKey& b);
inline constexpr std::int32_t kReturnToNormal = 1;
inline constexpr std::int32_t kLastConditionIndex = 2147483647;

class TEventListItem : public TWorkbenchListItem {
    VELMORA_CLASS(TEventListItem, TWorkbenchListItem)

    TEventListItem();

    std::int32_t EventType() const { return eventType_; }
    void SetEventType(std::int32_t type) { eventType_ = type; }

    std::string GetDisplayName() const override;
    std::string GetCaption() const override;
    std::string GetItemDescription() const override;
    std::string GetEmptyText() const override;
    std::int32_t GetImageIndex() const override;
    bool GetVisible() const override;
    TDataSet* ListDataSet() override;
    void Changed(bool childItems) override;
    bool CanCopy() const override;
    bool CanPaste() const override;
    void CopyToClipboard() override;
    void CopyItems(const TStringList& rows) override;
    void CutItems(const TStringList& rows) override;
    void DeleteItems(const TStringList& rows) override;
    int DuplicateItems(const TStringList& rows) override;
    void PasteFromClipboard() override;
    void DragOver(TComponent& source, bool& accept) override;
    void DragDrop(TComponent& source) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;

    virtual std::string GetFilterText();
    virtual TEventItem* FindEventItem(std::int32_t eventId, std::int32_t eventType);

    TEventItem* NewEvent(std::int32_t eventType, const std::string& name);
    TEventItem* LinkEvent(std::int32_t eventId);
    void LinkEvents(const TStringList& rows);
    FieldLines BuildEventPayload(const TStringList& rows);
    TEventItem* PasteEvents(const FieldLines& lines);
    void DeleteEvents(const TStringList& rows);
    void RemoveFromNode(const TStringList& rows);
    void CopyEvents(const TStringList& rows);

    std::int32_t NodeId();
    bool IsNodeList();
    // The folder's ItemId; false outside a folder.
    bool FolderId(std::int32_t& aggrId);

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

private:
    TEventItem* AddOrUpdateEvent(const TDataSet& rows);
    TWorkbenchTreeModule::SubmenuFillers Fillers();

    std::int32_t eventType_ = 0;
};

class TEventsItem : public TEventListItem {
    VELMORA_CLASS(TEventsItem, TEventListItem)

    TEventsItem();

    int GetItemsCount() const override;
    int CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const override;
    void DragOver(TComponent& source, bool& accept) override;
    TEventItem* FindEventItem(std::int32_t eventId, std::int32_t eventType) override;

protected:
    void LoadRecords(TVelServerModule& module) override;
};

class TEventItem : public TWorkbenchListItem {
    VELMORA_CLASS(TEventItem, TWorkbenchListItem)

    TEventItem();

    std::int32_t EventType() const { return eventType_; }
    std::int32_t SourcePoint() const { return sourcePoint_; }
    std::int32_t StatePoint() const { return statePoint_; }
    bool IsNodeLink() const { return nodeLink_; }
    void SetNodeLink(bool link) { nodeLink_ = link; }

    std::string GetCaption() const override;
    std::int32_t GetOverlayIndex() const override;
    TDataTreeCapabilities GetCapabilities() const override;
    bool CanGotoLink() const override;
    bool CanShowLink() const override;
    bool IsShownInTree() const override;
    std::string GetEmptyText() const override;
    TDataSet* ListDataSet() override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void Duplicate() override;
    void DeleteItem() override;
    void DeleteItems(const TStringList& rows) override;
    void RenameItem(std::string_view newName) override;
    void DragOver(TComponent& source, bool& accept) override;
    void DragDrop(TComponent& source) override;
    bool GotoLink(IDataTreeView* view) override;
    bool ShowLink(IDataTreeView* view) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;

    void AssignRecord(const TDataSet& rows) { AssignRecord(EventFields{rows}); }
    void AssignRecord(const EventFields& row);
    void SetEventType(std::int32_t type);
    void SetSourcePoint(std::int32_t pointId, bool ask);
    void SetStatePoint(std::int32_t pointId, bool ask);
    void NewSourcePoint(std::int32_t ioType, std::int32_t daType, const std::string& name);
    void NewStatePoint(std::int32_t ioType, std::int32_t daType, const std::string& name);
    void SetFolder(std::int32_t aggrId);
    TConditionItem* NewCondition(std::int32_t conditionType);
    void ReorderConditions();
    void DeleteConditions(const TStringList& rows);
    // Disables the entries of conditions that may stand once and are there already.
    void RebuildConditionMenu(TMenuItem& submenu);
    TStringList OwnBookmark();

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

private:
    TEventListItem* List();
    TWorkbenchTreeModule::SubmenuFillers Fillers();
    void SetPoint(bool state, std::int32_t pointId, bool ask);
    void NewPoint(bool state, std::int32_t ioType, std::int32_t daType, const std::string& name);

    std::int32_t eventType_ = 0;
    std::int32_t sourcePoint_ = 0;
    std::int32_t statePoint_ = 0;
    bool nodeLink_ = false;
};

class TConditionItem : public TWorkbenchListItem {
    VELMORA_CLASS(TConditionItem, TWorkbenchListItem)

    TConditionItem();

    std::int32_t ConditionType() const { return conditionType_; }
    double LimitValue() const { return limit_; }
    std::int32_t Severity() const { return severity_; }
    std::int32_t SourcePoint() const { return sourcePoint_; }
    std::int32_t StatePoint() const { return statePoint_; }
    ConditionOrderKey OrderKey() const { return {conditionType_, limit_, severity_}; }

    std::int32_t GetImageIndex() const override;
    void DeleteItem() override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;

    void AssignRecord(const TDataSet& rows) { AssignRecord(ConditionFields{rows}); }
    void AssignRecord(const ConditionFields& row);
    void DeleteCondition();
    void SetSourcePoint(std::int32_t pointId, bool ask);
    void SetStatePoint(std::int32_t pointId, bool ask);
    void NewSourcePoint(std::int32_t ioType, std::int32_t daType, const std::string& name);
    void NewStatePoint(std::int32_t ioType, std::int32_t daType, const std::string& name);

protected:
    void HandleChange(const ChangeNotice& notice) override;

private:
    void SetPoint(bool state, std::int32_t pointId, bool ask);
    void NewPoint(bool state, std::int32_t ioType, std::int32_t daType, const std::string& name);

    std::int32_t conditionType_ = 0;
    double limit_ = 0;
    std::int32_t severity_ = 0;
    std::int32_t sourcePoint_ = 0;
    std::int32_t statePoint_ = 0;
};

void RegisterEventBranch();

}  // namespace velmora
