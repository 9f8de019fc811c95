// Point lists and points: the node's "Точки узла" with its lists by I/O type, the project's and a folder's lists, and
// the points that devices show. A point item stands for the point and for the link through which it is shown:
// deleting it undoes that link, and only a plain point of the project or a folder is deleted itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/tree/editing/row_fields.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TClientDataSet2;
class TPointItem;

// How a point item is shown.
enum class PointLinkKind : std::uint8_t {
    Plain = 0,   // in the project's or a folder's list
    Node = 1,    // in a node's list
    Input = 2,   // under its input device
    Output = 3,  // under the device it is written to
};

// The point rows that a notice names, looked up once for all the lists and devices that receive it (the notices of a
// batch change nothing between them): where each row is, and the fields that decide who shows it.
struct NamedPointRow {
    std::int32_t key = 0;
    std::optional<TBookmark> row;  // none for a row that is gone
    std::int32_t nodeId = 0;
    std::int32_t aggrId = 0;
    std::int32_t ioType = 0;
    std::int32_t deviceId = 0;
};
struct NamedPointRows {
    std::vector<NamedPointRow> rows;
    std::unordered_set<std::int32_t> keys;
    std::unordered_set<std::int32_t> devices;  // the DEVICE_IDs of the rows
};
const NamedPointRows& NamedPointRowsOf(const ChangeNotice& notice, TClientDataSet2& points);

// The fields of a point row that the tree reads, found once for a pass over the rows of one data set.
struct PointFields : RowFields {
    enum Field : std::size_t {
        kPointId,
        kPointNo,
        kPointName,
        kDescription,
        kIoType,
        kDaType,
        kDeviceId,
        kNodeId,
        kAggrId
    };

    explicit PointFields(const TDataSet& rows)
        : RowFields{rows,
                    {"POINT_ID", "POINT_NO", "POINT_NAME", "DESCRIPTION", "IO_TYPE", "DA_TYPE", "DEVICE_ID", "NODE_ID",
                     "AGGR_ID"}} {}
};

// The point's picture from its I/O and value types.
std::int32_t GetPointImageIndex(std::int32_t ioType, std::int32_t daType, std::int32_t fallback);

class TPointListItem : public TWorkbenchListItem {
    VELMORA_CLASS(TPointListItem, TWorkbenchListItem)

    TPointListItem();

    std::int32_t IoType() const { return ioType_; }
    void SetIoType(std::int32_t ioType) { ioType_ = ioType; }

    bool CanCopy() const override;
    bool CanPaste() const override;
    std::int32_t GetImageIndex() const override;
    std::string GetDisplayName() const override;
    std::string GetCaption() const override;
    std::string GetItemDescription() const override;
    std::string GetEmptyText() const override;
    bool GetVisible() const override;
    void Changed(bool childItems) override;
    TDataSet* ListDataSet() override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    void CopyToClipboard() override;
    void CopyItems(const TStringList& rows) override;
    void CutItems(const TStringList& rows) override;
    void DeleteItems(const TStringList& rows) override;
    int DuplicateItems(const TStringList& rows) override;
    void PasteFromClipboard() override;
    void DragOver(TComponent& source, bool& accept) override;
    void DragDrop(TComponent& source) override;

    virtual std::string GetChildFilter();
    // The child of the point, loading the list first; a list with sub-lists looks in the one of the I/O type.
    virtual TPointItem* FindPointChild(std::int32_t pointId, std::int32_t ioType);

    TPointItem* AddPoint(std::int32_t pointId);
    void AddPoints(const TStringList& rows);
    TPointItem* NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name);
    // The points of the lines inside one transaction; the number pasted.
    int PastePoints(const FieldLines& lines);
    void RemoveFromNode(const TStringList& rows);
    void DeletePoints(const TStringList& rows);

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

    std::int32_t NodeId();
    std::int32_t AggrId(bool& inFolder);
    bool ReportsLoadFailures();

private:
    // Which rows of CFG_POINTS the list shows, asked of the ancestors once a load.
    struct Membership {
        bool inFolder = false;
        std::int32_t aggr = 0;
        bool nodeList = false;
        std::int32_t nodeId = 0;
    };
    Membership ListMembership();
    bool Shows(std::int32_t aggrId, std::int32_t nodeId, std::int32_t ioType, const Membership& membership) const;
    bool Shows(const PointFields& row, const Membership& membership) const;
    // The child of a row that the list shows, claimed and filled.
    void TakeRow(const PointFields& row, const Membership& membership);
    // A notice that asks to read the list again: whole, or only the rows it names.
    void Reload(const ChangeNotice& notice);

    FieldLines CopyPointsToList(const TStringList& rows);
    TWorkbenchTreeItem* ListOwner();

    std::int32_t ioType_ = 0;
    std::uint64_t reloadedBatch_ = 0;  // the notice batch that the rows were last read again for
    // The batch and the rows last read again by name: the other notices of the batch name the same ones.
    std::uint64_t keysBatch_ = 0;
    std::vector<std::int32_t> keysRead_;
};

// A list with four sub-lists by I/O type, for a node and for the project's resources.
class TPointsItem : public TPointListItem {
    VELMORA_CLASS(TPointsItem, TPointListItem)

    TPointsItem();

    int GetItemsCount() const override;
    int CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const override;
    void DragOver(TComponent& source, bool& accept) override;
    TPointItem* FindPointChild(std::int32_t pointId, std::int32_t ioType) override;

protected:
    void LoadRecords(TVelServerModule& module) override;
};

class TPointItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TPointItem, TWorkbenchTreeItem)

    TPointItem();

    std::int32_t IoType() const { return ioType_; }
    std::int32_t DaType() const { return daType_; }
    std::int32_t DeviceId() const { return deviceId_; }
    PointLinkKind LinkKind() const { return linkKind_; }
    void SetLinkKind(PointLinkKind kind) { linkKind_ = kind; }

    std::string GetEmptyText() const override;
    bool CanGotoLink() const override;
    bool CanShowLink() const override;
    bool IsShownInTree() const override;
    TDataTreeCapabilities GetCapabilities() const override;
    std::int32_t GetOverlayIndex() const override;
    std::int32_t GetImageIndex() const override;
    TDataSet* GetDataSet() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void DeleteItem() override;
    void Duplicate() override;
    void RenameItem(std::string_view newName) override;
    bool GotoLink(IDataTreeView* view) override;
    bool ShowLink(IDataTreeView* view) override;

    void ReadRecord(const TDataSet& rows) { ReadRecord(PointFields{rows}); }
    void ReadRecord(const PointFields& row);
    void SetAggr(std::int32_t aggrId);
    void SetDevice(std::int32_t deviceId, std::int32_t nodeId);
    void SetNode(std::int32_t nodeId);
    void RemoveLink();
    void DeletePoint();
    // The duplicate as the parent's child, or null.
    TPointItem* DuplicatePoint();

private:
    std::int32_t ioType_ = 0;
    std::int32_t daType_ = 0;
    PointLinkKind linkKind_ = PointLinkKind::Plain;
    std::int32_t deviceId_ = 0;
};

void RegisterPointBranch();

}  // namespace velmora
