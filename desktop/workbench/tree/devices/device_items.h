// A node's two device lists, "Устройства ввода-вывода" and "Серверы и экспорт данных", and their devices: each
// device holds its sub-devices and the points it reads or writes. Devices are made from the hardware catalogue,
// whose parent links decide what may stand under what. Every change is applied at once and announced, and every
// device item follows the announcements of the others.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "desktop/workbench/tree/devices/device_names.h"
#include "desktop/workbench/tree/editing/row_fields.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TPointItem;
struct PointFields;

inline constexpr std::int32_t kIoDevices = 1;      // IE_TYPE of the devices a node reads and writes
inline constexpr std::int32_t kServerDevices = 2;  // IE_TYPE of servers and export

// Whether Shift is held as a command starts; the window side installs it.
std::function<bool()>& ShiftKeyHeldHook();

// The fields of a device row that the tree reads, found once for a pass over the rows of one data set.
struct DeviceFields : RowFields {
    enum Field : std::size_t {
        kDeviceId,
        kDeviceNo,
        kDeviceName,
        kDescription,
        kImageIndex,
        kAddrId,
        kIndexType,
        kNIndex,
        kSIndex,
        kFRequired,
        kFNoRename,
        kFNoDragDrop,
        kFIoDisabled,
        kPointId,
        kFAutoindex,
        kFExclusive,
        kHwType,
        kHwName,
        kIoType,
        kIoDiag,
        kDaTypeIn,
        kDaTypeOut,
        kDaTypeVirt,
        kDaTypeDiag,
        kDaType,
        kOptions,
        kParentId,
        kIeType,
        kNodeId
    };

    explicit DeviceFields(const TDataSet& rows)
        : RowFields{rows, {"DEVICE_ID",     "DEVICE_NO", "DEVICE_NAME", "DESCRIPTION", "IMAGE_INDEX",  "ADDR_ID",
                           "INDEX_TYPE",    "N_INDEX",   "S_INDEX",     "F_REQUIRED",  "F_NO_RENAME",  "F_NO_DRAG_DROP",
                           "F_IO_DISABLED", "POINT_ID",  "F_AUTOINDEX", "F_EXCLUSIVE", "HW_TYPE",      "HW_NAME",
                           "IO_TYPE",       "IO_DIAG",   "DA_TYPE_IN",  "DA_TYPE_OUT", "DA_TYPE_VIRT", "DA_TYPE_DIAG",
                           "DA_TYPE",       "OPTIONS",   "PARENT_ID",   "IE_TYPE",     "NODE_ID"}} {}
};

class TCustomDeviceItem : public TWorkbenchListItem {
    VELMORA_CLASS(TCustomDeviceItem, TWorkbenchListItem)

    TCustomDeviceItem();

    std::int32_t AddrId() const { return addrId_; }
    std::int32_t IndexType() const { return indexType_; }
    std::int32_t NIndex() const { return nIndex_; }
    const std::string& SIndex() const { return sIndex_; }
    std::int32_t OutputPoint() const { return outputPoint_; }
    bool IoDisabled() const { return (state_ & kIoDisabled) != 0; }
    std::int32_t OwnIeType() const { return ownIeType_; }

    void SetIeType(std::int32_t ieType) { ownIeType_ = ieType > kServerDevices ? 0 : ieType; }
    virtual std::int32_t GetIeType() const;
    virtual std::string GetChildFilter() const { return {}; }
    virtual std::string GetCatalogFilter() { return {}; }
    virtual std::string GetCatalogOrder() const { return {}; }
    bool IsCatalogAllowed(std::int32_t addrId);

    bool CanDrag() const override;
    bool CanPaste() const override;
    bool CanRename() const override;
    TDataSet* ListDataSet() override;
    std::string GetCaption() const override;
    std::string GetEmptyText() const override;
    int CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const override;
    void CutItems(const TStringList& rows) override;
    void DeleteItems(const TStringList& rows) override;
    void CopyItems(const TStringList& rows) override;
    int DuplicateItems(const TStringList& rows) override;
    void PasteFromClipboard() override;
    void DragOver(TComponent& source, bool& accept) override;
    void DragDrop(TComponent& source) override;
    void LoadItems(bool mode, bool reload, bool recursive) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;

    void SetIoDisabled(bool disabled);
    // The new device's child, or null.
    TWorkbenchTreeItem* AddNewDevice(std::int32_t addrId, const std::string& sIndex);
    // The device path shown in captions: the display names from the top device down.
    std::string DevicePath() const;
    // The direct child of that kind and ID.
    TWorkbenchTreeItem* FindChild(std::int32_t itemType, std::int32_t id) const;
    bool IsBitRegisterItem() const;

protected:
    static constexpr std::uint32_t kRequired = 1u << 0, kNoRename = 1u << 2, kNoDragDrop = 1u << 3,
                                   kIoDisabled = 1u << 12;

    std::string_view LoadErrorFormat() const override;
    void HandleChange(const ChangeNotice& notice) override;
    virtual bool HandleDeviceChange(const ChangeNotice& /*notice*/) { return false; }
    // Menus: the submenu fillers, and the new-point entry of a device.
    virtual void FillMenu(std::vector<TMenuItem>& items);
    void ReadCommonFields(const DeviceFields& row);
    void Reload() { LoadItems(false, true, false); }
    std::int32_t NodeId();
    void SetOutputPointField(std::int32_t pointId) { outputPoint_ = pointId; }

    std::int32_t addrId_ = 0;
    std::uint32_t state_ = 0;
    std::int32_t ownIeType_ = 0;
    std::int32_t indexType_ = 0;
    std::int32_t nIndex_ = 0;
    std::string sIndex_;
    std::int32_t outputPoint_ = 0;
    std::int32_t autoIndex_ = 0;
    std::int32_t exclusive_ = 0;

private:
    void CopyDevices(const TStringList& rows);
    void DeleteDevices(const TStringList& rows);
    TWorkbenchTreeItem* AddDeviceItem(const TDataSet& rows) { return AddDeviceItem(DeviceFields{rows}); }
    TWorkbenchTreeItem* AddDeviceItem(const DeviceFields& row);
    void AddPointItem(const PointFields& rows);
    void LoadChildren(TVelServerModule& module);
    void LoadPoints(TVelServerModule& module);
    // A notice of point rows that asks to read the children again. When it names its rows, nothing but points
    // changed: the device reads its points again and no device row, once a batch.
    void ReloadForPoints(const ChangeNotice& notice);
    void FreeChild(std::int32_t itemType, std::int32_t id);
    void RebuildChildIndex() const;
    // A child just made because FindChild found none, while the index stood at `version`: the index takes it in
    // place, so that loading a list of n devices does not make the index n times.
    void IndexNewChild(TWorkbenchTreeItem& child, std::uint64_t version);

    mutable std::unordered_map<std::int64_t, TWorkbenchTreeItem*> children_;
    mutable std::uint64_t childVersion_ = ~std::uint64_t{0};
    std::uint64_t pointsBatch_ = 0;  // the notice batch whose points were read again
};

class TDeviceListItem : public TCustomDeviceItem {
    VELMORA_CLASS(TDeviceListItem, TCustomDeviceItem)

    TDeviceListItem();

    std::string GetDisplayName() const override;
    std::string GetItemDescription() const override;
    std::int32_t GetImageIndex() const override;
    std::string GetChildFilter() const override;
    std::string GetCatalogFilter() override;
    std::string GetCatalogOrder() const override;
};

class TDeviceItem : public TCustomDeviceItem {
    VELMORA_CLASS(TDeviceItem, TCustomDeviceItem)

    TDeviceItem();

    std::int32_t HwType() const { return hwType_; }
    const std::string& HwName() const { return hwName_; }
    std::int32_t IoType() const { return ioType_; }
    std::int32_t DaType() const { return daType_; }
    std::int32_t AddrMode() const { return addrMode_; }

    std::string GetDisplayName() const override;
    std::string GetItemName() const override;
    std::int32_t GetImageIndex() const override;
    std::int32_t GetOverlayIndex() const override;
    std::string GetChildFilter() const override;
    std::string GetCatalogFilter() override;
    std::string GetCatalogOrder() const override;
    void CutToClipboard() override;
    void CopyToClipboard() override;
    void DeleteItem() override;
    void Duplicate() override;
    void RenameItem(std::string_view newName) override;
    void DragOver(TComponent& source, bool& accept) override;
    void DragDrop(TComponent& source) override;

    void ReadRecord(const TDataSet& rows) { ReadRecord(DeviceFields{rows}); }
    void ReadRecord(const DeviceFields& row);
    // The width of its register address when it is register-addressed.
    std::optional<int> RegisterWidth() const;
    // The width its register children are addressed at: a unit that carries registers, or a register group below one.
    std::optional<int> ChildRegisterWidth() const;
    int Depth() const;
    TPointItem* LinkPoint(std::int32_t pointId, bool ask);
    void LinkPoints(const TStringList& rows);
    TPointItem* SetOutputPoint(std::int32_t pointId, bool ask);
    TPointItem* NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name);
    void MoveTo(std::int32_t nodeId, std::int32_t parentId);
    // Deletes without asking.
    void DeleteDevice();

protected:
    bool HandleDeviceChange(const ChangeNotice& notice) override;
    void FillMenu(std::vector<TMenuItem>& items) override;

private:
    bool ConfirmOutputReplace();

    std::int32_t hwType_ = 0;
    std::string hwName_;
    std::int32_t ioType_ = 0;
    std::int32_t ioDiag_ = 0;
    std::int32_t daType_ = 0;
    std::int32_t daTypeIn_ = 0, daTypeOut_ = 0, daTypeVirt_ = 0, daTypeDiag_ = 0;
    std::int32_t addrMode_ = 0;
};

// The S_INDEX of the item's parent device, empty when the parent is a list.
std::string GetParentDeviceSIndex(const TWorkbenchTreeItem& item);

void RegisterDeviceBranch();

}  // namespace velmora
