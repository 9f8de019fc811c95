#include "desktop/workbench/dialogs/choosers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <stdexcept>

#include "desktop/common/forms/control_message_box.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "platform/base/strings.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {

ChooserServices& Choosers() {
    static ChooserServices services;
    return services;
}

namespace {

using namespace item_type;

TVelServerModule& ModuleOf(const std::string& server, const std::string& projectGuid) {
    if (Choosers().module) return Choosers().module(server, projectGuid);
    return ServerModuleList().FindOrCreate(server, projectGuid);
}

std::unique_ptr<IWorkbenchNavigator> MakeSource(TRootType rootType) {
    if (!Choosers().makeSource) throw std::logic_error{"the choosers have no navigator source"};
    return Choosers().makeSource(rootType);
}

bool FindImage(TVelServerModule& module, std::string_view text, std::int32_t& id) {
    return module.FindMediaId(1, text, id);
}
bool FindSound(TVelServerModule& module, std::string_view text, std::int32_t& id) {
    return module.FindMediaId(2, text, id);
}
template <bool (TVelServerModule::*Find)(std::string_view, std::int32_t&)>
bool FindBy(TVelServerModule& module, std::string_view text, std::int32_t& id) {
    return (module.*Find)(text, id);
}

constexpr ChooserKind kPointChooser{"Выбор точки"_cp,
                                    "Выберите точку из списка или введите обозначение точки в поле ввода ниже."_cp,
                                    "&Точка:"_cp,
                                    TRootType::rtBrowsePoint,
                                    kAggrList,
                                    kPoints,
                                    kPoint,
                                    false,
                                    FindBy<&TVelServerModule::FindPointId>,
                                    "\"%s\" - неизвестная точка."_cp};
constexpr ChooserKind kImageChooser{
    "Выбор изображения"_cp,
    "Выберите изображение из списка или введите название изображения в поле ввода ниже."_cp,
    "Изображение:"_cp,
    TRootType::rtBrowseImage,
    kMediaList,
    kMediaList,
    kMedia,
    true,
    FindImage,
    "\"%s\" - неизвестное изображение."_cp};
constexpr ChooserKind kSoundChooser{
    "Выбор звука"_cp, "Выберите звук из списка или введите название звука в поле ввода ниже."_cp,
    "Звук:"_cp,       TRootType::rtBrowseSound,
    kMediaList,       kMediaList,
    kMedia,           true,
    FindSound,        "\"%s\" - неизвестный звук."_cp};
constexpr ChooserKind kNodeChooser{"Выбор узла"_cp,
                                   "Выберите узел из списка или введите обозначение узла в поле ввода ниже."_cp,
                                   "&Узел:"_cp,
                                   TRootType::rtBrowseNode,
                                   kNodeList,
                                   kNodeList,
                                   kNode,
                                   false,
                                   FindBy<&TVelServerModule::FindNodeId>,
                                   "\"%s\" - неизвестный узел."_cp};
constexpr ChooserKind kProgramChooser{
    "Выбор программы"_cp,
    "Выберите программу из списка или введите название программы в поле ввода ниже."_cp,
    "&Программа:"_cp,
    TRootType::rtBrowseProgram,
    kAggrList,
    kProgramList,
    kProgram,
    true,
    FindBy<&TVelServerModule::FindProgramId>,
    "\"%s\" - неизвестная программа."_cp};
constexpr ChooserKind kSchemeChooser{
    "Выбор мнемосхемы"_cp,
    "Выберите мнемосхему из списка или введите название мнемосхемы в поле ввода ниже."_cp,
    "Мнемосхема:"_cp,
    TRootType::rtBrowseScheme,
    kAggrList,
    kSchemeList,
    kScheme,
    true,
    FindBy<&TVelServerModule::FindSchemeId>,
    "\"%s\" - неизвестная мнемосхема."_cp};
constexpr ChooserKind kSchemeTemplateChooser{
    "Выбор шаблона мнемосхемы"_cp,
    "Выберите шаблон мнемосхемы из списка или введите название шаблона в поле ввода ниже."_cp,
    "&Шаблон:"_cp,
    TRootType::rtBrowseSchemeTemplate,
    kAggrList,
    kSchemeList,
    kScheme,
    true,
    FindBy<&TVelServerModule::FindSchemeId>,
    "\"%s\" - неизвестный шаблон мнемосхемы."_cp};
constexpr ChooserKind kEventChooser{"Выбор события"_cp,
                                    "Выберите событие из списка или введите обозначение события в поле ввода ниже."_cp,
                                    "&Событие:"_cp,
                                    TRootType::rtBrowseEvent,
                                    kAggrList,
                                    kEvents,
                                    kEvent,
                                    false,
                                    FindBy<&TVelServerModule::FindEventId>,
                                    "\"%s\" - неизвестное событие."_cp};

}  // namespace

// The base.

TCustomWorkbenchDialog::TCustomWorkbenchDialog(TRootType rootType, QWidget* parent)
    : TCustomDataTreeDialog{parent}, source_{MakeSource(rootType)} {
    source_->SetRootType(rootType);
    if (Choosers().groupMode) source_->SetGroupMode(Choosers().groupMode());
    TImageList* images = Choosers().images ? Choosers().images() : nullptr;
    if (images == nullptr) {
        ownImages_ = NewOwned<TImageList>();
        source_->Source().LoadImages(*ownImages_);
        images = ownImages_.Get();
    }
    Tree().SetImages(images);
    Tree().SetDataSource(&source_->Source());
    source_->BindView(&Tree());
}

TCustomWorkbenchDialog::~TCustomWorkbenchDialog() {
    source_->BindView(nullptr);
    Tree().SetDataSource(nullptr);
}

// The object choosers.

TBrowseObjectDialog::TBrowseObjectDialog(const ChooserKind& kind, const std::string& serverName,
                                         const std::string& projectGuid, std::int32_t startId, QWidget* parent)
    : TCustomWorkbenchDialog{kind.rootType, parent},
      kind_{kind},
      module_{ModuleOf(serverName, projectGuid)},
      serverName_{serverName},
      projectGuid_{projectGuid},
      startId_{startId} {
    setWindowTitle(ToQt(kind.caption));
    SetTitle(kind.title);
    SetLabel(kind.label);
    Tree().SetShowDescriptions(true);
    // Only the user's edits: the selection sets the text itself.
    Connect(&FolderEdit(), &QLineEdit::textEdited, this, [this] { chosenId_ = 0; });
    OpenAction().OnExecute = [this] { Confirm(); };
}

void TBrowseObjectDialog::OpenProject(const std::string& projectName) {
    WorkbenchTreeSource1().OpenProject(serverName_, projectGuid_, kind_.expandProject, projectName);
}

void TBrowseObjectDialog::SelectInitialItem() {
    using enum TDataTreeFindOption;
    const bool byAggrs = WorkbenchTreeSource1().GroupMode() == TGroupMode::gmAggrs;
    const auto findFolder = [this](std::int32_t folder) {
        return Tree().FindNode(nullptr, folder, TDataTreeFindParam::fpItemType,
                               {foLoadItems, foHourGlass, foDown, foSelect, foExpand});
    };
    TTreeNode* found = findFolder(byAggrs ? kind_.folderByAggrs : kind_.folderByTables);
    // A tree without folders, such as the libraries' templates, still starts in the kind's own folder.
    if (found == nullptr && kind_.folderByAggrs != kind_.folderByTables) {
        found = findFolder(byAggrs ? kind_.folderByTables : kind_.folderByAggrs);
    }
    if (found != nullptr) {
        if (startId_ != 0) {
            Tree().FindNode(found, startId_, TDataTreeFindParam::fpItemId,
                            {foLoadItems, foHourGlass, foDown, foSelect, foExpand, foOnlyChildren});
        }
        TreeChoice();
    }
    // Nothing chosen yet, or a tree with nothing to choose from: what the user types is a name for the field, not a
    // search in the tree.
    if (chosenId_ == 0) FolderEdit().setFocus();
}

void TBrowseObjectDialog::TreeChoice() {
    const TDataTreeItem* item = Tree().GetSelectedItem();
    if (item != nullptr && item->ItemType() == kind_.accepted) {
        FolderEdit().setText(ToQt(item->ItemName()));
        chosenId_ = item->ItemId();
    } else {
        FolderEdit().clear();
        chosenId_ = 0;
    }
}

void TBrowseObjectDialog::Confirm() {
    if (chosenId_ == 0) {
        const std::string text = FromQt(FolderEdit().text());
        std::int32_t found = 0;
        if (!kind_.lookup(module_, text, found)) {
            ShowControlErrorFmt(FolderEdit(), kind_.unknownText, text);
            return;
        }
        chosenId_ = found;
    }
    SetModalResult(TModalResult::mrOk);
}

TBrowsePointDialog::TBrowsePointDialog(const std::string& serverName, const std::string& projectGuid,
                                       std::int32_t startId, QWidget* parent)
    : TBrowseObjectDialog{kPointChooser, serverName, projectGuid, startId, parent} {}
TBrowseImageDialog::TBrowseImageDialog(const std::string& serverName, const std::string& projectGuid,
                                       std::int32_t startId, QWidget* parent)
    : TBrowseObjectDialog{kImageChooser, serverName, projectGuid, startId, parent} {}
TBrowseSoundDialog::TBrowseSoundDialog(const std::string& serverName, const std::string& projectGuid,
                                       std::int32_t startId, QWidget* parent)
    : TBrowseObjectDialog{kSoundChooser, serverName, projectGuid, startId, parent} {}
TBrowseNodeDialog2::TBrowseNodeDialog2(const std::string& serverName, const std::string& projectGuid,
                                       std::int32_t startId, QWidget* parent)
    : TBrowseObjectDialog{kNodeChooser, serverName, projectGuid, startId, parent} {}
TBrowseProgramDialog::TBrowseProgramDialog(const std::string& serverName, const std::string& projectGuid,
                                           std::int32_t startId, QWidget* parent)
    : TBrowseObjectDialog{kProgramChooser, serverName, projectGuid, startId, parent} {}
TBrowseSchemeDialog::TBrowseSchemeDialog(const std::string& serverName, const std::string& projectGuid,
                                         std::int32_t startId, QWidget* parent)
    : TBrowseObjectDialog{kSchemeChooser, serverName, projectGuid, startId, parent} {}
TBrowseSchemeDialog::TBrowseSchemeDialog(const ChooserKind& kind, const std::string& serverName,
                                         const std::string& projectGuid, std::int32_t startId, QWidget* parent)
    : TBrowseObjectDialog{kind, serverName, projectGuid, startId, parent} {}
TBrowseSchemeTemplateDialog::TBrowseSchemeTemplateDialog(const std::string& serverName, const std::string& projectGuid,
                                                         std::int32_t startId, QWidget* parent)
    : TBrowseSchemeDialog{kSchemeTemplateChooser, serverName, projectGuid, startId, parent} {}
TBrowseEventDialog::TBrowseEventDialog(const std::string& serverName, const std::string& projectGuid,
                                       std::int32_t startId, QWidget* parent)
    : TBrowseObjectDialog{kEventChooser, serverName, projectGuid, startId, parent} {}

namespace {

template <class Dialog>
bool Browse(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
            std::int32_t& id) {
    // Over the window that asks, as every modal window of the program stands.
    Dialog dialog{serverName, projectGuid, id, QApplication::activeWindow()};
    dialog.OpenProject(projectName);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    id = dialog.ChosenId();
    return true;
}

}  // namespace

bool BrowsePoint(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                 std::int32_t& id) {
    return Browse<TBrowsePointDialog>(serverName, projectGuid, projectName, id);
}
bool BrowseImage(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                 std::int32_t& id) {
    return Browse<TBrowseImageDialog>(serverName, projectGuid, projectName, id);
}
bool BrowseSound(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                 std::int32_t& id) {
    return Browse<TBrowseSoundDialog>(serverName, projectGuid, projectName, id);
}
bool BrowseNode(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                std::int32_t& id) {
    return Browse<TBrowseNodeDialog2>(serverName, projectGuid, projectName, id);
}
bool BrowseProgram(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                   std::int32_t& id) {
    return Browse<TBrowseProgramDialog>(serverName, projectGuid, projectName, id);
}
bool BrowseScheme(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                  std::int32_t& id) {
    return Browse<TBrowseSchemeDialog>(serverName, projectGuid, projectName, id);
}
bool BrowseSchemeTemplate(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                          std::int32_t& id) {
    return Browse<TBrowseSchemeTemplateDialog>(serverName, projectGuid, projectName, id);
}
bool BrowseEvent(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                 std::int32_t& id) {
    return Browse<TBrowseEventDialog>(serverName, projectGuid, projectName, id);
}

// The project chooser.

TOpenProjectForm::TOpenProjectForm(QWidget* parent) : TCustomWorkbenchDialog{TRootType::rtBrowseProject, parent} {
    setWindowTitle(ToQt("Выбор проекта"_cp));
    SetTitle(
        "Выберите проект из списка ниже. Нажмите кнопку \"Добавить сервер\", если нужного сервера проектов нет в "
        "списке."_cp);
    SetLabel("&Проект:"_cp);
    RecentHistory1().SetMaxFiles(25);
    auto* addServer = new QPushButton{ToQt("&Добавить сервер..."_cp)};
    for (QBoxLayout* row : findChildren<QBoxLayout*>()) {
        if (row->indexOf(&OkButton()) >= 0) {
            row->insertWidget(0, addServer);
            break;
        }
    }
    Connect(addServer, &QPushButton::clicked, this, [this] {
        std::string name;
        const bool asked = AskServer ? AskServer(name) : BrowseNetworkServer(name, this);
        if (!asked || name.empty()) return;
        if (TDataTreeItem* server = WorkbenchTreeSource1().AddServer(name)) Tree().SelectItem(server);
    });
    Connect(&FolderEdit(), &QLineEdit::textEdited, this, [this] { chosen_ = nullptr; });
}

void TOpenProjectForm::TreeChoice() {
    TDataTreeItem* item = Tree().GetSelectedItem();
    if (item != nullptr && WorkbenchTreeSource1().ProjectOf(*item)) {
        FolderEdit().setText(ToQt(item->GetDisplayName()));
        chosen_ = item;
    } else {
        FolderEdit().clear();
        chosen_ = nullptr;
    }
}

bool ChooseProject(TRecentProjects& recentProjects, TRecentServers& recentServers, TChosenProject& chosen,
                   QWidget* parent) {
    TOpenProjectForm form{parent};
    form.RecentHistory1().Assign(recentProjects);
    form.RecentServers1().Assign(recentServers);
    form.Tree().RefreshSource();
    if (form.ShowModal() != TModalResult::mrOk) return false;
    recentServers.Assign(form.RecentServers1());
    chosen = {};
    if (TDataTreeItem* item = form.ChosenItem()) {
        chosen.project = form.WorkbenchTreeSource1().ProjectOf(*item);
    } else {
        chosen.typedText = std::string{Trim(FromQt(form.FolderEdit().text()))};
    }
    return true;
}

}  // namespace velmora
