#include "desktop/common/browse/browse_dialogs.h"

#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>
#include <thread>

#include "desktop/common/browse/network_client_loop.h"
#include "desktop/common/forms/control_message_box.h"
#include "desktop/common/forms/form_placement.h"
#include "platform/base/exception_handler.h"
#include "platform/base/ini_file.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/services/main_thread.h"
#include "platform/os/files.h"
#include "platform/os/io/address.h"
#include "platform/os/settings_store.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {

VELMORA_DESCRIBE(TWNetTreeSource) {}
namespace wnet_tree {
VELMORA_DESCRIBE(TWNetRootItem) {}
VELMORA_DESCRIBE(TWNetNetworkItem) {}
VELMORA_DESCRIBE(TWNetServerItem) {}
}  // namespace wnet_tree

// The network of computers.

std::vector<std::string> NeighbourAddresses(std::string_view table) {
    constexpr unsigned kComplete = 0x2;
    std::vector<std::string> addresses;
    const std::vector<std::string_view> lines = SplitLines(table);
    // The first line holds the column captions.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        std::string_view rest = lines[i];
        while (fields.size() < 3) {
            rest = TrimLeft(rest);
            if (rest.empty()) break;
            const std::size_t end = std::min(rest.find(' '), rest.size());
            fields.emplace_back(rest.substr(0, end));
            rest.remove_prefix(end);
        }
        if (fields.size() < 3) continue;
        const std::string_view flags = fields[2].starts_with("0x") ? std::string_view{fields[2]}.substr(2) : fields[2];
        const std::optional<std::int32_t> bits = TryStrToInt("$" + std::string{flags});
        if (!bits || (static_cast<unsigned>(*bits) & kComplete) == 0 || !IpAddress::Parse(fields[0])) continue;
        if (std::ranges::find(addresses, fields[0]) == addresses.end()) addresses.push_back(fields[0]);
    }
    return addresses;
}

void ListNeighbourComputers(const std::function<bool(const std::string& name)>& found) {
    constexpr auto kNameWait = std::chrono::seconds{2};
    const std::optional<std::string> table = ReadWholeFile("/proc/net/arp");
    if (!table) return;
    for (const std::string& address : NeighbourAddresses(*table)) {
        const std::optional<std::string> name = ResolveAddress(*IpAddress::Parse(address), {.deadline = kNameWait});
        if (!found(name && !name->empty() ? *name : address)) return;
    }
}

TDataTreeItem* TWNetTreeSource::CreateRootItem() {
    return TDataTreeItem::Create<wnet_tree::TWNetRootItem>(nullptr);
}

void TWNetTreeSource::LoadImages(TImageList& images) {
    if (images.Height() == TImageList::kDefaultSide) LoadNetworkTreeImages(images);
}

namespace wnet_tree {

TWNetRootItem::TWNetRootItem() {
    SetItemType(kRoot);
    SetItemName("Root");
    SetCapabilities({TDataTreeCapability::HasChildren});
}

void TWNetRootItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    if (GetItemCount() == 0) Create<TWNetNetworkItem>(this);
    TDataTreeItem::LoadItems(mode, loaded, recursive);
}

TWNetNetworkItem::TWNetNetworkItem() {
    SetItemType(kNetwork);
    SetImageIndex(kNetworkImage);
    SetItemName("Сеть"_cp);
    SetCapabilities(
        {TDataTreeCapability::HasChildren, TDataTreeCapability::ShownInTree, TDataTreeCapability::ItemsCount});
}

// Shared by the item and its thread: the item lets go by stopping it, and the thread ends by itself. The thread
// posts only under the lock and while not stopped, so that once the item has gone nothing more reaches the main
// thread's queue, which may be gone too when the program ends while a name is still being looked up.
struct TWNetNetworkItem::Enumeration : std::enable_shared_from_this<Enumeration> {
    std::mutex mutex;
    bool stopped = false;
    TWNetNetworkItem* item;

    // From the thread: false once the item has let go.
    bool Post(std::function<void(TWNetNetworkItem&)> call) {
        const std::lock_guard lock{mutex};
        if (stopped) return false;
        PostCall([self = shared_from_this(), call = std::move(call)] {
            if (!self->Stopped()) call(*self->item);
        });
        return true;
    }
    bool Stopped() {
        const std::lock_guard lock{mutex};
        return stopped;
    }
    void Stop() {
        const std::lock_guard lock{mutex};
        stopped = true;
    }
};

// The list is made anew; the computers arrive one by one from a thread, since naming them may take a while.
void TWNetNetworkItem::LoadItems(bool mode, bool loaded, bool recursive) {
    if (loaded != ItemsLoaded()) return;
    const WaitCursor wait;
    BeginUpdate();
    ClearItems();
    SortItems(false);
    TDataTreeItem::LoadItems(mode, loaded, recursive);
    EndUpdate();
    auto* const source = dynamic_cast<TWNetTreeSource*>(GetItemSource());
    if (enumeration_ != nullptr || source == nullptr || !source->ListComputers) return;
    auto enumeration = std::make_shared<Enumeration>();
    enumeration->item = this;
    enumeration_ = enumeration;
    source->SetBusy(true);
    std::thread{[enumeration, list = source->ListComputers] {
        try {
            list([&enumeration](const std::string& name) {
                return enumeration->Post([name](TWNetNetworkItem& item) { item.AddServer(name); });
            });
        } catch (const std::exception&) {  // a failing enumeration just ends
        }
        enumeration->Post([](TWNetNetworkItem& item) { item.EnumerationEnded(); });
    }}.detach();
}

void TWNetNetworkItem::EnumerationEnded() {
    enumeration_.reset();
    if (auto* const source = dynamic_cast<TWNetTreeSource*>(GetItemSource())) {
        source->SetBusy(false);
        source->BeginRefresh();
        source->EndRefresh();
    }
}

void TWNetNetworkItem::Done() {
    if (enumeration_ != nullptr) {
        enumeration_->Stop();
        enumeration_.reset();
        if (auto* const source = dynamic_cast<TWNetTreeSource*>(GetItemSource())) source->SetBusy(false);
    }
    TDataTreeItem::Done();
}

void TWNetNetworkItem::AddServer(std::string_view name) {
    while (name.starts_with('\\')) name.remove_prefix(1);
    if (FindItemText(std::string{name}, TDataTreeFindParam::fpItemName,
                     {TDataTreeFindOption::foWholeWord, TDataTreeFindOption::foOnlyChildren}) != nullptr) {
        return;
    }
    Create<TWNetServerItem>(this)->SetItemName(name);
    SortItems(false);
}

TWNetServerItem::TWNetServerItem() {
    SetItemType(kServer);
    SetImageIndex(kServerImage);
}

}  // namespace wnet_tree

// The dialog over a tree.

TCustomDataTreeDialog::TCustomDataTreeDialog(QWidget* parent)
    : TCustomBrowseDialog2{parent},
      tree_{new TDataTreeView},
      delete_{new Action{this, "Удалить"_cp}},
      rename_{new Action{this, "Переименовать"_cp}} {
    setWindowTitle(ToQt("Открыть"_cp));
    SetTitle("Выберите ресурс из списка ниже."_cp);
    SetLabel("&Ресурс:"_cp);
    auto* layout = new QVBoxLayout{&Panel()};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    tree_->ShowFirstLevel = false;
    tree_->AutoClickItem = false;
    tree_->AutoDragItem = false;
    delete_->SetShortCuts({{.key = TKey::Delete}});
    delete_->OnExecute = [this] { tree_->ExecuteCommand(TCommonActionType::Delete); };
    delete_->OnUpdate = [this](Action& action) {
        action.setEnabled(tree_->CanExecuteCommand(TCommonActionType::Delete));
    };
    rename_->SetShortCuts({{.key = TKey::F2}});
    rename_->OnExecute = [this] { tree_->ExecuteCommand(TCommonActionType::Rename); };
    rename_->OnUpdate = [this](Action& action) {
        action.setEnabled(tree_->CanExecuteCommand(TCommonActionType::Rename));
    };
    addAction(delete_);
    addAction(rename_);
    // While a label is edited Esc belongs to it, and nothing may be opened.
    const auto open = OpenAction().OnUpdate;
    OpenAction().OnUpdate = [this, open](Action& action) {
        if (open) open(action);
        if (tree_->IsEditingText()) action.setEnabled(false);
        SetCancelButton(tree_->IsEditingText() ? nullptr : &CancelButton());
    };
    Connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { OpenAction().Execute(); });
    Connect(tree_, &QTreeWidget::itemClicked, this, [this] { TreeChoice(); });
    Connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { TreeChoice(); });
    tree_->installEventFilter(this);
}

bool TCustomDataTreeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyRelease)) {
        Guarded([this] { TreeChoice(); });
    }
    return TCustomBrowseDialog2::eventFilter(watched, event);
}

void TCustomDataTreeDialog::SetLabel(std::string_view text) {
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->buddy() == &FolderEdit()) label->setText(ToQt(text));
    }
}

void TCustomDataTreeDialog::showEvent(QShowEvent* event) {
    TCustomBrowseDialog2::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        Guarded([&] {
            update();
            // The keys start where the choice is made: in the field when a name may be typed there, else in the
            // tree; never on a button, where typing goes nowhere and Enter cancels.
            if (FolderEdit().isReadOnly()) {
                // A field that takes no typing wears its dialog's colour, not an input field's.
                QPalette palette = FolderEdit().palette();
                palette.setColor(QPalette::Base, palette.color(QPalette::Window));
                FolderEdit().setPalette(palette);
                tree_->setFocus();
            } else {
                FolderEdit().setFocus();
            }
            SelectInitialItem();
        });
    });
}

void TCustomDataTreeDialog::SelectInitialItem() {
    if (tree_->topLevelItemCount() == 0) return;
    tree_->setCurrentItem(tree_->topLevelItem(0));
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) tree_->topLevelItem(i)->setExpanded(true);
    tree_->scrollToItem(tree_->currentItem());
}

// The project dialogs.

TCustomProjectDialog::TCustomProjectDialog(QWidget* parent)
    : TCustomDataTreeDialog{parent}, source_{NewOwned<TProjectTreeSource>()}, images_{NewOwned<TImageList>()} {
    source_->SetReadOnly(false);
    source_->SetServers(&servers_);
    FolderEdit().setReadOnly(true);
    auto* add = new QPushButton{ToQt("&Добавить сервер..."_cp)};
    // Left of OK and Cancel, in their row.
    for (QBoxLayout* row : findChildren<QBoxLayout*>()) {
        if (row->indexOf(&OkButton()) >= 0) {
            row->insertWidget(0, add);
            break;
        }
    }
    resize(400, 440);
    Connect(add, &QPushButton::clicked, this, [this] {
        std::string name;
        const bool chosen = AskServer ? AskServer(name) : BrowseNetworkServer(name, this);
        if (chosen && !name.empty()) AddServer(name);
    });
    OpenNetworkClient();
    // Beside the workbench's own window under its key, not over it: the choosers open at their own size, and closing
    // one leaves the workbench where it was.
    Placement().SetPrefix("BrowseDialog");
    std::string key{kProductSettingsKey};
    key += "\\ProjectEditor";
    Placement().Restore(key);
    source_->LoadImages(*images_);
    Tree().SetImages(images_.Get());
    Tree().SetDataSource(source_.Get());
}

TCustomProjectDialog::~TCustomProjectDialog() {
    Tree().SetDataSource(nullptr);
}

void TCustomProjectDialog::LoadSettings(TCustomIniFile& settings) {
    servers_.LoadFromIni(settings, kRecentServersSection);
}

void TCustomProjectDialog::SaveSettings(TCustomIniFile& settings) {
    servers_.SaveToIni(settings, kRecentServersSection);
}

void TCustomProjectDialog::AddServer(const std::string& name) {
    TDataTreeItem* root = source_->GetRootItem();
    if (root == nullptr) return;
    root->LoadItems(false, false, false);
    auto* network = dynamic_cast<project_tree::TNetworkItem*>(root->FindItemValue(
        project_tree::kNetwork, TDataTreeFindParam::fpItemType, {TDataTreeFindOption::foOnlyChildren}));
    if (network == nullptr) return;
    network->LoadItems(false, false, false);
    network->AddServer(name, "");
    servers_.AddServer(name);
    TDataTreeItem* server =
        network->FindItemText(name, TDataTreeFindParam::fpDisplayName,
                              {TDataTreeFindOption::foWholeWord, TDataTreeFindOption::foOnlyChildren});
    if (server != nullptr) Tree().SelectItem(server);
}

TBrowseNodeDialog::TBrowseNodeDialog(QWidget* parent) : TCustomProjectDialog{parent} {
    setWindowTitle(ToQt("Выбор узла"_cp));
    SetTitle(
        "Выберите узел проекта. Нажмите кнопку \"Добавить сервер\", если нужного сервера проектов нет в списке."_cp);
    SetLabel("&Узел:"_cp);
}

project_tree::TNodeItem* TBrowseNodeDialog::ChosenNode() const {
    return dynamic_cast<project_tree::TNodeItem*>(const_cast<TBrowseNodeDialog*>(this)->Tree().GetSelectedItem());
}

void TBrowseNodeDialog::TreeChoice() {
    const project_tree::TNodeItem* node = ChosenNode();
    FolderEdit().setText(node != nullptr ? ToQt(node->GetDisplayName()) : QString{});
}

bool BrowseNode(TChosenNode& chosen, QWidget* parent) {
    try {
        TBrowseNodeDialog dialog{parent};
        if (dialog.ShowModal() != TModalResult::mrOk) return false;
        project_tree::TNodeItem* node = dialog.ChosenNode();
        if (node == nullptr) return false;
        chosen = {.serverName = node->GetServerName(),
                  .projectGuid = node->GetProjectGUID(),
                  .projectName = node->GetProjectName(),
                  .nodeName = node->GetNodeName(),
                  .nodeId = node->GetNodeID()};
        return true;
    } catch (const std::exception& error) {
        HandleException(error);
        return false;
    }
}

// The archive and point choosers.

constexpr std::string_view kLocalProjectServer = "127.0.0.1";  // as the tree's own computer names it

TBrowseArchiveDialog::TBrowseArchiveDialog(QWidget* parent) : TCustomProjectDialog{parent} {
    setWindowTitle(ToQt("Выбор архива"_cp));
    SetTitle(
        "Выберите архив проекта. Нажмите кнопку \"Добавить сервер\", если нужного сервера проектов нет в списке."_cp);
    SetLabel("&Архив:"_cp);
    Source().SetSourceType(TProjectTreeSourceType::stArchives);
    Tree().SetDataSource(nullptr);
    Tree().SetDataSource(&Source());
}

project_tree::TArchiveItem* TBrowseArchiveDialog::ChosenArchive() const {
    return dynamic_cast<project_tree::TArchiveItem*>(const_cast<TBrowseArchiveDialog*>(this)->Tree().GetSelectedItem());
}

void TBrowseArchiveDialog::TreeChoice() {
    const project_tree::TArchiveItem* archive = ChosenArchive();
    FolderEdit().setText(archive != nullptr ? ToQt(archive->GetDisplayName()) : QString{});
}

bool BrowseArchive(TChosenArchive& chosen, QWidget* parent) {
    try {
        TBrowseArchiveDialog dialog{parent};
        if (dialog.ShowModal() != TModalResult::mrOk) return false;
        const project_tree::TArchiveItem* archive = dialog.ChosenArchive();
        if (archive == nullptr) return false;
        chosen = {.serverName = archive->GetServerName(),
                  .projectGuid = archive->GetProjectGUID(),
                  .projectName = archive->GetProjectName(),
                  .nodeId = archive->GetNodeID(),
                  .nodeName = archive->GetNodeName(),
                  .nodeTcpA1 = archive->GetNodeAddress(),
                  .archiveName = archive->ItemName(),
                  .archiveGuid = archive->ArchiveGUID,
                  .driverName = archive->DriverName,
                  .databaseName = archive->DatabaseName,
                  .params = archive->Params};
        return true;
    } catch (const std::exception& error) {
        HandleException(error);
        return false;
    }
}

TBrowseArchivePointDialog::TBrowseArchivePointDialog(const std::string& serverName, const std::string& projectGuid,
                                                     const std::string& projectName, bool showDescriptions,
                                                     QWidget* parent)
    : TCustomProjectDialog{parent} {
    setWindowTitle(ToQt("Выбор точки"_cp));
    SetTitle("Выберите точку из списка или введите обозначение точки в поле ввода ниже."_cp);
    SetLabel("&Точка:"_cp);
    TProjectTreeSource& source = Source();
    // The tree shows one project only on a named server; the local one is this computer's.
    source.ServerName = serverName.empty() ? std::string{kLocalProjectServer} : serverName;
    source.ProjectGUID = projectGuid;
    source.ProjectName = projectName.empty() ? projectGuid : projectName;
    source.SetSourceType(TProjectTreeSourceType::stPoints);
    Tree().SetShowDescriptions(showDescriptions);
    Tree().SetDataSource(nullptr);
    Tree().SetDataSource(&source);
    // A point is picked in the tree or named in the field; the keys start in the field.
    FolderEdit().setReadOnly(false);
    // Only the user's edits: the tree's choice sets the text itself.
    Connect(&FolderEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    OpenAction().OnExecute = [this] { Confirm(); };
}

project_tree::TPointItem* TBrowseArchivePointDialog::ChosenPoint() const {
    return dynamic_cast<project_tree::TPointItem*>(
        const_cast<TBrowseArchivePointDialog*>(this)->Tree().GetSelectedItem());
}

void TBrowseArchivePointDialog::TreeChoice() {
    const project_tree::TPointItem* point = ChosenPoint();
    // Moving through folders keeps a typed name; a point chosen in the tree replaces it.
    if (point == nullptr && typed_) return;
    FolderEdit().setText(point != nullptr ? ToQt(point->ItemName()) : QString{});
    typed_ = false;
}

void TBrowseArchivePointDialog::Confirm() {
    const std::string text = FromQt(FolderEdit().text());
    project_tree::TPointItem* point = typed_ ? nullptr : ChosenPoint();
    if (point != nullptr) {
        chosen_.pointId = point->ItemId();
        chosen_.pointName = point->ItemName();
        chosen_.fields.Clear();
        point->GetRecordValues(chosen_.fields);
    } else if (!FindTyped(text)) {
        ShowControlErrorFmt(FolderEdit(), "\"%s\" - неизвестная точка."_cp, text);
        return;
    }
    SetModalResult(TModalResult::mrOk);
}

bool TBrowseArchivePointDialog::FindTyped(const std::string& text) {
    TDataTreeItem* root = Source().GetRootItem();
    if (root == nullptr) return false;
    root->LoadItems(false, false, false);
    auto* project = root->GetItemCount() > 0 ? dynamic_cast<project_tree::TProjectItem*>(root->GetItem(0)) : nullptr;
    TProjectTreeModule* module = project != nullptr ? project->GetProjectModule() : nullptr;
    if (module == nullptr) return false;
    TDataSet& points = module->CFG_POINTS;
    const WaitCursor wait;
    if (!points.Active()) points.Open();
    // The name as typed, blanks included; else the point's number.
    bool found = points.Locate("POINT_NAME", Variant{text});
    if (!found) {
        if (const std::optional<std::int32_t> number = TryStrToInt(Trim(text))) {
            found = points.Locate("POINT_NO", Variant{*number});
        }
    }
    if (!found) return false;
    chosen_.pointId = points.FieldByName("POINT_ID").AsInteger();
    chosen_.pointName = points.FieldByName("POINT_NAME").AsString();
    chosen_.fields.Assign(DataSetToStrings(points));
    return chosen_.pointId != 0;
}

bool BrowseArchivePoint(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                        bool showDescriptions, TStringList* fields, std::string& pointName, std::int32_t& pointId,
                        QWidget* parent) {
    try {
        TBrowseArchivePointDialog dialog{serverName, projectGuid, projectName, showDescriptions, parent};
        if (dialog.ShowModal() != TModalResult::mrOk) return false;
        const TChosenPoint& point = dialog.Chosen();
        pointId = point.pointId;
        pointName = point.pointName;
        if (fields != nullptr) fields->Assign(point.fields);
        return true;
    } catch (const std::exception& error) {
        HandleException(error);
        return false;
    }
}

// The network dialog.

TBrowseWNetServerDialog::TBrowseWNetServerDialog(QWidget* parent)
    : TCustomDataTreeDialog{parent}, source_{NewOwned<TWNetTreeSource>()}, images_{NewOwned<TImageList>()} {
    setWindowTitle(ToQt("Выбор сервера"_cp));
    SetTitle("Выберите сервер из списка ниже или введите его IP-адрес в поле ввода \"Сервер\"."_cp);
    SetLabel("&Сервер:"_cp);
    // Busy until the network's first enumeration has ended.
    Tree().setCursor(Qt::BusyCursor);
    source_->OnAfterRefresh = [this](TObject&) {
        if (!source_->Busy()) Tree().unsetCursor();
    };
    source_->LoadImages(*images_);
    Tree().SetImages(images_.Get());
    Tree().SetDataSource(source_.Get());
}

TBrowseWNetServerDialog::~TBrowseWNetServerDialog() {
    Tree().SetDataSource(nullptr);
}

void TBrowseWNetServerDialog::TreeChoice() {
    const TDataTreeItem* item = Tree().GetSelectedItem();
    if (item != nullptr && item->ItemType() == wnet_tree::kServer) {
        FolderEdit().setText(ToQt(item->ItemName()));
    } else {
        FolderEdit().clear();
    }
}

bool BrowseNetworkServer(std::string& name, QWidget* parent) {
    TBrowseWNetServerDialog dialog{parent};
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    name = std::string{Trim(FromQt(dialog.FolderEdit().text()))};
    return true;
}

}  // namespace velmora
