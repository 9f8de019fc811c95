#include "desktop/workbench/opc/opc_tree.h"

#include "desktop/common/browse/project_tree.h"
#include "desktop/common/messages/message_boxes.h"
#include "opc/common/error_text.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {

VELMORA_DESCRIBE(TOpcTreeSource) {}
namespace opc_tree {
VELMORA_DESCRIBE(TOpcTreeItem) {}
VELMORA_DESCRIBE(TOpcRootItem) {}
VELMORA_DESCRIBE(TOpcHostItem) {}
VELMORA_DESCRIBE(TMyComputerItem) {}
VELMORA_DESCRIBE(TOpcBrowseItem) {}
VELMORA_DESCRIBE(TOpcServerItem) {}
VELMORA_DESCRIBE(TOpcBranchItem) {}
VELMORA_DESCRIBE(TOpcTagItem) {}
}  // namespace opc_tree

namespace {

constexpr std::string_view kServerListFailure =
    "Не удается загрузить список OPC серверов из-за следующей ошибки:\r\r%s."_cp;
constexpr std::string_view kConnectFailure =
    "Не удается установить соединение с OPC сервером из-за следующей ошибки:\r\r%s."_cp;
constexpr std::string_view kEnumeratorFailure =
    "Не получить перечислитель тегов OPC сервера из-за следующей ошибки:\r\r%s."_cp;
constexpr std::string_view kTagListFailure =
    "Не удается загрузить список тегов OPC сервера из-за следующей ошибки:\r\r%s."_cp;

constexpr TDataTreeCapabilities kFolderCapabilities{TDataTreeCapability::HasChildren, TDataTreeCapability::ShownInTree,
                                                    TDataTreeCapability::ItemsCount};

void ReportTo(TDataTreeItem& item, std::string_view pattern, const std::exception& error) {
    if (TDataTreeSource* const source = item.GetItemSource()) {
        source->ErrorMsgFmt(pattern, error, WithoutFullStop(error.what()));
    }
}

}  // namespace

void TOpcTreeSource::SetSourceType(TOpcTreeSourceType type) {
    if (sourceType_ == type) return;
    sourceType_ = type;
    SetRootItem(nullptr);  // built again on the next use
}

TDataTreeItem* TOpcTreeSource::CreateRootItem() {
    return TDataTreeItem::Create<opc_tree::TOpcRootItem>(nullptr);
}

void TOpcTreeSource::LoadImages(TImageList& images) {
    using namespace opc_tree;
    static constexpr std::pair<int, std::string_view> kImages[] = {{kHostImage, "computer"},
                                                                   {kMyComputerImage, "computer"},
                                                                   {kServerImage, "server"},
                                                                   {kBranchImage, "folder"},
                                                                   {kTagImage, "point"}};
    if (images.Height() != TImageList::kDefaultSide) return;
    for (const auto& [index, icon] : kImages) PutTreeImage(images, index, icon);
}

namespace opc_tree {

TOpcTreeSource* TOpcTreeItem::OpcSource() const {
    return dynamic_cast<TOpcTreeSource*>(GetItemSource());
}

std::string TOpcTreeItem::ServerProgId() const {
    const auto* const parent = dynamic_cast<const TOpcTreeItem*>(ParentItem());
    return parent != nullptr ? parent->ServerProgId() : std::string{};
}

TOpcRootItem::TOpcRootItem() {
    SetItemType(kRoot);
    SetItemName("Root");
    SetCapabilities({TDataTreeCapability::HasChildren});
}

void TOpcRootItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    if (GetItemCount() == 0) Create<TMyComputerItem>(this);
    TOpcTreeItem::LoadItems(mode, loaded, recursive);
}

TOpcHostItem::TOpcHostItem() {
    SetItemType(kHost);
    SetImageIndex(kHostImage);
    SetCapabilities(kFolderCapabilities);
}

void TOpcHostItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    const WaitCursor wait;
    BeginUpdate();
    try {
        const TOpcTreeSource* const source = OpcSource();
        const std::vector<std::string> servers =
            source != nullptr && !source->ServerName.empty() ? std::vector{source->ServerName} : ListOpcServers();
        ClearItems();
        for (const std::string& progId : servers) Create<TOpcServerItem>(this)->SetItemName(progId);
        TOpcTreeItem::LoadItems(mode, loaded, recursive);
    } catch (const std::exception& error) {
        EndUpdate();
        ReportTo(*this, kServerListFailure, error);
        return;
    }
    EndUpdate();
}

TMyComputerItem::TMyComputerItem() {
    SetItemType(kMyComputer);
    SetImageIndex(kMyComputerImage);
    SetItemName("Мой компьютер"_cp);
}

TOpcServerItem* TOpcBrowseItem::ServerItem() {
    auto* const parent = dynamic_cast<TOpcBrowseItem*>(ParentItem());
    return parent != nullptr ? parent->ServerItem() : nullptr;
}

IOPCServer* TOpcBrowseItem::Server() {
    TOpcServerItem* const server = ServerItem();
    return server != nullptr ? server->link.server.get() : nullptr;
}

IOPCBrowse* TOpcBrowseItem::Browse() {
    TOpcServerItem* const server = ServerItem();
    return server != nullptr ? server->browse.get() : nullptr;
}

IOPCBrowseServerAddressSpace* TOpcBrowseItem::AddressSpace() {
    TOpcServerItem* const server = ServerItem();
    return server != nullptr ? server->addressSpace.get() : nullptr;
}

void TOpcBrowseItem::FillChildren(const std::string& itemId, bool flat) {
    IOPCServer* const server = Server();
    std::vector<OpcBrowseLine> branches, tags;
    if (IOPCBrowse* const browse = Browse()) {
        branches = BrowseDa3(*browse, itemId, kDa3Branches, server);
        tags = BrowseDa3(*browse, itemId, kDa3Items, server);
    } else if (IOPCBrowseServerAddressSpace* const space = AddressSpace()) {
        if (flat) {
            tags = BrowseDa2(*space, kDa2Flat, server);
        } else {
            branches = BrowseDa2(*space, kDa2Branches, server);
            tags = BrowseDa2(*space, kDa2Leaves, server);
        }
    }
    ClearItems();
    for (const OpcBrowseLine& line : branches) {
        TOpcBranchItem* const branch = Create<TOpcBranchItem>(this);
        branch->SetItemName(line.name);
        branch->SetItemDescription(line.itemId);
    }
    for (const OpcBrowseLine& line : tags) {
        TOpcTagItem* const tag = Create<TOpcTagItem>(this);
        tag->SetItemName(line.name);
        tag->SetItemDescription(line.itemId);
    }
}

void TOpcBrowseItem::Report(const std::exception& error) {
    ReportTo(*this, kTagListFailure, error);
}

TOpcServerItem::TOpcServerItem() {
    SetItemType(kServer);
    SetImageIndex(kServerImage);
    SetCapabilities(kFolderCapabilities);
}

bool TOpcServerItem::HasChildren() const {
    const TOpcTreeSource* const source = OpcSource();
    return source != nullptr && source->SourceType() == TOpcTreeSourceType::stTags;
}

void TOpcServerItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded() || !HasChildren()) return;
    const WaitCursor wait;
    browse.reset();
    addressSpace.reset();
    if (!link.server) {
        try {
            link = ConnectOpcServer(ItemName());
        } catch (const std::exception& error) {
            link = {};
            ReportTo(*this, kConnectFailure, error);
            return;
        }
    }
    try {
        browse = QueryAs<IOPCBrowse>(*link.server);
        if (!browse) {
            HRESULT result = S_OK;
            addressSpace = QueryAs<IOPCBrowseServerAddressSpace>(*link.server, &result);
            if (!addressSpace)
                RaiseOpcError(Failed(result) ? result : E_NOINTERFACE, link.server.get(), kWorkbenchLocale);
        }
    } catch (const std::exception& error) {
        ReportTo(*this, kEnumeratorFailure, error);
        return;
    }
    BeginUpdate();
    try {
        // The organization is the first question of the listing, and fails as the listing does.
        bool flat = false;
        if (addressSpace) {
            std::int32_t organization = 0;
            OpcCheck(addressSpace->QueryOrganization(organization), link.server.get(), kWorkbenchLocale);
            flat = organization == kDa2FlatSpace;
            MoveBrowsePosition(*addressSpace, {}, link.server.get());
        }
        FillChildren({}, flat);
        TOpcBrowseItem::LoadItems(mode, loaded, recursive);
    } catch (const std::exception& error) {
        EndUpdate();
        Report(error);
        return;
    }
    EndUpdate();
}

TOpcBranchItem::TOpcBranchItem() {
    SetItemType(kBranch);
    SetImageIndex(kBranchImage);
    SetCapabilities(kFolderCapabilities);
}

void TOpcBranchItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded() || Server() == nullptr) return;
    const WaitCursor wait;
    BeginUpdate();
    try {
        if (IOPCBrowseServerAddressSpace* const space = Browse() == nullptr ? AddressSpace() : nullptr) {
            std::vector<std::string> path;
            for (TDataTreeItem* item = this; dynamic_cast<TOpcBranchItem*>(item) != nullptr;
                 item = item->ParentItem()) {
                path.insert(path.begin(), item->ItemName());
            }
            MoveBrowsePosition(*space, path, Server());
        }
        FillChildren(GetItemDescription(), false);
        TOpcBrowseItem::LoadItems(mode, loaded, recursive);
    } catch (const std::exception& error) {
        EndUpdate();
        Report(error);
        return;
    }
    EndUpdate();
}

TOpcTagItem::TOpcTagItem() {
    SetItemType(kTag);
    SetImageIndex(kTagImage);
    SetCapabilities({TDataTreeCapability::ShownInTree});
}

}  // namespace opc_tree

constexpr int kDeviceAddressLength = 128;

TBrowseOpcDialog::TBrowseOpcDialog(TOpcTreeSourceType type, const std::string& serverName, QWidget* parent)
    : TCustomDataTreeDialog{parent}, type_{type}, source_{NewOwned<TOpcTreeSource>()}, images_{NewOwned<TImageList>()} {
    const bool tags = type == TOpcTreeSourceType::stTags;
    setObjectName(tags ? "BrowseOpcTagDialog" : "BrowseOpcServerDialog");
    setWindowTitle(ToQt(tags ? "Выбор тега сервера OPC Data Access"_cp : "Выбор сервера OPC Data Access"_cp));
    SetTitle(tags ? "Выберите тег сервера из списка или введите название тега в поле ввода ниже."_cp
                  : "Выберите сервер из списка или введите название сервера в поле ввода ниже."_cp);
    SetLabel(tags ? "&Тег:"_cp : "&Сервер:"_cp);
    // What is chosen becomes the device's address, which the project keeps in 128 characters.
    FolderEdit().setMaxLength(kDeviceAddressLength);
    source_->ServerName = serverName;
    source_->SetSourceType(type);
    source_->LoadImages(*images_);
    Tree().SetImages(images_.Get());
    Tree().SetDataSource(source_.Get());
}

TBrowseOpcDialog::~TBrowseOpcDialog() {
    Tree().SetDataSource(nullptr);
}

void TBrowseOpcDialog::TreeChoice() {
    const TDataTreeItem* const item = Tree().GetSelectedItem();
    if (item != nullptr && type_ == TOpcTreeSourceType::stServers && item->ItemType() == opc_tree::kServer) {
        FolderEdit().setText(ToQt(item->ItemName()));
    } else if (item != nullptr && type_ == TOpcTreeSourceType::stTags && item->ItemType() == opc_tree::kTag) {
        FolderEdit().setText(ToQt(item->GetItemDescription()));
    } else {
        FolderEdit().clear();
    }
}

bool BrowseOpcServer(std::string& serverName, QWidget* parent) {
    TBrowseOpcServerDialog dialog{parent};
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    serverName = std::string{Trim(FromQt(dialog.FolderEdit().text()))};
    return true;
}

bool BrowseOpcTag(const std::string& serverName, std::string& itemId, QWidget* parent) {
    TBrowseOpcTagDialog dialog{serverName, parent};
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    itemId = std::string{Trim(FromQt(dialog.FolderEdit().text()))};
    return true;
}

}  // namespace velmora
