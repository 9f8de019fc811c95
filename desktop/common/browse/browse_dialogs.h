// The browse dialogs over a data tree: choose a resource, a project node, or a server of the network. The network's
// computers are those in the kernel's neighbour table, named by the resolver where it knows them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/browse/history.h"
#include "desktop/common/browse/project_tree.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/common/dialogs/browse_dialog.h"

namespace velmora {

// The addresses of the complete entries of a neighbour table in the text of /proc/net/arp, in its order.
std::vector<std::string> NeighbourAddresses(std::string_view table);

// Reports each computer found; runs on the enumeration's thread and ends early when `found` answers false.
using TListComputers = std::function<void(const std::function<bool(const std::string& name)>& found)>;
// This computer's neighbours, each by its name, or by its address when the resolver gives none in time.
void ListNeighbourComputers(const std::function<bool(const std::string& name)>& found);

// The tree of the computers of the network.
class TWNetTreeSource : public TDataTreeSource {
    VELMORA_CLASS(TWNetTreeSource, TDataTreeSource)

    // True while an enumeration runs.
    bool Busy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }
    TDataTreeItem* CreateRootItem() override;
    void LoadImages(TImageList& images) override;

    TListComputers ListComputers = ListNeighbourComputers;

private:
    bool busy_ = false;
};

namespace wnet_tree {

enum : std::int32_t { kRoot = 0, kNetwork = 2, kServer = 4 };
enum : std::int32_t { kNetworkImage = 5, kServerImage = 7 };

class TWNetRootItem : public TDataTreeItem {
    VELMORA_CLASS(TWNetRootItem, TDataTreeItem)
    TWNetRootItem();
    void LoadItems(bool mode, bool loaded, bool recursive) override;
};

class TWNetNetworkItem : public TDataTreeItem {
    VELMORA_CLASS(TWNetNetworkItem, TDataTreeItem)
    TWNetNetworkItem();
    void LoadItems(bool mode, bool loaded, bool recursive) override;
    // A computer found by an enumeration, unless it is listed.
    void AddServer(std::string_view name);
    bool Enumerating() const { return enumeration_ != nullptr; }

protected:
    void Done() override;

private:
    struct Enumeration;
    void EnumerationEnded();

    std::shared_ptr<Enumeration> enumeration_;
};

class TWNetServerItem : public TDataTreeItem {
    VELMORA_CLASS(TWNetServerItem, TDataTreeItem)
    TWNetServerItem();
};

}  // namespace wnet_tree

class TCustomDataTreeDialog : public TCustomBrowseDialog2 {
public:
    explicit TCustomDataTreeDialog(QWidget* parent = nullptr);

    TDataTreeView& Tree() { return *tree_; }
    void SetLabel(std::string_view text);

protected:
    void showEvent(QShowEvent* event) override;
    // Run once the dialog has been shown: selects the first node and opens the top level.
    virtual void SelectInitialItem();
    // A click in the tree, the tree taking the focus, or a key released in it.
    virtual void TreeChoice() {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDataTreeView* tree_;
    Action* delete_;
    Action* rename_;
};

class TCustomProjectDialog : public TCustomDataTreeDialog {
public:
    explicit TCustomProjectDialog(QWidget* parent = nullptr);
    ~TCustomProjectDialog() override;

    TProjectTreeSource& Source() { return *source_; }
    TRecentServers& Servers() { return servers_; }
    // The choice of the add-server button.
    void AddServer(const std::string& name);
    // What the add-server button asks; the network dialog unless a test answers.
    std::function<bool(std::string& name)> AskServer;

    void LoadSettings(TCustomIniFile& settings) override;
    void SaveSettings(TCustomIniFile& settings) override;

private:
    TRecentServers servers_;
    Owned<TProjectTreeSource> source_;
    Owned<TImageList> images_;
};

class TBrowseNodeDialog : public TCustomProjectDialog {
public:
    explicit TBrowseNodeDialog(QWidget* parent = nullptr);
    project_tree::TNodeItem* ChosenNode() const;

protected:
    void TreeChoice() override;
};

struct TChosenNode {
    std::string serverName, projectGuid, projectName, nodeName;
    std::int32_t nodeId = 0;
};
// True with the node chosen; an exception is shown and gives false.
bool BrowseNode(TChosenNode& node, QWidget* parent = nullptr);

// The eleven values that name an archive, as the archive chooser returns them.
struct TChosenArchive {
    std::string serverName, projectGuid, projectName;
    std::int32_t nodeId = 0;
    std::string nodeName, nodeTcpA1, archiveName, archiveGuid, driverName, databaseName, params;
};

class TBrowseArchiveDialog : public TCustomProjectDialog {
public:
    explicit TBrowseArchiveDialog(QWidget* parent = nullptr);
    project_tree::TArchiveItem* ChosenArchive() const;

protected:
    void TreeChoice() override;
};

// "Выбор архива": true with the archive chosen; an exception is shown and gives false.
bool BrowseArchive(TChosenArchive& chosen, QWidget* parent = nullptr);

// The point chosen in the tree or found for the name or number typed in the field.
struct TChosenPoint {
    std::int32_t pointId = 0;
    std::string pointName;
    TStringList fields;  // the point's record as name=value lines
};

class TBrowseArchivePointDialog : public TCustomProjectDialog {
public:
    // The tree of one project's aggregates and points.
    TBrowseArchivePointDialog(const std::string& serverName, const std::string& projectGuid,
                              const std::string& projectName, bool showDescriptions, QWidget* parent = nullptr);
    project_tree::TPointItem* ChosenPoint() const;
    // Valid once the dialog has ended with OK.
    const TChosenPoint& Chosen() const { return chosen_; }

protected:
    void TreeChoice() override;

private:
    // OK: the point selected in the tree, else the point whose name, or else number, was typed; an unknown text is
    // refused with a message at the field.
    void Confirm();
    bool FindTyped(const std::string& text);

    TChosenPoint chosen_;
    bool typed_ = false;  // the field holds what the user typed, not the tree's choice
};

// "Выбор точки": true with the point's id and name and, when `fields` is given, its fields as name=value lines.
bool BrowseArchivePoint(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                        bool showDescriptions, TStringList* fields, std::string& pointName, std::int32_t& pointId,
                        QWidget* parent = nullptr);

class TBrowseWNetServerDialog : public TCustomDataTreeDialog {
public:
    explicit TBrowseWNetServerDialog(QWidget* parent = nullptr);
    ~TBrowseWNetServerDialog() override;

    TWNetTreeSource& Source() { return *source_; }

protected:
    void TreeChoice() override;

private:
    Owned<TWNetTreeSource> source_;
    Owned<TImageList> images_;
};

// True with the name typed or chosen, trimmed.
bool BrowseNetworkServer(std::string& name, QWidget* parent = nullptr);

}  // namespace velmora
