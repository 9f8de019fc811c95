// The tree of this computer's OPC data access servers and, for the tag chooser, of one server's branches and tags.
// A load that fails is reported and leaves the item unloaded, so that expanding it again tries again.
#pragma once

#include <memory>
#include <string>

#include "desktop/common/browse/browse_dialogs.h"
#include "desktop/workbench/opc/browse/opc_browse.h"

namespace velmora {

enum class TOpcTreeSourceType { stServers, stTags };

class TOpcTreeSource : public TDataTreeSource {
    VELMORA_CLASS(TOpcTreeSource, TDataTreeSource)

    TOpcTreeSourceType SourceType() const { return sourceType_; }
    void SetSourceType(TOpcTreeSourceType type);
    // A program ID: the only server listed, without asking the class files.
    std::string ServerName;
    TDataTreeItem* CreateRootItem() override;
    void LoadImages(TImageList& images) override;

private:
    TOpcTreeSourceType sourceType_ = TOpcTreeSourceType::stServers;
};

namespace opc_tree {

enum : std::int32_t { kRoot = 0, kHost = 2, kMyComputer = 3, kServer = 4, kBranch = 5, kTag = 6 };
enum : int { kHostImage = 5, kMyComputerImage = 6, kServerImage = 7, kBranchImage = 8, kTagImage = 9 };

class TOpcTreeItem : public TDataTreeItem {
    VELMORA_CLASS(TOpcTreeItem, TDataTreeItem)
    TOpcTreeSource* OpcSource() const;
    // The server's program ID; empty outside a server.
    virtual std::string ServerProgId() const;
};

class TOpcRootItem : public TOpcTreeItem {
    VELMORA_CLASS(TOpcRootItem, TOpcTreeItem)
    TOpcRootItem();
    void LoadItems(bool mode, bool loaded, bool recursive) override;
};

class TOpcHostItem : public TOpcTreeItem {
    VELMORA_CLASS(TOpcHostItem, TOpcTreeItem)
    TOpcHostItem();
    void LoadItems(bool mode, bool loaded, bool recursive) override;
};

class TMyComputerItem : public TOpcHostItem {
    VELMORA_CLASS(TMyComputerItem, TOpcHostItem)
    TMyComputerItem();
};

class TOpcServerItem;

class TOpcBrowseItem : public TOpcTreeItem {
    VELMORA_CLASS(TOpcBrowseItem, TOpcTreeItem)
    virtual TOpcServerItem* ServerItem();
    IOPCServer* Server();
    IOPCBrowse* Browse();
    IOPCBrowseServerAddressSpace* AddressSpace();

protected:
    // Fills the item with the branches and tags of `itemId` (DA 3.0) or of the browse position (DA 2.0).
    void FillChildren(const std::string& itemId, bool flat);
    void Report(const std::exception& error);
};

class TOpcServerItem : public TOpcBrowseItem {
    VELMORA_CLASS(TOpcServerItem, TOpcBrowseItem)
    TOpcServerItem();
    std::string ServerProgId() const override { return ItemName(); }
    bool HasChildren() const override;
    TOpcServerItem* ServerItem() override { return this; }
    void LoadItems(bool mode, bool loaded, bool recursive) override;

    OpcServerLink link;  // kept across reloads
    std::shared_ptr<IOPCBrowse> browse;
    std::shared_ptr<IOPCBrowseServerAddressSpace> addressSpace;
};

class TOpcBranchItem : public TOpcBrowseItem {
    VELMORA_CLASS(TOpcBranchItem, TOpcBrowseItem)
    TOpcBranchItem();
    void LoadItems(bool mode, bool loaded, bool recursive) override;
};

class TOpcTagItem : public TOpcBrowseItem {
    VELMORA_CLASS(TOpcTagItem, TOpcBrowseItem)
    TOpcTagItem();
};

}  // namespace opc_tree

class TBrowseOpcDialog : public TCustomDataTreeDialog {
public:
    TBrowseOpcDialog(TOpcTreeSourceType type, const std::string& serverName, QWidget* parent = nullptr);
    ~TBrowseOpcDialog() override;
    TOpcTreeSource& OpcTreeSource1() { return *source_; }

protected:
    void TreeChoice() override;

private:
    TOpcTreeSourceType type_;
    Owned<TOpcTreeSource> source_;
    Owned<TImageList> images_;
};

// The two choosers are windows of their own, each opening where it was last closed.
class TBrowseOpcServerDialog : public TBrowseOpcDialog {
public:
    explicit TBrowseOpcServerDialog(QWidget* parent = nullptr)
        : TBrowseOpcDialog{TOpcTreeSourceType::stServers, {}, parent} {}
};
class TBrowseOpcTagDialog : public TBrowseOpcDialog {
public:
    explicit TBrowseOpcTagDialog(const std::string& serverName, QWidget* parent = nullptr)
        : TBrowseOpcDialog{TOpcTreeSourceType::stTags, serverName, parent} {}
};

// "Выбор сервера OPC Data Access": true with the trimmed program ID typed or chosen.
bool BrowseOpcServer(std::string& serverName, QWidget* parent = nullptr);
// "Выбор тега сервера OPC Data Access": true with the trimmed item ID typed or chosen.
bool BrowseOpcTag(const std::string& serverName, std::string& itemId, QWidget* parent = nullptr);

}  // namespace velmora
