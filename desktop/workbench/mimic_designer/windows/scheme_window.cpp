#include "desktop/workbench/mimic_designer/windows/scheme_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/properties/property_editor.h"
#include "desktop/workbench/mimic_designer/windows/scheme_menus.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/base/exception.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/input_events.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kPanelWidths[] = {120, 100, 200, 250};
constexpr int kStretchingPanel = 2;
// Held-back template changes go out once the editing has paused this long.
constexpr std::chrono::milliseconds kPropagationPause{150};

std::vector<TfmCustomSchemeDesigner*>& OpenWindows() {
    static std::vector<TfmCustomSchemeDesigner*> windows;
    return windows;
}

}  // namespace

TfmCustomSchemeDesigner* TfmCustomSchemeDesigner::OfDesigner(const IVelDesigner* designer) {
    if (designer == nullptr) return nullptr;
    for (TfmCustomSchemeDesigner* const window : OpenWindows()) {
        if (&window->Designer() == designer) return window;
    }
    return nullptr;
}

TfmCustomSchemeDesigner::TfmCustomSchemeDesigner(TSchemeEditorKind kind, QWidget* parent)
    : QWidget{parent}, model_{kind}, surface_{new ControlHost{model_.ScrollBox(), this}} {
    OpenWindows().push_back(this);
    // The property editors keep their files there, the colour dialog its custom colours.
    SetDesignerSettingsFolder(WorkbenchSettingsFolder());
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(surface_);
    surface_->installEventFilter(this);
    auto* const status = new QStatusBar{this};
    status->setSizeGripEnabled(false);
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel{status};
        panels_[i]->setObjectName(QString{"StatusPanel%1"}.arg(i));
        panels_[i]->setMinimumWidth(kPanelWidths[i]);
        status->addWidget(panels_[i], static_cast<int>(i) == kStretchingPanel ? 1 : 0);
    }
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(surface_, 1);
    layout->addWidget(status);

    propagation_.setSingleShot(true);
    propagation_.setInterval(kPropagationPause);
    connect(&propagation_, &QTimer::timeout, this, [this] {
        try {
            model_.FlushTemplateChanges();
        } catch (const std::exception& error) {
            ShowUnexpectedError(error);
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (qobject_cast<QMenuBar*>(now) == nullptr) {
            heldByMenuBar_ = false;
        } else if (qobject_cast<QMenuBar*>(old) == nullptr) {
            heldByMenuBar_ = old != nullptr && (old == this || isAncestorOf(old));
        }
    });
    model_.OnDeferPropagation = [this] { propagation_.start(); };
    model_.OnStatus = [this] { ShowStatus(); };
    model_.OnPointerText = [this](const std::string& text) { panels_[0]->setText(ToQt(text)); };
    model_.OnFocus = [this] {
        if (isVisible()) surface_->setFocus();
    };
    // Queued, so that it dies with the window when the window goes first.
    model_.OnPanelsChanged = [this] {
        QMetaObject::invokeMethod(
            this, [] { RequestActionUpdate(); }, Qt::QueuedConnection);
    };
    model_.OnContextMenu = [this](TVelComponentEditor* editor, TMenuItems& menu,
                                  const std::function<void(int)>& onVerb) { ShowContextMenu(editor, menu, onVerb); };
    model_.Designer().CurrentShiftState = [] { return velmora::CurrentShiftState(); };
}

TfmCustomSchemeDesigner::~TfmCustomSchemeDesigner() {
    std::erase(OpenWindows(), this);
    propagation_.stop();
    model_.FlushTemplateChanges();
    surface_->removeEventFilter(this);
    model_.Close();
    surface_->Surface().SetDesigner(nullptr);
    // The surface shows the model's scroll box, which goes before the widgets' children do.
    delete std::exchange(surface_, nullptr);
}

void TfmCustomSchemeDesigner::ActivateEditor() {
    model_.ActivateEditor();
    surface_->setFocus();
}

void TfmCustomSchemeDesigner::ActivateDesigner() {
    model_.ActivateDesigner();
}

bool TfmCustomSchemeDesigner::IsActive() {
    if (Scheme() == nullptr) return false;
    QWidget* const focus = QApplication::focusWidget();
    if (focus == this || isAncestorOf(focus)) return true;
    // A menu bar takes the keyboard for its own navigation (Alt, F10, Escape out of an open menu) and gives it back
    // when that ends: the commands still belong to the window it took it from.
    return heldByMenuBar_ && qobject_cast<QMenuBar*>(focus) != nullptr;
}

void TfmCustomSchemeDesigner::ExecuteCommand(TCommonActionType command) {
    try {
        model_.ExecuteCommand(command);
    } catch (const EAbort&) {
    }
    RequestActionUpdate();
}

void TfmCustomSchemeDesigner::Execute(TVisualCommand command) {
    model_.ExecuteVisualTool(static_cast<int>(command));
    RequestActionUpdate();
}

TDataTreeSource* TfmCustomSchemeDesigner::GetDataSource() {
    TDataTreeItem* const item = GetSelectedItem(0);
    return item != nullptr ? item->GetItemSource() : nullptr;
}

TDataTreeItem* TfmCustomSchemeDesigner::GetSelectedItem(int flags) {
    if ((flags & IDataTreeView::kFocusedOnly) != 0 && !IsActive()) return nullptr;
    ISchemeTreeItem* const item = model_.TreeItem();
    return item != nullptr ? item->TreeItem() : nullptr;
}

QMenu* TfmCustomSchemeDesigner::GetMainMenu(bool prepare) {
    if (Scheme() == nullptr) return nullptr;
    try {
        return &SchemeMenus().SchemeMainMenu(prepare, model_.TreeItem());
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool TfmCustomSchemeDesigner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == surface_) {
        try {
            if (event->type() == QEvent::Wheel) {
                auto* const wheel = static_cast<QWheelEvent*>(event);
                const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
                if (delta != 0)
                    model_.MouseWheel(delta < 0, ShiftStateOf(wheel->modifiers()), QApplication::wheelScrollLines());
                return true;
            }
            if (event->type() == QEvent::KeyPress) {
                auto* const key = static_cast<QKeyEvent*>(event);
                if ((key->modifiers() & Qt::ControlModifier) != 0) {
                    const int step = key->key() == Qt::Key_Equal || key->key() == Qt::Key_Plus ? 1
                                     : key->key() == Qt::Key_Minus                             ? -1
                                     : key->key() == Qt::Key_0                                 ? 0
                                                                                               : 2;
                    if (step != 2) {
                        model_.Zoom(step);
                        return true;
                    }
                }
            }
            if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
                propagation_.isActive()) {
                propagation_.start();
            }
            if (event->type() == QEvent::FocusIn) ActivateDesigner();
        } catch (const EAbort&) {
            return true;
        } catch (const std::exception& error) {
            ShowUnexpectedError(error);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfmCustomSchemeDesigner::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    surface_->setFocus();
}

void TfmCustomSchemeDesigner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.UpdateScrollRanges();
}

void TfmCustomSchemeDesigner::ShowStatus() {
    const TSchemeEditorStatus status = model_.Status();
    if (auto* const tab = dynamic_cast<TVelTabSheet*>(parentWidget())) tab->SetCaption(status.caption);
    panels_[1]->setText(ToQt(status.modified));
    panels_[3]->setText(ToQt(status.mode));
    if (Scheme() == nullptr) panels_[2]->clear();
    RequestActionUpdate();
}

void TfmCustomSchemeDesigner::ShowContextMenu(TVelComponentEditor* editor, TMenuItems& menu,
                                              const std::function<void(int)>& onVerb) {
    menu = BuildDesignerPopup(model_, editor, onVerb);
}

}  // namespace velmora
