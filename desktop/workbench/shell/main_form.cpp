#include "desktop/workbench/shell/main_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/common/browse/network_client_loop.h"
#include "desktop/common/browse/project_tree.h"
#include "desktop/common/datagrid/tree/tree_grid_view.h"
#include "desktop/common/datatree/views/list_view.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/common/dialogs/standard_commands.h"
#include "desktop/common/forms/form_placement.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/debug_cycle_boxes.h"
#include "desktop/workbench/shell/editor_interfaces.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "desktop/workbench/shell/event_log_pane.h"
#include "desktop/workbench/shell/explorer_pages.h"
#include "desktop/workbench/shell/frames/inspector_frame.h"
#include "desktop/workbench/shell/frames/palette_frame.h"
#include "desktop/workbench/shell/output_pane.h"
#include "desktop/workbench/shell/shell_icons.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/base/ini_file.h"
#include "platform/base/strings.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/stock/edit.h"
#include "platform/os/cp1251.h"
#include "platform/remote/net/hosts.h"
#include "platform/ui/actions.h"
#include "platform/ui/application.h"
#include "platform/ui/control_host.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

TMainForm* instance = nullptr;

// What a view offers: the widget itself, or the grid that an explorer page hosts.
template <class Interface>
Interface* ViewAs(QWidget* view) {
    if (auto* const own = dynamic_cast<Interface*>(view)) return own;
    auto* const host = dynamic_cast<ControlHost*>(view);
    return host != nullptr ? dynamic_cast<Interface*>(host->Control()) : nullptr;
}

constexpr std::string_view kApplicationTitle = "Среда разработки Велмора-САУ"_cp;
constexpr int kRefreshDelay = 250;  // ms of rest after a selection change
constexpr int kFreeCentre = 150;    // pixels that the panel docks leave to the centre
constexpr int kTabMenuGroup = 55;
constexpr int kProjectMenuGroup = 30;  // the project menu, which a tree item's main menu replaces

// The explorer's list columns.
constexpr int kNameColumnWidth = 200;
constexpr int kDescriptionColumnWidth = 500;

struct StatusPanelLook {
    int width;  // 0 stretches
    std::string_view hint;
};
constexpr std::array<StatusPanelLook, kStatusPanelCount> kStatusPanels = {{
    {180, ""},
    {150, "Проект изменен. Требуется загрузить новую конфигурацию на узлы."_cp},
    {0, ""},
    {190, "Обнаружены изменения, сделанные другими пользователями.\rЩелкните здесь для обновления проекта."_cp},
    {60, "Сейчас этот проект редактируют:\r"_cp},
    {200, "Текущий пользователь"_cp},
}};

// Line breaks of the stored hints, as a tool tip shows them.
QString HintText(std::string_view hint) {
    return ToQt(ReplaceStr(hint, "\r", "\n"));
}

// A panel of the status bar: an optional picture before the text, and a double click.
class StatusLabel : public QLabel {
public:
    StatusLabel() : icon_{new QLabel{this}} {
        icon_->setGeometry(2, 2, 16, 16);
        icon_->hide();
    }

    std::function<void()> onDoubleClick;

    void SetIcon(int index) {
        if (index == iconIndex_) return;
        iconIndex_ = index;
        icon_->setPixmap(index >= 0 ? ToolbarImage(index) : QPixmap{});
        icon_->setVisible(index >= 0);
        setIndent(index >= 0 ? 20 : -1);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* /*event*/) override {
        if (onDoubleClick) Guarded(onDoubleClick);
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        icon_->move(2, (height() - icon_->height()) / 2);
    }

private:
    QLabel* icon_;
    int iconIndex_ = -1;
};

}  // namespace

// A panel that collapses to a button on its dock's edge; the button opens it over the centre until it loses focus.
struct TMainForm::AutoHide {
    QToolButton* button = nullptr;
    Qt::DockWidgetArea area = Qt::LeftDockWidgetArea;
};

TMainForm* TMainForm::Instance() {
    return instance;
}

TMainForm::TMainForm(MainFormPaths paths, QWidget* parent)
    : TExtendedForm{parent},
      paths_{std::move(paths)},
      frame_{new QMainWindow{this, Qt::Widget}},
      navigator_{MakeNavigator(TRootType::rtSimple)},
      smallTreeImages_{NewOwned<TImageList>()} {
    instance = this;
    setObjectName("MainForm");
    setWindowTitle(ToQt(kApplicationTitle));
    // A main window is always made a window of its own; here it is the form's client.
    frame_->setWindowFlags(Qt::Widget);
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    frame_->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    resize(1000, 700);

    navigator_->Source().LoadImages(*smallTreeImages_);
    navigator_->OnCreateEditorWindow = [this](const EditorTabKey& key) { return &FindOrCreateEditorTab(key); };
    navigator_->OnFindEditorWindow = [this](const EditorTabKey& key) { return FindEditorTab(key); };
    navigator_->OnChangeProject = [this] {
        UpdateTitle();
        OutputClear();
        QTimer::singleShot(0, this, [this] { Guarded([this] { Refresh(); }); });
    };
    navigator_->OnAfterChangeRootType = [this] {
        UpdateTitle();
        PlaceRecentProjects();
    };
    navigator_->Source().OnError = [this](TObject&, const std::string& message, bool& handled) {
        if (explorer_ != nullptr && explorer_->currentWidget() != nullptr) explorer_->currentWidget()->update();
        AppMessageBox(message, Caption(), TMessageIcon::Error, {TModalResult::mrOk});
        handled = true;
    };
    navigator_->Source().OnMessageBox = [this](TObject&, const TMessageBox& box, TModalResult& result) {
        TMessageBox captioned = box;
        captioned.caption = Caption();
        result = ShowMessageBox(captioned);
    };
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(kRefreshDelay);
    Connect(&refreshTimer_, &QTimer::timeout, this, [this] { Refresh(); });

    BuildActions();
    BuildPanels();
    BuildCentre();
    BuildMenus();
    BuildToolbars();
    BuildStatusBar();
    SetOutputPaneHost({.frame = output_, .show = [this] {
                           const bool wasVisible = !Panel("OutputPanel")->isHidden();
                           SetPanelVisible("OutputPanel", true);
                           if (!wasVisible) GiveOutputReadableShare();
                           return wasVisible;
                       }});

    Placement().Restore(kWorkbenchSettingsKey);
    PlaceRecentProjects();  // also without stored settings
    profiles_.AddDefaults();
    ApplyStartProfile();

    const SettingsKey support{SettingsRoot::Machine, kProductSettingsKey};
    if (support.Exists()) {
        supportUrl_ = support.ReadText("SupportUrl").value_or("");
        QAction* const item = FindAction("HelpSupport1");
        if (const auto caption = support.ReadText("SupportMenu")) item->setText(ToQt(*caption));
        if (const auto hint = support.ReadText("SupportHint")) item->setStatusTip(ToQt(*hint));
    }
    SetKeyPreview(true);
    SetAcceptFiles(true);
    UpdateTitle();
    // Last: a failing load of the tree reports itself in a message box, whose loop updates the actions.
    // The second navigator reads the tree when it is first shown, so that a failing load is told once.
    trees_[0]->SetDataSource(&navigator_->Source());
    const auto attachSecond = [this] {
        if (trees_[1]->DataSource() == nullptr && !Panel("ProjectPanel2")->isHidden()) {
            trees_[1]->SetDataSource(&navigator_->Source());
        }
    };
    Connect(Panel("ProjectPanel2"), &QDockWidget::visibilityChanged, this, attachSecond);
    attachSecond();
}

TMainForm::~TMainForm() {
    destroying_ = true;
    refreshTimer_.stop();
    SetOutputPaneHost({});
    for (TDataTreeView* tree : trees_) {
        if (tree != nullptr) tree->SetDataSource(nullptr);
    }
    while (tabs_->count() > 1) delete tabs_->widget(tabs_->count() - 1);
    // The panels go while the window is whole: a dock that goes hides itself and tells its toggle.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    delete frame_;
    frame_ = nullptr;
    if (instance == this) instance = nullptr;
}

std::string TMainForm::Caption() const {
    return FromQt(windowTitle());
}

void TMainForm::UpdateTitle() {
    std::string title{kApplicationTitle};
    const std::optional<TRecentProject> shown = navigator_->ShownProject();
    if (navigator_->RootType() == TRootType::rtSimple && shown) {
        title = shown->name + " на "_cp + (IsLocalHostName(shown->server) ? std::string{"127.0.0.1"} : shown->server) +
                " - " + title;
    }
    setWindowTitle(ToQt(title));
}

void TMainForm::OpenProject(const std::string& server, const std::string& projectGuid, const std::string& projectName) {
    navigator_->OpenProject(server, projectGuid, true, projectName);
}

// Panels and tool bars.

QDockWidget* TMainForm::Panel(std::string_view name) const {
    const auto found = panels_.find(std::string{name});
    return found != panels_.end() ? found->second : nullptr;
}

QToolBar* TMainForm::Toolbar(std::string_view name) const {
    const auto found = toolbars_.find(std::string{name});
    return found != toolbars_.end() ? found->second : nullptr;
}

QAction* TMainForm::FindAction(std::string_view name) const {
    const auto found = actions_.find(std::string{name});
    return found != actions_.end() ? found->second : nullptr;
}

QDockWidget& TMainForm::AddPanel(std::string_view name, std::string_view caption, Qt::DockWidgetArea area,
                                 QWidget* content) {
    auto* const panel = new QDockWidget{ToQt(caption), frame_};
    panel->setObjectName(ToQt(name));
    if (content == nullptr) {
        const auto& factory = Plugins().panels[std::string{name}];
        content = factory ? factory(panel) : new QWidget{panel};
    }
    panel->setWidget(content);
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    Connect(panel, &QDockWidget::customContextMenuRequested, this,
            [this, panel](QPoint point) { ShowPanelMenu(*panel, panel->mapToGlobal(point)); });
    frame_->addDockWidget(area, panel);
    panel->installEventFilter(this);
    panels_[std::string{name}] = panel;
    TrackVisibility(*panel, name);
    return *panel;
}

void TMainForm::TrackVisibility(QWidget& widget, std::string_view name) {
    QAction* const toggle = qobject_cast<QDockWidget*>(&widget) != nullptr
                                ? static_cast<QDockWidget&>(widget).toggleViewAction()
                                : static_cast<QToolBar&>(widget).toggleViewAction();
    Connect(toggle, &QAction::toggled, this, [this, &widget, entry = std::string{name}](bool visible) {
        // Only what the user hid or showed: a window that closes hides its panels without hiding them itself.
        if (applyingProfile_ > 0 || destroying_ || visible == widget.isHidden() || !isVisible()) return;
        profiles_.SetVisible(currentProfile_, entry, visible);
        LimitDockSizes();
    });
}

void TMainForm::SetPanelVisible(std::string_view name, bool visible) {
    if (applyingProfile_ == 0 && !destroying_) {
        profiles_.SetVisible(currentProfile_, name, visible);
        QTimer::singleShot(0, this, [this] { Guarded([this] { LimitDockSizes(); }); });
    }
    if (QDockWidget* const panel = Panel(name)) {
        if (visible) {
            if (const auto hide = autoHides_.find(panel); hide != autoHides_.end()) {
                hide->second->button->show();
                return;
            }
            panel->show();
            panel->raise();
        } else {
            panel->hide();
        }
    } else if (QToolBar* const bar = Toolbar(name)) {
        bar->setVisible(visible);
    }
}

// A panel's command brings the keys into the panel, shown or not yet, so that its list is reached without the mouse;
// given while the keys are in it, it hides the panel and hands them back to the editor.
void TMainForm::TogglePanel(std::string_view name) {
    QDockWidget* const panel = Panel(name);
    if (panel == nullptr) return;
    QWidget* const keys = QApplication::focusWidget();
    const bool holdsKeys = keys != nullptr && panel->isAncestorOf(keys);
    if (const auto hide = autoHides_.find(panel); hide != autoHides_.end()) {
        if (!holdsKeys) {
            SetPanelVisible(name, true);
            hide->second->button->click();
        } else {
            panel->hide();
            FocusCurrentTab();
        }
        return;
    }
    if (!panel->isHidden() && holdsKeys) {
        SetPanelVisible(name, false);
        FocusCurrentTab();
        return;
    }
    if (panel->isHidden()) SetPanelVisible(name, true);
    panel->raise();
    if (panel->isFloating()) panel->activateWindow();
    if (QWidget* const content = panel->widget(); content != nullptr && !FocusFirstControl(*content)) {
        content->setFocus(Qt::ShortcutFocusReason);
    }
}

void TMainForm::ApplyProfile(DesktopProfile profile) {
    // Hiding and showing panels hands their room to their neighbours; each profile keeps the sizes it was left with.
    if (applyingProfile_ == 0) RememberDockSizes();
    currentProfile_ = profile;
    const bool outputWasVisible = !Panel("OutputPanel")->isHidden();
    ++applyingProfile_;
    frame_->setUpdatesEnabled(false);
    for (const std::string_view entry : kProfileEntries) SetPanelVisible(entry, profiles_.IsVisible(profile, entry));
    frame_->setUpdatesEnabled(true);
    --applyingProfile_;
    // The panels just shown get their room on the layout's next pass, which would share the row out anew.
    if (!dockSizesPending_) {
        dockSizesPending_ = true;
        QTimer::singleShot(0, this, [this] {
            dockSizesPending_ = false;
            Guarded([this] { RestoreDockSizes(); });
        });
    }
    // Back beside the editor's panels after the debugger's, the messages would keep the share they last had.
    if (!outputWasVisible && !Panel("OutputPanel")->isHidden()) GiveOutputReadableShare();
    LimitDockSizes();
}

void TMainForm::RememberDockSizes() {
    // Until the sizes of the profile just applied are back, the panels show no sizes of it.
    if (!isVisible() || destroying_ || dockSizesPending_) return;
    for (const auto& [name, panel] : panels_) {
        if (panel->isHidden() || panel->isFloating()) continue;
        // Panels that share a place as tabs have its size; only the tab in front keeps its size up to date.
        QWidget* shown = panel;
        for (QDockWidget* const tab : frame_->tabifiedDockWidgets(panel))
            if (!tab->visibleRegion().isEmpty()) shown = tab;
        profiles_.SetSize(currentProfile_, name, {.width = shown->width(), .height = shown->height()});
    }
}

void TMainForm::RestoreDockSizes() {
    QList<QDockWidget*> docked;
    QList<int> widths;
    QList<int> heights;
    for (const auto& [name, panel] : panels_) {
        if (panel->isHidden() || panel->isFloating()) continue;
        if (const auto size = profiles_.Size(currentProfile_, name)) {
            docked.append(panel);
            widths.append(size->width);
            heights.append(size->height);
        }
    }
    if (docked.isEmpty()) return;
    frame_->resizeDocks(docked, widths, Qt::Horizontal);
    frame_->resizeDocks(docked, heights, Qt::Vertical);
}

// Opening beside the editors' panels, the messages take a readable share of the row.
void TMainForm::GiveOutputReadableShare() {
    QDockWidget* const panel = Panel("OutputPanel");
    const int readable = frame_->width() / 2;
    if (!panel->isFloating() && panel->width() < readable) frame_->resizeDocks({panel}, {readable}, Qt::Horizontal);
}

void TMainForm::ApplyStartProfile() {
    ApplyProfile(DesktopProfile::Explorer);
    // These three come only when asked for, whatever the profile says.
    for (const char* name : {"OutputPanel", "DebugVarsPanel", "DebugServicePanel"}) Panel(name)->hide();
}

void TMainForm::ShowPanelMenu(QDockWidget& panel, QPoint globalPosition) {
    QMenu menu;
    QAction* const dockable = menu.addAction(ToQt("&Прикреплять к главному окну"_cp));
    dockable->setCheckable(true);
    dockable->setChecked(panel.allowedAreas() != Qt::NoDockWidgetArea);
    QAction* const autoHide = menu.addAction(ToQt("&Скрывать, если не активна"_cp));
    autoHide->setCheckable(true);
    autoHide->setChecked(PanelAutoHide(panel));
    autoHide->setEnabled(!panel.isFloating() || PanelAutoHide(panel));
    QAction* const hide = menu.addAction(ToQt("Скр&ыть"_cp));
    QAction* const chosen = menu.exec(globalPosition);
    if (chosen == dockable) SetPanelDockable(panel, !dockable->isChecked());
    if (chosen == autoHide) SetPanelAutoHide(panel, !autoHide->isChecked());
    if (chosen == hide) {
        if (PanelAutoHide(panel)) SetPanelAutoHide(panel, false);
        SetPanelVisible(FromQt(panel.objectName()), false);
    }
}

void TMainForm::SetPanelDockable(QDockWidget& panel, bool dockable) {
    if (dockable) {
        panel.setAllowedAreas(Qt::AllDockWidgetAreas);
        return;
    }
    if (PanelAutoHide(panel)) SetPanelAutoHide(panel, false);
    panel.setAllowedAreas(Qt::NoDockWidgetArea);
    panel.setFloating(true);
}

bool TMainForm::PanelAutoHide(const QDockWidget& panel) const {
    return autoHides_.contains(const_cast<QDockWidget*>(&panel));
}

void TMainForm::SetPanelAutoHide(QDockWidget& panel, bool autoHide) {
    if (autoHide == PanelAutoHide(panel)) return;
    if (!autoHide) {
        std::unique_ptr<AutoHide> hide = std::move(autoHides_[&panel]);
        autoHides_.erase(&panel);
        delete hide->button;
        panel.setFloating(false);
        frame_->addDockWidget(hide->area, &panel);
        panel.show();
        return;
    }
    auto hide = std::make_unique<AutoHide>();
    hide->area = frame_->dockWidgetArea(&panel);
    const std::string barName = std::string{"AutoHide"} + std::to_string(static_cast<int>(hide->area));
    QToolBar* bar = frame_->findChild<QToolBar*>(ToQt(barName), Qt::FindDirectChildrenOnly);
    if (bar == nullptr) {
        bar = new QToolBar{frame_};
        bar->setObjectName(ToQt(barName));
        bar->setMovable(false);
        const Qt::ToolBarArea edge = hide->area == Qt::LeftDockWidgetArea    ? Qt::LeftToolBarArea
                                     : hide->area == Qt::RightDockWidgetArea ? Qt::RightToolBarArea
                                     : hide->area == Qt::TopDockWidgetArea   ? Qt::TopToolBarArea
                                                                             : Qt::BottomToolBarArea;
        frame_->addToolBar(edge, bar);
    }
    hide->button = new QToolButton{bar};
    hide->button->setText(panel.windowTitle());
    bar->addWidget(hide->button);
    bar->show();
    Connect(hide->button, &QToolButton::clicked, this, [this, &panel] {
        // Over the centre, along the edge the panel was docked to.
        const QRect centre{frame_->centralWidget()->mapToGlobal(QPoint{0, 0}), frame_->centralWidget()->size()};
        const QSize size = panel.size();
        QRect place{centre.topLeft(), size};
        const Qt::DockWidgetArea area = autoHides_.at(&panel)->area;
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) place.setHeight(centre.height());
        if (area == Qt::RightDockWidgetArea) place.moveRight(centre.right());
        if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) place.setWidth(centre.width());
        if (area == Qt::BottomDockWidgetArea) place.moveBottom(centre.bottom());
        panel.setGeometry(place);
        panel.show();
        panel.raise();
        panel.activateWindow();
        panel.setFocus();
        if (panel.widget() != nullptr) panel.widget()->setFocus();
    });
    autoHides_[&panel] = std::move(hide);
    panel.setFloating(true);
    panel.hide();
}

void TMainForm::LimitDockSizes() {
    const QSize client = frame_->size();
    const auto extent = [this](Qt::DockWidgetArea area, Qt::Orientation orientation) {
        int size = 0;
        for (const auto& [name, panel] : panels_) {
            if (panel->isHidden() || panel->isFloating() || frame_->dockWidgetArea(panel) != area) continue;
            size = std::max(size, orientation == Qt::Horizontal ? panel->width() : panel->height());
        }
        return size;
    };
    const int toolbarsHeight = frame_->menuWidget() != nullptr ? frame_->menuWidget()->height() : 0;
    const struct {
        Qt::DockWidgetArea area, opposite;
        Qt::Orientation orientation;
    } kDocks[] = {{Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::Horizontal},
                  {Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea, Qt::Horizontal},
                  {Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea, Qt::Vertical},
                  {Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea, Qt::Vertical}};
    for (const auto& dock : kDocks) {
        const int whole = dock.orientation == Qt::Horizontal ? client.width() : client.height() - toolbarsHeight;
        const int limit = whole - kFreeCentre - extent(dock.opposite, dock.orientation);
        if (limit <= 0 || extent(dock.area, dock.orientation) <= limit) continue;
        QList<QDockWidget*> docked;
        QList<int> sizes;
        for (const auto& [name, panel] : panels_) {
            if (panel->isHidden() || panel->isFloating() || frame_->dockWidgetArea(panel) != dock.area) continue;
            docked.append(panel);
            sizes.append(limit);
        }
        frame_->resizeDocks(docked, sizes, dock.orientation);
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (destroying_) return TExtendedForm::eventFilter(watched, event);
    if (auto* const panel = qobject_cast<QDockWidget*>(watched)) {
        if (event->type() == QEvent::Resize && !panel->isFloating() && !destroying_) {
            QTimer::singleShot(0, this, [this] { Guarded([this] { LimitDockSizes(); }); });
        }
        return TExtendedForm::eventFilter(watched, event);
    }
    // Editing a cycle box starts from its bare number.
    if (event->type() == QEvent::FocusIn && cycleLimit_ != nullptr && cycleSize_ != nullptr) {
        for (QComboBox* const box : {cycleLimit_, cycleSize_}) {
            if (watched != box && watched != box->lineEdit()) continue;
            const std::string text = FromQt(box->currentText());
            box->setEditText(ToQt(box == cycleLimit_ ? CycleLimitEditText(text) : CycleSizeEditText(text)));
        }
    }
    // A middle click on an item that opens nothing by itself brings the explorer to the front, which lists it.
    if (watched == trees_[0]->viewport()) {
        if (event->type() == QEvent::MouseButtonPress && tabs_ != nullptr &&
            static_cast<QMouseEvent&>(*event).button() == Qt::MiddleButton) {
            TTreeNode* node = nullptr;
            const TDataTreeItem* const item =
                trees_[0]->GetItemAt(static_cast<QMouseEvent&>(*event).position().toPoint(), node);
            if (item != nullptr && !item->CanClickItem()) tabs_->setCurrentIndex(0);
        }
        return TExtendedForm::eventFilter(watched, event);
    }
    if (watched == tabs_->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto& mouse = static_cast<QMouseEvent&>(*event);
        const int index = tabs_->tabBar()->tabAt(mouse.position().toPoint());
        if (index >= 0 && mouse.button() == Qt::MiddleButton) {
            Guarded([&] { CloseTab(index); });
            return true;
        }
        if (index >= 0 && mouse.button() == Qt::RightButton) {
            tabs_->setCurrentIndex(index);
            Guarded([&] { ShowTabMenu(index, mouse.globalPosition().toPoint()); });
            return true;
        }
    }
    if (watched == tabs_->tabBar() && event->type() == QEvent::ToolTip) {
        const auto& help = static_cast<QHelpEvent&>(*event);
        UpdateTabHint(tabs_->tabBar()->tabAt(help.pos()));
    }
    return TExtendedForm::eventFilter(watched, event);
}

// Construction.

QAction& TMainForm::AddAction(std::string_view name, QAction* action) {
    action->setObjectName(ToQt(name));
    actions_[std::string{name}] = action;
    return *action;
}

QAction& TMainForm::PlainAction(std::string_view name, std::string_view caption, std::function<void()> execute,
                                std::vector<std::string_view> shortCuts) {
    auto* const action = new Action{this, caption};
    action->OnExecute = std::move(execute);
    std::vector<TShortCut> keys;
    for (const std::string_view key : shortCuts) keys.push_back(TextToShortCut(key));
    if (!keys.empty()) action->SetShortCuts(std::move(keys));
    return AddAction(name, action);
}

// A registered action under the name, else the shell's own, else a hidden entry.
QAction* TMainForm::Placed(std::string_view name) {
    if (QAction* const own = FindAction(name)) return own;
    const auto lent = Plugins().placedActions.find(std::string{name});
    if (lent != Plugins().placedActions.end() && lent->second) {
        if (QAction* const action = lent->second()) return actions_[std::string{name}] = action;
    }
    const auto registered = Plugins().actions.find(std::string{name});
    if (registered != Plugins().actions.end() && registered->second) {
        return &AddAction(name, registered->second(this));
    }
    auto* const absent = new QAction{this};
    absent->setVisible(false);
    absent->setEnabled(false);
    return &AddAction(name, absent);
}

void TMainForm::BuildActions() {
    // Registered actions take the place of the shell's own.
    for (const auto& [name, make] : Plugins().actions) {
        if (make) AddAction(name, make(this));
    }
    BuildShellActions();

    // The step that follows input: menu merge, inspector, editor context, enabling, status bar.
    auto* const idle = new Action{this, {}};
    idle->setVisible(false);
    idle->OnExecute = [] {};
    idle->OnUpdate = [this](Action&) { IdleUpdate(); };
    AddAction("IdleUpdate", idle);
}

void TMainForm::AddEntries(QMenu& menu, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        if (name == "|") {
            menu.addSeparator();
        } else {
            menu.addAction(Placed(name));
        }
    }
}

// A sub-menu none of whose entries shows goes with them; "Добавить новый элемент" says so inside instead.
void TMainForm::HideEmptySubmenus(QMenu& menu) {
    for (QAction* const item : menu.actions()) {
        const QMenu* const submenu = item->menu();
        if (submenu == nullptr || item->objectName() == "ProjectAddNew") continue;
        item->setVisible(std::ranges::any_of(
            submenu->actions(), [](const QAction* entry) { return entry->isVisible() && !entry->isSeparator(); }));
    }
}

void TMainForm::BuildMenus() {
    QMenuBar* const bar = new QMenuBar{frame_};
    bar->setObjectName("MenuBar");
    frame_->setMenuBar(bar);
    const auto top = [&](std::string_view caption, int group) {
        QMenu* const menu = bar->addMenu(ToQt(caption));
        SetGroupIndex(*menu->menuAction(), group);
        Connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            MergeMenu();
            SelectExplorerPage();
            HideEmptySubmenus(*menu);
        });
        return menu;
    };
    const auto sub = [&](QMenu& parent, std::string_view head, std::string_view caption) {
        QMenu* const menu = parent.addMenu(ToQt(caption));
        menu->menuAction()->setObjectName(ToQt(head));
        return menu;
    };

    QMenu* const file = top("&Файл"_cp, 1);
    AddEntries(*sub(*file, "FileNew1", "Созд&ать"_cp),
               {"FileNewEmpty1", "FileExtractProject1", "FileNewRedundant1", "FileNewCopy1"});
    AddEntries(*sub(*file, "FileAdd1", "&Открыть"_cp), {"FileOpen1", "FileAddProject1"});
    AddEntries(*file, {"FileClose1", "FileCloseAll1", "|", "FileSave1", "FileSaveAll1", "|", "FileImport1",
                       "FileExport1", "|", "FilePageSetup1", "FilePrint1", "|"});
    QAction* const exit = Placed("FileExit1");
    file->addAction(exit);
    recentAnchor_ = exit;
    fileMenu_ = file;

    QMenu* const edit = top("&Правка"_cp, 10);
    AddEntries(*edit, {"EditUndo1", "|", "EditCut1", "EditCopy1", "EditPaste1", "|", "EditDelete1", "EditDeleteAll1",
                       "EditRename1", "EditDuplicate1", "|", "EditProperties1", "|"});
    AddEntries(*sub(*edit, "EditFindMenu", "&Поиск и замена"_cp),
               {"EditFind1", "EditFindNo1", "EditFindNext1", "EditFindPrev1", "EditReplace1"});
    AddEntries(*edit, {"|", "EditSelectAll1"});

    QMenu* const view = top("&Вид"_cp, 20);
    AddEntries(*sub(*view, "ViewToolbars", "Панели &инструментов"_cp),
               {"ViewStandardToolbar", "ViewProjectToolbar", "ViewCompileToolbar", "ViewDebugToolbar",
                "ViewLayoutToolbar", "ViewFlipRotateToolbar"});
    AddEntries(*view, {"ViewStatusbar1", "|", "ViewProjectPanel1", "ViewProjectPanel2"});
    AddEntries(*sub(*view, "ViewOtherPanels", "&Другие панели"_cp),
               {"ViewOutput1", "ViewInspector1", "ViewToolbox1", "ViewIecStruct1", "ViewIecVars1", "ViewSchemeVars1"});
    AddEntries(*view, {"|", "ViewExpertMode0", "ViewExpertMode1", "|"});
    AddEntries(*sub(*view, "ViewGroupMode", "&Группировка ресурсов проекта"_cp), {"ViewGroupMode0", "ViewGroupMode1"});
    AddEntries(*sub(*view, "ViewSortMode", "Сортировка элементов проекта"_cp), {"ViewSortMode1", "ViewSortMode2"});
    AddEntries(*view, {"ViewDescriptions1", "|", "ViewShowLink1", "ViewGotoLink1", "|", "ViewColumns1", "|",
                       "ViewRefresh1", "ViewRefreshAll1"});

    QMenu* const project = top("П&роект"_cp, kProjectMenuGroup);
    QMenu* const addNew = sub(*project, "ProjectAddNew", "Добавить новый &элемент"_cp);
    Connect(addNew, &QMenu::aboutToShow, this, [addNew] {
        for (QAction* item : addNew->actions()) {
            if (item->objectName() == "ProjectAddNewEmpty") delete item;
        }
        const bool empty = std::ranges::none_of(addNew->actions(), [](QAction* item) { return item->isVisible(); });
        if (empty) {
            QAction* const none = addNew->addAction(ToQt("(Нет подходящих элементов)"_cp));
            none->setObjectName("ProjectAddNewEmpty");
            none->setEnabled(false);
        }
    });
    AddEntries(*project, {"|", "ConfigCheck1", "ConfigApply1", "|", "ProtectProject1", "ProtectProject2", "ChangeUser1",
                          "|", "ProjectInfo1", "ProjectEventLog1"});

    QMenu* const service = top("С&ервис"_cp, 40);
    AddEntries(*service,
               {"ServiceBackup1", "ServiceRestore1", "ServiceUpdate1", "|", "ServiceEventLog1", "ServiceStartup1"});

    QMenu* const favourites = top("&Избранное"_cp, 50);
    AddEntries(*favourites, {"FavoritesAddTo1", "FavoritesOrganize1"});
    favourites->menuAction()->setVisible(false);

    QMenu* const tabsMenu = top("В&кладки"_cp, kTabMenuGroup);
    AddEntries(*tabsMenu, {"WindowCloseAction", "WindowCloseAllAction"});
    tabsMenu->addSeparator();
    Connect(tabsMenu, &QMenu::aboutToShow, this, [this, tabsMenu] {
        const QList<QAction*> items = tabsMenu->actions();
        for (qsizetype index = items.indexOf(FindAction("WindowCloseAllAction")) + 2; index < items.size(); ++index) {
            delete items[index];
        }
        for (int tab = 0; tab < tabs_->count(); ++tab) {
            QAction* const item = tabsMenu->addAction(tabs_->tabText(tab));
            item->setCheckable(true);
            item->setChecked(tab == tabs_->currentIndex());
            Connect(item, &QAction::triggered, this, [this, tab] { tabs_->setCurrentIndex(tab); });
        }
    });

    QMenu* const help = top("&Справка"_cp, 60);
    AddEntries(*help, {"HelpSupport1", "HelpLicense1", "|", "HelpAbout1"});
    merger_ = std::make_unique<TMenuMerger>(*bar);
}

void TMainForm::BuildToolbars() {
    struct ToolbarLook {
        std::string_view name, caption;
        std::initializer_list<std::string_view> items;
    };
    const ToolbarLook kToolbars[] = {
        {"StandardToolbar",
         "Стандартные"_cp,
         {"FileNew1", "FileOpen1", "FileSave1", "FileSaveAll1", "|", "EditCut1", "EditCopy1", "EditPaste1", "|",
          "EditUndo1", "|", "EditDelete1", "EditProperties1"}},
        {"ProjectToolbar", "Проект"_cp, {"ConfigCheck1", "ConfigApply1"}},
        {"CompileToolbar", "Компиляция программы"_cp, {"IecCompileAll1", "|", "IecCompile1", "IecSyntaxCheck1"}},
        {"DebugToolbar",
         "Отладка программы"_cp,
         {"IecDebugRun1", "IecDebugStop1", "IecDebugLine1", "|", "IecDebugStepIn1", "IecDebugStepOver1", "|"}},
        {"LayoutToolbar",
         "Положение и размер"_cp,
         {"VisualAlignLeftAction1",
          "VisualAlignHorzCenterAction1",
          "VisualAlignRightAction1",
          "|",
          "VisualAlignTopAction1",
          "VisualAlignVertCenterAction1",
          "VisualAlignBottomAction1",
          "|",
          "VisualSameHeightAction1",
          "VisualSameWidthAction1",
          "VisualSameSizeAction1",
          "|",
          "IecHorzSpacing1",
          "IecVertSpacing1",
          "|",
          "VisualAlignToGridAction1",
          "VisualSizeToGridAction1",
          "|",
          "VisualBringToFrontAction1",
          "VisualSendToBackAction1"}},
        {"FlipRotateToolbar",
         "Поворот и отражение"_cp,
         {"RotateObjectClockWise", "RotateObjectCounterClockWise", "FlipObjectVert", "FlipObjectHorz"}},
    };
    for (const ToolbarLook& look : kToolbars) {
        auto* const bar = new QToolBar{ToQt(look.caption), frame_};
        bar->setObjectName(ToQt(look.name));
        for (const std::string_view name : look.items) {
            if (name == "|") {
                bar->addSeparator();
            } else if (name == "FileNew1") {
                // The creation actions under one button.
                auto* const button = new QToolButton{bar};
                auto* const menu = new QMenu{button};
                for (const char* item : {"FileNewEmpty1", "FileExtractProject1", "FileNewRedundant1", "FileNewCopy1"}) {
                    menu->addAction(Placed(item));
                }
                button->setMenu(menu);
                button->setPopupMode(QToolButton::InstantPopup);
                button->setText(ToQt("Созд&ать"_cp));
                button->setIcon(QIcon{ToolbarImage(ToolbarImageIndex(name))});
                bar->addWidget(button);
            } else {
                QAction& action = *Placed(name);
                // A button shows its action's picture, and the caption only when the action has none.
                if (action.icon().isNull()) {
                    const QPixmap picture = ToolbarImage(ToolbarImageIndex(name));
                    if (!picture.isNull()) action.setIcon(QIcon{picture});
                }
                bar->addAction(&action);
            }
        }
        if (look.name == "DebugToolbar") BuildCycleBoxes(*bar);
        // The editors' tool bars start on a row of their own, below the standard and project ones.
        if (look.name == "CompileToolbar") frame_->addToolBarBreak(Qt::TopToolBarArea);
        frame_->addToolBar(Qt::TopToolBarArea, bar);
        toolbars_[std::string{look.name}] = bar;
        TrackVisibility(*bar, look.name);
        // The visibility toggles of the View menu and of the docks' menu.
        QAction* const toggle = bar->toggleViewAction();
        toggle->setText(ToQt(look.caption));
    }
    // Their toggles in the View menu, in the order of the menu.
    const std::pair<const char*, const char*> kToggles[] = {
        {"ViewStandardToolbar", "StandardToolbar"}, {"ViewProjectToolbar", "ProjectToolbar"},
        {"ViewCompileToolbar", "CompileToolbar"},   {"ViewDebugToolbar", "DebugToolbar"},
        {"ViewLayoutToolbar", "LayoutToolbar"},     {"ViewFlipRotateToolbar", "FlipRotateToolbar"}};
    const std::string_view kToggleCaptions[] = {"&Стандартные"_cp,          "&Проект"_cp,
                                                "&Компиляция программы"_cp, "&Отладка программы"_cp,
                                                "Положение и &размер"_cp,   "Поворот и отра&жение"_cp};
    for (std::size_t index = 0; index < std::size(kToggles); ++index) {
        QAction* const entry = FindAction(kToggles[index].first);
        QToolBar* const bar = Toolbar(kToggles[index].second);
        entry->setText(ToQt(kToggleCaptions[index]));
        entry->setVisible(true);
        entry->setEnabled(true);
        entry->setCheckable(true);
        Connect(entry, &QAction::triggered, this, [bar](bool checked) { bar->setVisible(checked); });
        Connect(bar->toggleViewAction(), &QAction::toggled, this,
                [entry](bool visible) { entry->setChecked(visible); });
    }
    // The docks' menu toggles the tool bars; each panel has a header menu of its own.
    frame_->setContextMenuPolicy(Qt::CustomContextMenu);
    Connect(frame_, &QWidget::customContextMenuRequested, this, [this](QPoint point) {
        for (QWidget* at = frame_->childAt(point); at != nullptr && at != frame_; at = at->parentWidget()) {
            if (qobject_cast<QDockWidget*>(at) != nullptr || at == frame_->centralWidget()) return;
        }
        QMenu menu;
        AddEntries(menu, {"ViewStandardToolbar", "ViewProjectToolbar", "ViewCompileToolbar", "ViewDebugToolbar",
                          "ViewLayoutToolbar", "ViewFlipRotateToolbar"});
        menu.exec(frame_->mapToGlobal(point));
    });
}

void TMainForm::BuildCycleBoxes(QToolBar& bar) {
    bar.addWidget(new QLabel{ToQt("Исполнение: "_cp), &bar});
    const auto box = [&](const char* name, int width, std::string_view hint,
                         std::initializer_list<std::string_view> items, std::string_view initial) {
        auto* const combo = new QComboBox{&bar};
        combo->setObjectName(name);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setFixedWidth(width);
        combo->setToolTip(ToQt(hint));
        for (const std::string_view item : items) combo->addItem(ToQt(item));
        combo->setEditText(ToQt(initial));
        bar.addWidget(combo);
        return combo;
    };
    cycleLimit_ =
        box("CycleLimitBox", 120, "Количество циклов"_cp,
            {"(бесконечно)"_cp, "1 цикл"_cp, "10 циклов"_cp, "100 циклов"_cp, "1000 циклов"_cp}, "(бесконечно)"_cp);
    cycleSize_ = box("CycleSizeBox", 75, "Длина цикла"_cp,
                     {"100 мс"_cp, "300 мс"_cp, "500 мс"_cp, "1000 мс"_cp, "5000 мс"_cp}, "500 мс"_cp);
    Connect(cycleLimit_, &QComboBox::activated, this,
            [this](int index) { ApplyCycleLimit(ListedCycleLimit(index, FromQt(cycleLimit_->itemText(index)))); });
    Connect(cycleSize_, &QComboBox::activated, this,
            [this](int index) { ApplyCycleSize(ListedCycleSize(FromQt(cycleSize_->itemText(index)))); });
    Connect(cycleLimit_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (const auto limit = TypedCycleLimit(FromQt(cycleLimit_->currentText()))) ApplyCycleLimit(*limit);
    });
    Connect(cycleSize_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (const auto size = TypedCycleSize(FromQt(cycleSize_->currentText()))) ApplyCycleSize(*size);
    });
    // The box takes the focus for its line edit.
    for (QComboBox* const box : {cycleLimit_, cycleSize_}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
}

void TMainForm::ApplyCycleLimit(std::int32_t limit) {
    if (auto* const editor = dynamic_cast<IIecEditorCycle*>(ActiveEditor())) editor->SetCycleLimit(limit);
    cycleLimit_->setEditText(ToQt(CycleLimitText(limit)));
}

void TMainForm::ApplyCycleSize(std::int32_t size) {
    if (auto* const editor = dynamic_cast<IIecEditorCycle*>(ActiveEditor())) editor->SetCycleSize(size);
    cycleSize_->setEditText(ToQt(CycleSizeText(size)));
}

void TMainForm::UpdateCycleBoxes() {
    auto* const editor = dynamic_cast<IIecEditorCycle*>(ActiveEditor());
    if (editor == nullptr) return;
    if (!cycleLimit_->lineEdit()->hasFocus()) cycleLimit_->setEditText(ToQt(CycleLimitText(editor->CycleLimit())));
    if (!cycleSize_->lineEdit()->hasFocus()) cycleSize_->setEditText(ToQt(CycleSizeText(editor->CycleSize())));
}

void TMainForm::BuildPanels() {
    for (int index = 0; index < 2; ++index) {
        auto* const tree = new TDataTreeView;
        tree->setObjectName(ToQt("ProjectTreeView" + std::to_string(index + 1)));
        tree->SetImages(smallTreeImages_.Get());
        // The explorer lists what a chosen item holds without the user opening it in the tree.
        tree->AutoLoadSelected = true;
        tree->OnChange = [this](TTreeNode*) { ArmRefresh(); };
        tree->OnContextPopup = [this, tree](QPoint point) { ShowNavigatorMenu(*tree, point); };
        trees_[index] = tree;
    }
    trees_[0]->viewport()->installEventFilter(this);
    AddPanel("ProjectPanel1", "Навигатор проекта"_cp, Qt::LeftDockWidgetArea, trees_[0]);
    AddPanel("ProjectPanel2", "Навигатор проекта (дополнительная панель)"_cp, Qt::LeftDockWidgetArea, trees_[1]).hide();

    output_ = new TOutputFrame;
    AddPanel("OutputPanel", "Сообщения среды разработки"_cp, Qt::BottomDockWidgetArea, output_);
    for (const auto& [name, caption] : {std::pair{"IecStructPanel", "Функции и блоки программы"_cp},
                                        {"DebugServicePanel", "Виртуальная машина"_cp},
                                        {"DebugVarsPanel", "Значения переменных"_cp},
                                        {"IecVarsPanel", "Переменные и константы программы"_cp},
                                        {"SchemeVarsPanel", "Переменные мнемосхемы"_cp}}) {
        AddPanel(name, caption, Qt::BottomDockWidgetArea, nullptr);
    }

    inspectorBook_ = new QStackedWidget;
    inspectorBook_->setObjectName("InspectorBook");
    inspectorBook_->addWidget(new TfrObjectInspectorNone);
    for (std::size_t kind = 1; kind < Plugins().inspectorPages.size(); ++kind) {
        const auto& factory = Plugins().inspectorPages[kind];
        inspectorBook_->addWidget(factory ? factory(inspectorBook_) : new TfrObjectInspectorNone);
    }
    AddPanel("InspectorPanel", "Инспектор свойств"_cp, Qt::RightDockWidgetArea, inspectorBook_);

    toolboxBook_ = new QStackedWidget;
    toolboxBook_->setObjectName("ToolboxBook");
    toolboxBook_->addWidget(new TfrElementPaletteNone);
    for (std::size_t kind = 1; kind < Plugins().palettePages.size(); ++kind) {
        const auto& factory = Plugins().palettePages[kind];
        toolboxBook_->addWidget(factory ? factory(toolboxBook_) : new TfrElementPaletteNone);
    }
    AddPanel("ToolboxPanel", "Палитра элементов"_cp, Qt::RightDockWidgetArea, toolboxBook_);
    frame_->tabifyDockWidget(Panel("InspectorPanel"), Panel("ToolboxPanel"));

    Connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
        TrackWorkingPanel(now);
        for (const auto& [panel, hide] : autoHides_) {
            if (!panel->isHidden() && (now == nullptr || !panel->isAncestorOf(now))) panel->hide();
        }
    });
}

void TMainForm::BuildCentre() {
    tabs_ = new QTabWidget{frame_};
    tabs_->setObjectName("PageControl1");
    tabs_->setDocumentMode(true);
    auto* const explorerTab = new QWidget;
    explorerTab->setObjectName("TabSheet1");
    auto* const layout = new QVBoxLayout{explorerTab};
    layout->setContentsMargins(0, 0, 0, 0);
    explorer_ = new QStackedWidget{explorerTab};
    explorer_->setObjectName("ExplorerNotebook");
    layout->addWidget(explorer_);

    auto* const list = new TDataListView{explorer_};
    list->setObjectName("ExplorerListView");
    list->SetColumns({"Имя"_cp, "Описание"_cp});
    list->setColumnWidth(0, kNameColumnWidth);
    list->setColumnWidth(1, kDescriptionColumnWidth);
    list->SetDataTree(trees_[0]);
    list->OnAcceptItem = [](TDataTreeItem* item, bool& accept) {
        const std::optional<ExplorerItemInfo> info = ExplorerInfoOf(item);
        accept = !info || ExplorerPageOf(*info) == kExplorerListPage;
    };
    explorer_->addWidget(list);
    for (int page = 1; page < kExplorerPageCount; ++page) {
        const auto& factory = Plugins().explorerPages[page];
        explorer_->addWidget(factory ? factory(explorer_) : new QWidget{explorer_});
    }
    LinkExplorerMenus();
    LinkExplorerPrinting();
    tabs_->addTab(explorerTab, ToQt("Проводник"_cp));
    shownTab_ = explorerTab;
    tabs_->tabBar()->installEventFilter(this);
    Connect(tabs_, &QTabWidget::currentChanged, this, [this] { CurrentTabChanged(); });
    // A click on the tab that is shown already gives its editor the keyboard back, and with it the editor's commands.
    Connect(tabs_, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index == tabs_->currentIndex()) FocusCurrentTab();
    });
    frame_->setCentralWidget(tabs_);
}

void TMainForm::BuildStatusBar() {
    QStatusBar* const bar = frame_->statusBar();
    bar->setObjectName("StatusBar");
    for (int index = 0; index < kStatusPanelCount; ++index) {
        auto* const label = new StatusLabel;
        label->setObjectName(ToQt("StatusPanel" + std::to_string(index)));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        if (kStatusPanels[index].width > 0) {
            label->setFixedWidth(kStatusPanels[index].width);
            bar->addPermanentWidget(label);
        } else {
            bar->addPermanentWidget(label, 1);
        }
        statusPanels_[index] = label;
    }
    // A hint takes the whole bar while it shows, as the bar's one simple text.
    Connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        for (QWidget* const panel : statusPanels_) panel->setVisible(message.isEmpty());
    });
    static_cast<StatusLabel*>(statusPanels_[kRefreshPanel])->onDoubleClick = [this] {
        if (QAction* const refresh = FindAction("ViewRefresh1")) refresh->trigger();
    };
}

void TMainForm::UpdateStatusBar() {
    QWidget* const view = ActiveView();
    auto* const dataView = ViewAs<IDataTreeView>(view);
    // From the first navigator the count is of the rows that the explorer shows for its item: a point has no
    // children of its own, but the explorer lists it among the points of its list.
    auto* const shown = view == trees_[0] ? ViewAs<IDataTreeView>(explorer_->currentWidget()) : dataView;
    std::string counts;
    if (dataView != nullptr && shown != nullptr) {
        const int selected = dataView->GetSelCount();
        const int items = shown->GetItemsCount();
        if (selected > 0) {
            counts = "Выделено элементов: "_cp + std::to_string(selected);
        } else if (items >= 0) {
            counts = "Элементов: "_cp + std::to_string(items);
        }
    }
    const auto set = [this](int index, const std::string& text, const std::string& hint, int icon) {
        auto& label = static_cast<StatusLabel&>(*statusPanels_[index]);
        label.SetIcon(icon >= 0 && !text.empty() ? icon : -1);
        const QString caption = ToQt(text);
        if (label.text() != caption) label.setText(caption);
        const QString tip = HintText(hint);
        if (label.toolTip() != tip) label.setToolTip(tip);
    };
    set(kCountPanel, counts, "", -1);
    TVelServerModule* const module = ModuleOfView(view);
    const bool any = module != nullptr;
    set(kChangedPanel, any && module->ConfigChanged ? "Изменения"_cp : std::string{},
        std::string{kStatusPanels[kChangedPanel].hint}, -1);
    set(kRefreshPanel, any && module->ChangedByOthers ? "Требуется обновление"_cp : std::string{},
        std::string{kStatusPanels[kRefreshPanel].hint}, kRefreshStatusIcon);
    std::string others;
    std::string othersHint{kStatusPanels[kOtherUsersPanel].hint};
    if (any) {
        // The module lists this workbench too, marked as such.
        const auto own = std::ranges::count_if(
            module->ClientList, [](const std::string& client) { return client.ends_with(" (это Вы)"_cp); });
        const auto count = static_cast<std::ptrdiff_t>(module->ClientList.size()) - own;
        if (count > 0) others = std::to_string(count);
        for (const std::string& client : module->ClientList) othersHint += client + "\r";
    }
    set(kOtherUsersPanel, others, othersHint, kOtherUsersStatusIcon);
    set(kUserPanel, any ? module->UserName : std::string{}, std::string{kStatusPanels[kUserPanel].hint},
        kUserStatusIcon);
}

// The active view and its project.

// A navigator that lent the keys to an open menu or to the menu bar stays the active view, so that the menus opened
// one after another along the bar are all that view's and their commands act on it.
QWidget* TMainForm::ActiveView() const {
    for (TDataTreeView* tree : trees_) {
        if (tree->IsActive()) return tree;
    }
    if (tabs_->currentIndex() > 0) return ActiveEditor();
    return explorer_->currentWidget();
}

QWidget* TMainForm::EditorServedByPanels() const {
    QWidget* const editor = ActiveEditor();
    QWidget* const focus = QApplication::focusWidget();
    if (editor == nullptr || focus == nullptr || !isAncestorOf(focus) || ActiveView() != editor) return nullptr;
    if (focus == editor || editor->isAncestorOf(focus)) return nullptr;  // the editor answers for itself
    const auto* const line = qobject_cast<QLineEdit*>(focus);
    if (line != nullptr && line->isModified()) return nullptr;
    if (qobject_cast<QTextEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr) return nullptr;
    if (const auto* const host = dynamic_cast<ControlHost*>(focus);
        host != nullptr && dynamic_cast<TCustomEdit*>(host->Surface().ActiveControl()) != nullptr) {
        return nullptr;
    }
    return editor;
}

ICommonActionTarget* TMainForm::CommandView(TCommonActionType command) {
    if (command != TCommonActionType::Save && command != TCommonActionType::Undo) return nullptr;
    return dynamic_cast<ICommonActionTarget*>(EditorServedByPanels());
}

TDataTreeItem* TMainForm::CurrentTreeItem(QWidget* view) const {
    auto* const dataView = ViewAs<IDataTreeView>(view);
    TDataTreeItem* const item = dataView != nullptr ? dataView->GetSelectedItem(0) : nullptr;
    return item != nullptr ? item : trees_[0]->GetSelectedItem();
}

TVelServerModule* TMainForm::ModuleOfView(QWidget* view) const {
    if (auto* const tab = EditorTab(tabs_->currentIndex()); tab != nullptr && view == tab->GetEditor()) {
        if (!tab->GetServerName().empty()) {
            return ServerModuleList().Find(tab->GetServerName(), tab->GetProjectGUID());
        }
    }
    TDataTreeItem* const current = CurrentTreeItem(view);
    if (current == nullptr) return nullptr;
    auto* const item = dynamic_cast<project_tree::TProjectTreeItem*>(current);
    if (item == nullptr) {
        const std::optional<TRecentProject> project = navigator_->ProjectOfItem(*current);
        return project && !project->key.empty() ? ServerModuleList().Find(project->server, project->key) : nullptr;
    }
    const std::string guid = item->GetProjectGUID();
    if (guid.empty()) return nullptr;
    return ServerModuleList().Find(item->GetServerName(), guid);
}

// Refresh.

void TMainForm::ArmRefresh() {
    if (destroying_) return;
    refreshTimer_.start();
}

bool TMainForm::RefreshPending() const {
    return refreshTimer_.isActive();
}

void TMainForm::Refresh() {
    refreshTimer_.stop();
    if (refreshBusy_ > 0 || destroying_) return;
    ++refreshBusy_;
    ++refreshCount_;
    try {
        MergeMenu();
        SelectExplorerPage();
        SelectInspectorPage(false);
        UpdateEditorContext(false);
        UpdateStatusBar();  // the explorer may show other rows now
    } catch (...) {
        --refreshBusy_;
        throw;
    }
    --refreshBusy_;
}

// An open menu holds the keys, so no view seems active under it: the main menu, the inspector and the editor's context
// follow the views again once it has closed, and a menu that shows is never made again under the pointer.
void TMainForm::IdleUpdate() {
    if (destroying_) return;
    if (!RefreshPending() && QApplication::activePopupWidget() == nullptr) {
        MergeMenu();
        SelectInspectorPage(false);
        UpdateEditorContext(false);
    }
    UpdateShellActions();
    UpdateCycleBoxes();
    UpdateStatusBar();
}

// The main-menu part of the current item of a view of the project tree, made again when the item changes.
bool TMainForm::MergeTreeMenu() {
    auto* const tree = ViewAs<IDataTreeMainMenu>(ActiveView());
    auto* const view = ViewAs<IDataTreeView>(ActiveView());
    if (tree == nullptr || view == nullptr) return false;
    TDataTreeItem* const item = view->GetSelectedItem(0);
    if (item == treeMenuItem_.Get() && (treeMenu_ == nullptr || mergedMenu_ == treeMenu_)) return true;
    treeMenuItem_ = item;
    delete treeMenu_.data();
    const TMenuItems items = item != nullptr ? tree->GetMainMenu(true) : TMenuItems{};
    if (items.empty()) {
        merger_->Unmerge();
        mergedMenu_ = nullptr;
        return true;
    }
    treeMenu_ = new QMenu{this};
    FillMenu(*treeMenu_, items, treeMenuChoice_);
    LinkTreeMenuPicks(*treeMenu_);
    // Each top entry's commands are asked again as it opens: enabling and checks follow what changed since.
    const QList<QAction*> tops = treeMenu_->actions();
    for (int index = 0; index < tops.size(); ++index) {
        QMenu* const submenu = tops[index]->menu();
        if (submenu == nullptr) continue;
        Connect(submenu, &QMenu::aboutToShow, this, [this, submenu, index] {
            auto* const current = ViewAs<IDataTreeMainMenu>(ActiveView());
            auto* const currentView = ViewAs<IDataTreeView>(ActiveView());
            if (current == nullptr || currentView == nullptr ||
                currentView->GetSelectedItem(0) != treeMenuItem_.Get()) {
                return;
            }
            const TMenuItems fresh = current->GetMainMenu(true);
            if (index >= static_cast<int>(fresh.size())) return;
            submenu->clear();
            FillMenu(*submenu, fresh[static_cast<std::size_t>(index)].items, treeMenuChoice_);
            LinkTreeMenuPicks(*submenu);
        });
    }
    for (QAction* const top : treeMenu_->actions()) SetGroupIndex(*top, kProjectMenuGroup);
    merger_->Merge(treeMenu_->actions());
    mergedMenu_ = treeMenu_;
    return true;
}

// The menu bar shows the submenus, never treeMenu_ itself: each of them reports the pick, which runs once the menu
// has closed.
void TMainForm::LinkTreeMenuPicks(QMenu& root) {
    const auto link = [this](QMenu& menu) {
        if (menu.property("treeMenuLinked").toBool()) return;
        menu.setProperty("treeMenuLinked", true);
        Connect(&menu, &QMenu::triggered, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (auto choice = std::exchange(treeMenuChoice_, nullptr)) Guarded(choice);
            });
        });
    };
    link(root);
    for (QMenu* const submenu : root.findChildren<QMenu*>()) link(*submenu);
}

void TMainForm::MergeMenu() {
    auto* const provider = dynamic_cast<IVelMenuProvider*>(ActiveView());
    if (provider == nullptr && MergeTreeMenu()) return;
    treeMenuItem_ = nullptr;
    QMenu* const wanted = provider != nullptr ? provider->GetMainMenu(false) : nullptr;
    if (wanted == mergedMenu_) return;
    QMenu* const menu = provider != nullptr ? provider->GetMainMenu(true) : nullptr;
    if (menu != nullptr) {
        merger_->Merge(menu->actions());
    } else {
        merger_->Unmerge();
    }
    mergedMenu_ = menu;
}

void TMainForm::SelectExplorerPage() {
    const std::optional<ExplorerItemInfo> info = ExplorerInfoOf(trees_[0]->GetSelectedItem());
    const int page = info ? ExplorerPageOf(*info) : kExplorerListPage;
    if (explorer_->currentIndex() != page) explorer_->setCurrentIndex(page);
    if (page == kExplorerListPage) {
        auto* const list = static_cast<TDataListView*>(explorer_->widget(kExplorerListPage));
        TDataTreeItem* const current = trees_[0]->GetSelectedItem();
        if (list->ShownItem() != current) list->FillList(current, false);
    }
}

// The keys going into a panel that picks its own inspector make it the place of work; going into the centre (the
// editor, the tabs) ends that. Any other panel, the inspector's above all, leaves it as it is: editing a variable's
// properties must not take them away.
void TMainForm::TrackWorkingPanel(QWidget* focus) {
    if (destroying_ || focus == nullptr || !isAncestorOf(focus)) return;
    QWidget* working = nullptr;
    for (const auto& [name, panel] : panels_) {
        if (!panel->isAncestorOf(focus)) continue;
        if (dynamic_cast<IVelEditorContext*>(panel->widget()) == nullptr) return;
        working = panel->widget();
        break;
    }
    if (working == workingPanel_) return;
    workingPanel_ = working;
    SelectInspectorPage(false);
}

QWidget* TMainForm::WorkingPanel() const {
    if (ActiveEditor() == nullptr || workingPanel_.isNull() || !workingPanel_->isVisible()) return nullptr;
    auto* const context = dynamic_cast<IVelEditorContext*>(workingPanel_.data());
    return context != nullptr && context->GetInspectorKind() != 0 ? workingPanel_.data() : nullptr;
}

void TMainForm::SelectInspectorPage(bool force) {
    QWidget* const panel = WorkingPanel();
    auto* const context = dynamic_cast<IVelEditorContext*>(panel != nullptr ? panel : ActiveEditor());
    const std::int32_t kind = context != nullptr ? context->GetInspectorKind() : 0;
    if (kind == inspectorKind_ && !force) return;
    inspectorKind_ = kind;
    const int page = kind == 1 || kind == 2 ? 1 : kind == 3 ? 2 : kind == 4 ? 3 : 0;
    inspectorBook_->setCurrentIndex(page);
}

void TMainForm::UpdateEditorContext(bool force) {
    QWidget* const editor = ActiveEditor();
    if (force || !editorTracked_ || editor != trackedEditor_) {
        editorTracked_ = true;
        trackedEditor_ = editor;
        TUnitNotifyCenter& units = GetUnitNotifyCenter();
        auto* const iec = dynamic_cast<IIecEditorCycle*>(editor);
        auto* const context = dynamic_cast<IVelEditorContext*>(editor);
        const std::int32_t kind = context != nullptr ? context->GetDesktopKind() : 0;
        if (editor == nullptr) {
            for (const int code : {50, 41, 60}) units.Notify(nullptr, nullptr, code);
            units.RemoveLinksOf(1);
            NotifyDesignEvent(0, DesignEvent::DesignerActivated);
        } else if (iec != nullptr) {
            NotifyDesignEvent(0, DesignEvent::DesignerActivated);
        } else if (kind == 5) {
            units.Notify(nullptr, nullptr, 60);
        }
        for (const auto& hook : Plugins().editorActivated) hook(editor);
        force = true;
    }
    auto* const context = dynamic_cast<IVelEditorContext*>(editor);
    const std::int32_t kind = context != nullptr ? context->GetDesktopKind() : 0;
    if (kind != desktopKind_ || force) {
        const bool changed = kind != desktopKind_ || force;
        desktopKind_ = kind;
        if (changed) {
            toolboxBook_->setCurrentIndex(kind >= 1 && kind <= 4 ? 1 : kind == 5 ? 2 : 0);
            const DesktopProfile profile = ProfileOfDesktopKind(kind);
            if (profile != currentProfile_ || force) ApplyProfile(profile);
        }
    }
    UpdateCycleBoxes();
}

// Tabs.

TVelTabSheet* TMainForm::EditorTab(int index) const {
    return dynamic_cast<TVelTabSheet*>(tabs_->widget(index));
}

QWidget* TMainForm::ActiveEditor() const {
    TVelTabSheet* const tab = EditorTab(tabs_->currentIndex());
    return tab != nullptr ? tab->GetEditor() : nullptr;
}

TVelTabSheet* TMainForm::FindEditorTab(const EditorTabKey& key) const {
    for (int index = 0; index < tabs_->count(); ++index) {
        TVelTabSheet* const tab = EditorTab(index);
        if (tab == nullptr) continue;
        std::string caption = tab->GetCaption();
        if (caption.ends_with('*')) caption.pop_back();
        if (tab->GetEditorType() == key.editorType && caption == key.caption &&
            tab->GetServerName() == key.serverName && tab->GetProjectGUID() == key.projectGuid) {
            return tab;
        }
    }
    return nullptr;
}

TVelTabSheet& TMainForm::FindOrCreateEditorTab(const EditorTabKey& key) {
    if (TVelTabSheet* const found = FindEditorTab(key)) return *found;
    auto tab = std::make_unique<TVelTabSheet>(this);
    tab->SetEditorType(key.editorType);
    tab->SetServerName(key.serverName);
    tab->SetProjectGUID(key.projectGuid);
    tabs_->addTab(tab.get(), ToQt(key.caption));
    tab->SetCaption(key.caption);
    return *tab.release();
}

bool TMainForm::CloseTab(int index) {
    TVelTabSheet* const tab = EditorTab(index);
    if (tab == nullptr) return true;
    const int active = tabs_->currentIndex();
    if (!tab->CanClose()) {
        if (active != index) tabs_->setCurrentIndex(active);
        return false;
    }
    const bool wasActive = active == index;
    delete tab;
    if (wasActive) tabs_->setCurrentIndex(std::min(index, tabs_->count() - 1));
    if (!destroying_ && refreshBusy_ == 0) {
        QTimer::singleShot(0, this, [this] { Guarded([this] { Refresh(); }); });
    }
    return true;
}

void TMainForm::CloseAllTabs() {
    for (int index = tabs_->count() - 1; index > 0; --index) {
        if (!CloseTab(index)) break;
    }
}

void TMainForm::CloseOtherTabs() {
    QWidget* const active = tabs_->currentWidget();
    for (int index = tabs_->count() - 1; index > 0; --index) {
        if (tabs_->widget(index) == active) continue;
        if (!CloseTab(index)) break;
    }
    tabs_->setCurrentWidget(active);
}

void TMainForm::NextTab(bool forward) {
    const int count = tabs_->count();
    if (count < 2) return;
    tabs_->setCurrentIndex((tabs_->currentIndex() + (forward ? 1 : count - 1)) % count);
}

// The first control of the tab that takes the keyboard: the containers before it, such as the explorer's notebook,
// would hold the keys with no view to answer the commands.
void TMainForm::FocusCurrentTab() {
    if (QWidget* const page = tabs_->currentWidget()) FocusFirstControl(*page);
}

bool TMainForm::FocusFirstControl(QWidget& area) {
    for (QWidget* first = area.nextInFocusChain(); first != nullptr && first != &area;
         first = first->nextInFocusChain()) {
        if (area.isAncestorOf(first) && (first->focusPolicy() & Qt::TabFocus) != 0 && first->isEnabled() &&
            first->isVisibleTo(&area)) {
            first->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return false;
}

void TMainForm::CurrentTabChanged() {
    if (destroying_) return;
    // A tab that goes because its document was deleted or closed from elsewhere, such as from a navigator, leaves
    // the keys where they are, also while a question box holds them; a tab closed from inside hands them on.
    const bool closed = shownTab_.isNull() || tabs_->indexOf(shownTab_) < 0;
    shownTab_ = tabs_->currentWidget();
    workingPanel_ = nullptr;  // it worked for the editor of the tab that was shown
    QWidget* const keys = focusWidget();
    if (!closed || keys == nullptr || !keys->isVisible()) FocusCurrentTab();
    SelectInspectorPage(true);
    UpdateEditorContext(true);
}

void TMainForm::UpdateTabHint(int index) {
    if (index < 0) return;
    std::string hint = FromQt(tabs_->tabText(index));
    if (TVelTabSheet* const tab = EditorTab(index)) {
        auto* const view = dynamic_cast<IDataTreeView*>(tab->GetEditor());
        TDataTreeItem* const current = view != nullptr ? view->GetSelectedItem(0) : nullptr;
        std::optional<TRecentProject> project;
        if (auto* const item = dynamic_cast<project_tree::TProjectTreeItem*>(current)) {
            project = TRecentProject{.server = item->GetServerName(), .name = item->GetProjectName()};
        } else if (current != nullptr) {
            project = navigator_->ProjectOfItem(*current);
        }
        if (project) hint = Format("%s (%s на %s)"_cp, tab->GetCaption(), project->name, project->server);
    }
    if (tabs_->tabBar()->tabToolTip(index) != ToQt(hint)) tabs_->tabBar()->setTabToolTip(index, ToQt(hint));
}

void TMainForm::ShowTabMenu(int index, QPoint globalPosition) {
    QMenu menu;
    menu.addAction(FindAction("WindowCloseAction"));
    menu.addAction(FindAction("WindowCloseOtherAction"));
    menu.addSeparator();
    menu.addAction(FindAction("FileSave1"));
    (void)index;
    menu.exec(globalPosition);
}

// The navigator's menu: the item's own commands, then those of the shell that the landed tree lacks.
void TMainForm::ShowNavigatorMenu(TDataTreeView& tree, QPoint globalPosition) {
    MergeMenu();
    SelectExplorerPage();
    ShowItemMenu(tree.GetSelectedItem(), true, true, globalPosition);
}

void TMainForm::ShowExplorerMenu(IDataTreeView& view, QPoint globalPosition) {
    MergeMenu();
    SelectExplorerPage();
    TDataTreeItem* const row = view.GetSelectedItem(0);
    ShowItemMenu(row != nullptr ? row : view.GetSelectedItem(IDataTreeView::kShownFallback), false,
                 view.GetSelCount() < 2, globalPosition);
}

void TMainForm::AddCommonEntries(QMenu& menu, const TDataTreeItem& item) {
    const struct {
        const char* action;
        bool (TDataTreeItem::*can)() const;  // none: the command itself says whether the item has properties
    } kCommon[] = {
        {"ViewShowLink1", &TDataTreeItem::CanShowLink},
        {"ViewGotoLink1", &TDataTreeItem::CanGotoLink},
        {"EditCut1", &TDataTreeItem::CanCut},
        {"EditCopy1", &TDataTreeItem::CanCopy},
        {"EditPaste1", &TDataTreeItem::CanPaste},
        {"EditDelete1", &TDataTreeItem::CanDelete},
        {"EditRename1", &TDataTreeItem::CanRename},
        {"EditDuplicate1", &TDataTreeItem::CanDuplicate},
        {"EditProperties1", nullptr},
    };
    bool separated = menu.isEmpty();
    for (const auto& entry : kCommon) {
        QAction* const action = FindAction(entry.action);
        if (action == nullptr || !action->isVisible()) continue;
        if (entry.can != nullptr) {
            if (!(item.*entry.can)()) continue;
        } else {
            if (auto* const command = dynamic_cast<Action*>(action)) command->Update();
            if (!action->isEnabled()) continue;
        }
        // An entry of the item's own under the same caption stands for it.
        if (std::ranges::any_of(menu.actions(), [&](const QAction* own) { return own->text() == action->text(); })) {
            continue;
        }
        if (!std::exchange(separated, true)) menu.addSeparator();
        menu.addAction(action);
    }
}

void TMainForm::ShowItemMenu(TDataTreeItem* item, bool navigator, bool ownEntries, QPoint globalPosition) {
    if (item == nullptr) return;
    QMenu menu;
    std::function<void()> choice;
    FillItemMenu(menu, *item, navigator, ownEntries, choice);
    if (menu.isEmpty()) return;
    menu.exec(globalPosition);
    if (choice) choice();
}

void TMainForm::FillItemMenu(QMenu& menu, TDataTreeItem& item, bool navigator, bool ownEntries,
                             std::function<void()>& choice) {
    if (navigator && dynamic_cast<project_tree::TServerItem*>(&item) != nullptr) {
        Connect(menu.addAction(ToQt("Сво&йства"_cp)), &QAction::triggered, this,
                [this, &item] { ShowServerPropertiesOf(item); });
    }
    if (navigator && dynamic_cast<project_tree::TProjectItem*>(&item) != nullptr) {
        Connect(menu.addAction(ToQt("См&енить пользователя..."_cp)), &QAction::triggered, this,
                [this, &item] { ChangeUserOf(item); });
        Connect(menu.addAction(ToQt("&Журнал изменений..."_cp)), &QAction::triggered, this,
                [this, &item] { OpenEventLogOf(item); });
    }
    const TMenuItems own = ownEntries ? item.GetPopupMenu() : TMenuItems{};
    if (!own.empty()) {
        if (!menu.isEmpty()) menu.addSeparator();
        FillMenu(menu, own, choice);
    }
    AddCommonEntries(menu, item);
}

// Every list entry and grid row of the explorer offers its item's menu, by the mouse and by the menu key.
void TMainForm::LinkExplorerMenus() {
    auto* const list = static_cast<TDataListView*>(explorer_->widget(kExplorerListPage));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    Connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](QPoint at) { ShowExplorerMenu(*list, list->viewport()->mapToGlobal(at)); });
    for (int page = kExplorerListPage + 1; page < kExplorerPageCount; ++page) {
        auto* const host = dynamic_cast<ControlHost*>(explorer_->widget(page));
        auto* const grid = host != nullptr ? dynamic_cast<TDataDBGridView*>(host->Control()) : nullptr;
        if (grid == nullptr) continue;
        grid->OnContextPopup = [this, grid](TObject&, std::optional<TPoint> position) {
            // The header has its own menu, which has already been shown.
            if (position && grid->ShowHeader() && grid->GetHeaderRectangle().Contains(*position)) return true;
            const TRect cell = grid->GetCellBox(grid->CursorCell());
            const TPoint at = position ? *position : TPoint{cell.left, cell.bottom};
            const TPoint screen = grid->ClientToScreen(at);
            ShowExplorerMenu(*grid, {screen.x, screen.y});
            return true;
        };
    }
}

void TMainForm::LinkExplorerPrinting() {
    for (int page = kExplorerListPage + 1; page < kExplorerPageCount; ++page) {
        auto* const host = dynamic_cast<ControlHost*>(explorer_->widget(page));
        auto* const grid = host != nullptr ? dynamic_cast<TDataDBGridView*>(host->Control()) : nullptr;
        if (grid == nullptr) continue;
        grid->OnPrint = [this, grid](TObject&, TDataTreeItem& item, bool& handled) {
            handled = true;
            ExplorerGridPrint(*grid, item.GetCaption());
        };
        grid->OnExport = [this, grid](TObject&, TDataTreeItem& item, bool& handled) {
            handled = true;
            ExplorerGridExport(*grid, item.GetCaption());
        };
    }
    for (TDataTreeView* const tree : trees_) {
        tree->OnPrint = [this](TDataTreeItem& item, bool& handled) {
            SelectExplorerPage();
            TDataDBGridView* const grid = ExplorerGrid();
            if (grid == nullptr) return;
            handled = true;
            ExplorerGridPrint(*grid, item.GetCaption());
        };
        tree->OnExport = [this](TDataTreeItem& item, bool& handled) {
            SelectExplorerPage();
            TDataDBGridView* const grid = ExplorerGrid();
            if (grid == nullptr) return;
            handled = true;
            ExplorerGridExport(*grid, item.GetCaption());
        };
    }
}

TDataDBGridView* TMainForm::ExplorerGrid() const {
    auto* const host = dynamic_cast<ControlHost*>(explorer_->currentWidget());
    return host != nullptr ? dynamic_cast<TDataDBGridView*>(host->Control()) : nullptr;
}

// Keys, closing, start.

bool TMainForm::PreviewKey(QKeyEvent& key) {
    if (key.type() != QEvent::KeyPress) return false;
    if (key.key() == Qt::Key_F10 || (key.modifiers() & Qt::AltModifier)) {
        MergeMenu();
        SelectExplorerPage();
        return false;
    }
    if (key.key() == Qt::Key_F6 && !(key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        NextTab(!(key.modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (key.key() == Qt::Key_Backtab && (key.modifiers() & Qt::ShiftModifier)) return false;
    if (key.key() == Qt::Key_F2 && key.modifiers() == Qt::NoModifier) {
        auto* const rename = dynamic_cast<Action*>(FindAction("EditRename1"));
        return rename != nullptr && rename->Execute();
    }
    return false;
}

bool TMainForm::CloseQuery() {
    return navigator_->CloseQuery() && TExtendedForm::CloseQuery();
}

void TMainForm::AfterShown() {
    TExtendedForm::AfterShown();
    // The stored layout brings back the panels that were open at the last exit, an editor's too. That is not the
    // user's choice for the explorer's set, which decides again which of them show.
    if (!toolbarState_.isEmpty()) {
        ++applyingProfile_;
        const bool restored = frame_->restoreState(toolbarState_);
        --applyingProfile_;
        if (restored) ApplyStartProfile();
    }
    OpenNetworkClient();
    QTimer::singleShot(0, this, [this] { Guarded([this] { OpenStartProject(); }); });
}

void TMainForm::OpenStartProject() {
    update();
    const QStringList arguments = QApplication::arguments();
    std::string reference;
    if (arguments.size() > 1 && !arguments[1].isEmpty() && !arguments[1].startsWith('-')) {
        reference = FromQt(arguments[1]);
    } else if (openLastProject_) {
        reference = lastProject_;
    }
    if (!reference.empty()) {
        const TRecentProject project = ParseRecentProject(reference);
        OpenProject(project.server, project.key, project.name);
    } else if (QTreeWidgetItem* const first = trees_[0]->topLevelItem(0)) {
        trees_[0]->setCurrentItem(first);
    }
}

void TMainForm::FilesDropped(const std::vector<std::filesystem::path>& files) {
    DropFiles(files, QCursor::pos());
}

void TMainForm::DropFiles(const std::vector<std::filesystem::path>& files, QPoint globalPoint) {
    if (files.empty()) return;
    // The target: a navigator's node under the point, else the item whose rows the explorer's grid under it shows.
    const auto under = [globalPoint](QWidget& widget) {
        return widget.isVisible() && widget.rect().contains(widget.mapFromGlobal(globalPoint));
    };
    Ref<TDataTreeItem> target;
    for (TDataTreeView* tree : trees_) {
        if (!under(*tree->viewport())) continue;
        TTreeNode* node = nullptr;
        target = tree->GetItemAt(tree->viewport()->mapFromGlobal(globalPoint), node);
        break;
    }
    if (target.Get() == nullptr && tabs_->currentIndex() == 0 && under(*explorer_)) {
        auto* const host = dynamic_cast<ControlHost*>(explorer_->currentWidget());
        if (auto* const grid = host != nullptr ? dynamic_cast<TDataDBGridView*>(host->Control()) : nullptr) {
            target = grid->ShownItem();
        }
    }
    if (target.Get() != nullptr && navigator_->ImportMedia(*target.Get(), files.front())) {
        for (std::size_t index = 1; index < files.size() && target.Get() != nullptr; ++index) {
            navigator_->ImportMedia(*target.Get(), files[index]);
        }
        return;
    }
    navigator_->OpenDatabaseFile(files.front());
}

void TMainForm::ShowServerPropertiesOf(TDataTreeItem& item) {
    if (Plugins().serverProperties) Plugins().serverProperties(item.GetDisplayName(), item);
}

void TMainForm::ChangeUserOf(TDataTreeItem& item) {
    auto* const projectItem = dynamic_cast<project_tree::TProjectTreeItem*>(&item);
    if (projectItem == nullptr || !Plugins().changeUser) return;
    TVelServerModule& module = WorkbenchModule(projectItem->GetServerName(), projectItem->GetProjectGUID());
    try {
        module.OpenProject();
    } catch (const std::exception& error) {
        navigator_->Source().ErrorMsgFmt("%s"_cp, error, std::string{error.what()});
        return;
    }
    std::string name = module.UserName;
    std::string digest;
    if (Plugins().changeUser(module, name, digest)) {
        module.UserName = name;
        module.Password = digest;
        RequestActionUpdate();
    }
}

void TMainForm::OpenEventLogOf(TDataTreeItem& item) {
    auto* const projectItem = dynamic_cast<project_tree::TProjectTreeItem*>(&item);
    if (projectItem == nullptr || projectItem->GetProjectGUID().empty()) return;
    if (Plugins().openEventLog) {
        Plugins().openEventLog(*this, projectItem->GetServerName(), projectItem->GetProjectGUID(),
                               projectItem->GetProjectName());
    } else {
        OpenEventLog(projectItem->GetServerName(), projectItem->GetProjectGUID(), projectItem->GetProjectName());
    }
}

void TMainForm::OpenEventLog(const std::string& server, const std::string& projectGuid,
                             const std::string& projectName) {
    TVelServerModule& module = WorkbenchModule(server, projectGuid);
    try {
        module.OpenProject();
        TClientDataSet2& log = module.DataSet("SYS_EVENT_LOG");
        module.RefreshDataSet(log, true);
        const std::string caption = "Журнал изменений"_cp;
        TVelTabSheet& tab = FindOrCreateEditorTab(
            {.editorType = kEventLogEditorType, .serverName = server, .projectGuid = projectGuid, .caption = caption});
        if (tab.GetEditor() == nullptr) tab.SetEditor(new TEventLogFrame{log, caption + " - " + projectName});
        tabs_->setCurrentWidget(&tab);
    } catch (const std::exception& error) {
        navigator_->Source().ErrorMsgFmt("Не удается открыть журнал изменений проекта \"%s\":\r\r%s."_cp, error,
                                         projectName, std::string{error.what()});
    }
}

}  // namespace velmora
