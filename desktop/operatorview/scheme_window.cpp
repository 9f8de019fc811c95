#include "desktop/operatorview/scheme_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/common/forms/form_placement.h"
#include "desktop/common/forms/form_preventer.h"
#include "desktop/common/forms/form_resizer.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/station.h"
#include "platform/base/collation.h"
#include "platform/base/ini_file.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/main_thread.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

std::vector<TMsTemplateForm*>& Windows() {
    static std::vector<TMsTemplateForm*> windows;
    return windows;
}

const char* const kNoFrameText =
    "Нет мнемосхемы для просмотра в этом окне, так как количество окон больше количества мнемосхем узла. Добавьте "
    "еще мнемосхем на узел, либо уменьшите количество окон параметром MonitorCount задачи Мнемосхемы узла."_cp;

constexpr TSizeOptions kSnapOptions = TSizeOption::soSnapToScreen | TSizeOption::soSnapToForms;
constexpr TPreventOptions kFixedOptions = TPreventOption::Move | TPreventOption::Size;

// Deletes a closed window once nothing of it is on the stack: it may have been closed from inside its own modal
// loop or by an action of the scheme it shows.
class TReleasedWindow : public TComponent {
    VELMORA_CLASS(TReleasedWindow, TComponent)

    QPointer<QWidget> window;

protected:
    void Done() override { delete window.data(); }
};

void DeleteWhenUnwound(QWidget& window) {
    TReleasedWindow* const holder = New<TReleasedWindow>(nullptr);
    holder->window = &window;
    holder->Release();
}

// Minimise and restore belong to the whole program.
bool coupling = false;

void ForAllWindows(const std::function<void(TMsTemplateForm&)>& change) {
    if (coupling) return;
    coupling = true;
    for (TMsTemplateForm* const window : std::vector{Windows()}) change(*window);
    coupling = false;
}

}  // namespace

VELMORA_DESCRIBE(TReleasedWindow) {}

TMsTemplateForm::TMsTemplateForm(int kind) : kind_{kind} {
    Windows().push_back(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    Preventer().SetGrayCommands(true);
    Placement().SetAutoSave(false);
    Placement().SetOptions(TPlacementOption::Position | TPlacementOption::Size);
    Resizer().SetOptions(kSnapOptions);
    SetKeyPreview(true);
    setWindowTitle(ToQt(ApplicationTitle()));

    layout_ = new QVBoxLayout{this};
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    pages_ = new QStackedWidget{this};
    label_ = new QLabel{ToQt(kNoFrameText), pages_};
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    label_->setContextMenuPolicy(Qt::CustomContextMenu);
    Connect(label_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowSchemeMenu(FromQt(label_->mapToGlobal(at))); });
    pages_->addWidget(label_);
    layout_->addWidget(pages_, 1);

    saveImage_ = AddAction("&Сохранить снимок..."_cp, QKeySequence{Qt::CTRL | Qt::Key_S}, [this] { SaveImage(); });
    copyImage_ = AddAction("&Копировать"_cp, QKeySequence{Qt::CTRL | Qt::Key_C}, [this] { CopyImage(); });
    printScheme_ = AddAction("&Печать..."_cp, QKeySequence{Qt::CTRL | Qt::Key_P}, [this] { PrintScheme(); });
    pageSetup_ = AddAction("Пара&метры страницы..."_cp, {}, [this] { PageSetup(); });
    saveImage_->setToolTip(ToQt("Сохранение снимка мнемосхемы в файл"_cp));
    printScheme_->setToolTip(ToQt("Печать мнемосхемы"_cp));
    zoomIn_ = AddAction("У&величить масштаб"_cp, QKeySequence{Qt::CTRL | Qt::Key_Equal}, [this] {
        if (frame_ != nullptr) frame_->Zoom(1);
    });
    zoomOut_ = AddAction("У&меньшить масштаб"_cp, QKeySequence{Qt::CTRL | Qt::Key_Minus}, [this] {
        if (frame_ != nullptr) frame_->Zoom(-1);
    });
    zoomAll_ = AddAction("Показать вс&е"_cp, QKeySequence{Qt::CTRL | Qt::Key_0}, [this] {
        if (frame_ != nullptr) frame_->Zoom(0);
    });
    UpdateActions();
}

TMsTemplateForm::~TMsTemplateForm() {
    if (frame_ != nullptr) ShowFrame(nullptr);
    std::erase(Windows(), this);
}

const std::vector<TMsTemplateForm*>& TMsTemplateForm::All() {
    return Windows();
}

QAction* TMsTemplateForm::AddAction(const char* caption, const QKeySequence& shortcut, std::function<void()> run) {
    auto* const action = new QAction{ToQt(caption), this};
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    Connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    addAction(action);
    return action;
}

void TMsTemplateForm::UpdateActions() {
    const OperatorSettings& settings = Station().settings;
    const bool hosted = frame_ != nullptr;
    saveImage_->setVisible(!settings.noSaveImage);
    copyImage_->setVisible(!settings.noSaveImage);
    printScheme_->setVisible(!settings.noPrint);
    pageSetup_->setVisible(!(settings.noPrint && settings.noSaveImage));
    for (QAction* const action : {zoomIn_, zoomOut_, zoomAll_}) {
        action->setVisible(!settings.noZoom);
        action->setEnabled(hosted);
    }
    for (QAction* const action : {saveImage_, copyImage_, printScheme_}) action->setEnabled(hosted);
}

void TMsTemplateForm::UpdateWindow() {
    UpdateCaption();
    FitToScheme();
    if (frame_ != nullptr && frame_->Scheme() != nullptr) {
        frame_->Scheme()->OnContextPopup = [this](TObject&, std::optional<TPoint>) {
            ShowSchemeMenu(FromQt(QCursor::pos()));
            return true;
        };
    }
    UpdateActions();
    Activated();
}

void TMsTemplateForm::ShowFrame(TMsFrame* frame) {
    if (frame == frame_) return;
    if (frame_ != nullptr) {
        TMsFrame* const old = frame_;
        frame_ = nullptr;
        old->SetWindow(nullptr);
        QWidget& view = old->View();
        pages_->removeWidget(&view);
        view.hide();
        if (Station().container != nullptr) view.setParent(&Station().container->Holder());
    }
    if (frame != nullptr) {
        if (frame->Window() != nullptr) frame->Window()->ShowFrame(nullptr);
        frame_ = frame;
        frame->SetWindow(this);
        frame->BuildScheme();
        QWidget& view = frame->View();
        pages_->addWidget(&view);
        pages_->setCurrentWidget(&view);
        view.show();
        view.setFocus();
    } else {
        pages_->setCurrentWidget(label_);
    }
    UpdateWindow();
}

void TMsTemplateForm::FrameGone(TMsFrame& frame) {
    if (&frame != frame_) return;
    frame_ = nullptr;
    pages_->setCurrentWidget(label_);
    UpdateWindow();
}

void TMsTemplateForm::UpdateCaption() {
    const std::string title = ApplicationTitle();
    setWindowTitle(ToQt(frame_ != nullptr ? frame_->GetCaption() + " - " + title : title));
}

void TMsTemplateForm::ShowStateChanged(bool /*closing*/) {}

void TMsTemplateForm::RefreshWindow() {
    UpdateCaption();
    FitToScheme();
    UpdateActions();
}

void TMsTemplateForm::ClearActiveControl() {
    if (QWidget* const focused = focusWidget()) focused->clearFocus();
}

void TMsTemplateForm::CloseLater() {
    QPointer<TMsTemplateForm> self{this};
    PostCall([self] {
        if (self) self->close();
    });
}

void TMsTemplateForm::FillSchemeMenu(TMenuItem& submenu) const {
    struct Entry {
        std::string name;
        std::int32_t id;
    };
    std::vector<Entry> entries;
    Station().container->ForEachFrame([&](TMsFrame& frame) {
        if (frame.IsMainWindowScheme() && !frame.requestFrame) {
            entries.push_back({std::string{frame.row.schemeName.View()}, frame.row.schemeId});
        }
        return true;
    });
    std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) { return CompareText(a.name, b.name) < 0; });
    submenu.items.clear();
    const std::int32_t shown = frame_ != nullptr ? frame_->row.schemeId : 0;
    for (const Entry& entry : entries) {
        const std::int32_t id = entry.id;
        QPointer<const TMsTemplateForm> self{this};
        submenu.items.push_back({.caption = entry.name,
                                 .onClick =
                                     [self, id] {
                                         if (self) {
                                             Station().container->GotoScheme(const_cast<TMsTemplateForm*>(self.data()),
                                                                             id);
                                         }
                                     },
                                 .kind = TMenuItem::Kind::Radio,
                                 .checked = id == shown});
    }
    if (submenu.items.empty()) submenu.items.push_back({.caption = "(Нет мнемосхем)"_cp, .enabled = false});
}

TMenuItem TMsTemplateForm::Command(QAction& action) {
    return {.caption = FromQt(action.text()),
            .onClick = [&action] { action.trigger(); },
            .kind = action.isCheckable() ? TMenuItem::Kind::Check : TMenuItem::Kind::Command,
            .checked = action.isChecked(),
            .enabled = action.isEnabled(),
            .shortCut = TextToShortCut(FromQt(action.shortcut().toString(QKeySequence::PortableText)))};
}

TMenuItems TMsTemplateForm::SchemeMenu() {
    UpdateActions();
    const OperatorSettings& settings = Station().settings;
    TMenuItems items;
    items.push_back({.caption = "&Подсказки элементов"_cp,
                     .onClick =
                         [this] {
                             if (frame_ != nullptr) frame_->SetShowHints(!frame_->ShowsHints());
                         },
                     .kind = TMenuItem::Kind::Check,
                     .checked = frame_ != nullptr && frame_->ShowsHints(),
                     .enabled = frame_ != nullptr});
    if (!settings.fullScreenMode) {
        items.push_back(TMenuItem::Separator());
        items.push_back({.caption = "Выравнивать кра&я окна"_cp,
                         .onClick = [this] { SetSnapToScreen(!SnapsToScreen()); },
                         .kind = TMenuItem::Kind::Check,
                         .checked = SnapsToScreen()});
        items.push_back({.caption = "За&фиксировать положение окна"_cp,
                         .onClick = [this] { SetPositionFixed(!PositionFixed()); },
                         .kind = TMenuItem::Kind::Check,
                         .checked = PositionFixed()});
    }
    if (kind_ == kMainWindowKind) {
        items.push_back(TMenuItem::Separator());
        TMenuItem schemes{.caption = "Мнемо&схема"_cp, .hint = "Переключение на другую мнемосхему"_cp};
        FillSchemeMenu(schemes);
        items.push_back(std::move(schemes));
    }
    if (!settings.noSaveImage) {
        items.push_back(TMenuItem::Separator());
        items.push_back(Command(*saveImage_));
        items.push_back(Command(*copyImage_));
    }
    if (pageSetup_->isVisible()) {
        items.push_back(TMenuItem::Separator());
        items.push_back(Command(*pageSetup_));
        if (!settings.noPrint) items.push_back(Command(*printScheme_));
    }
    if (!settings.noZoom) {
        items.push_back(TMenuItem::Separator());
        for (QAction* const action : {zoomIn_, zoomOut_, zoomAll_}) items.push_back(Command(*action));
    }
    return items;
}

void TMsTemplateForm::ShowSchemeMenu(TPoint screenPoint) {
    ShowPopupMenu(SchemeMenu(), screenPoint);
}

void TMsTemplateForm::SaveImage() {
    SaveSchemeImage(*this);
}

void TMsTemplateForm::CopyImage() {
    CopySchemeImage(*this);
}

void TMsTemplateForm::PageSetup() {
    PageSetup1Execute(*this);
}

void TMsTemplateForm::PrintScheme() {
    PrintSchemeImage(*this);
}

bool TMsTemplateForm::HasContent() {
    return frame_ != nullptr;
}

QSize TMsTemplateForm::ContentSize() {
    if (frame_ == nullptr) return {};
    frame_->BuildScheme();
    const TRect rect = frame_->GetSchemeRect();
    return {rect.right, rect.bottom};
}

void TMsTemplateForm::PaintScheme(QPainter& painter) {
    if (frame_ == nullptr) return;
    frame_->BuildScheme();
    if (TScheme* const scheme = frame_->Scheme()) PaintControl(painter, *scheme);
}

std::string TMsTemplateForm::GetSchemeWindowTitle() {
    return velmora::GetSchemeWindowTitle(this);
}

bool TMsTemplateForm::NoSaveImage() {
    return Station().settings.noSaveImage;
}

bool TMsTemplateForm::NoPrint() {
    return Station().settings.noPrint;
}

bool TMsTemplateForm::SmoothPrint() {
    return Station().settings.smoothPrint;
}

bool TMsTemplateForm::SnapsToScreen() const {
    return const_cast<TMsTemplateForm*>(this)->Resizer().Options().Has(TSizeOption::soSnapToScreen);
}

void TMsTemplateForm::SetSnapToScreen(bool snap) {
    TSizeOptions options = Resizer().Options();
    options.Set(kSnapOptions, snap);
    Resizer().SetOptions(options);
}

bool TMsTemplateForm::PositionFixed() const {
    return const_cast<TMsTemplateForm*>(this)->Preventer().Options().Has(TPreventOption::Move);
}

void TMsTemplateForm::SetPositionFixed(bool fixed) {
    TPreventOptions options = Preventer().Options();
    options.Set(kFixedOptions, fixed);
    Preventer().SetOptions(options);
}

void TMsTemplateForm::LoadSettings(TCustomIniFile& settings) {
    TExtendedForm::LoadSettings(settings);
    if (!settings.ReadBool({}, "SnapToScreen", true)) SetSnapToScreen(false);
    if (settings.ReadBool({}, "FixPosition", false)) SetPositionFixed(true);
}

void TMsTemplateForm::SaveSettings(TCustomIniFile& settings) {
    TExtendedForm::SaveSettings(settings);
    settings.WriteBool({}, "SnapToScreen", SnapsToScreen());
    settings.WriteBool({}, "FixPosition", PositionFixed());
    if (frame_ != nullptr) frame_->SaveWindowState(settings, {});
}

bool TMsTemplateForm::PreviewKey(QKeyEvent& key) {
    const bool menuKey =
        key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
    if (frame_ == nullptr && menuKey) {
        ShowSchemeMenu(FromQt(label_->mapToGlobal(QPoint{0, 0})));
        return true;
    }
    return TExtendedForm::PreviewKey(key);
}

bool TMsTemplateForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        ForAllWindows([](TMsTemplateForm& window) {
            if (window.isMinimized()) window.showNormal();
        });
    }
    return TExtendedForm::event(event);
}

void TMsTemplateForm::changeEvent(QEvent* event) {
    TExtendedForm::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMinimized()) {
        ForAllWindows([](TMsTemplateForm& window) {
            if (!window.isMinimized() && window.isVisible()) window.showMinimized();
        });
    } else if (static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized)) {
        // Restored from outside, as from the taskbar. A window that a dialog blocks is never activated, so the dialog
        // comes back from here: else it would stay minimised, and the station would answer no click.
        ForAllWindows([](TMsTemplateForm& window) {
            if (window.isMinimized()) window.showNormal();
        });
    }
}

void TMsTemplateForm::showEvent(QShowEvent* event) {
    TExtendedForm::showEvent(event);
    ShowStateChanged(false);
}

void TMsTemplateForm::closeEvent(QCloseEvent* event) {
    TExtendedForm::closeEvent(event);
    if (!event->isAccepted()) return;
    ShowStateChanged(true);
    ReleaseWindow();
}

void TMsTemplateForm::ReleaseWindow() {
    if (released_) return;
    released_ = true;
    std::erase(Windows(), this);
    // A frame made for this window's request goes with it; one of the node's goes back to the container.
    if (frame_ != nullptr && frame_->requestFrame) {
        frame_->ReleaseFrame();
    } else {
        ShowFrame(nullptr);
    }
    hide();
    DeleteWhenUnwound(*this);
}

TMsPopupForm::TMsPopupForm(int kind) : TMsTemplateForm{kind} {
    SetStayOnTop(true);
    TPreventOptions options = Preventer().Options();
    options.Set(TPreventOption::Size);
    Preventer().SetOptions(options);
}

void TMsPopupForm::FitToScheme() {
    TMsFrame* const shown = Frame();
    if (shown == nullptr) return;
    // The picture's extent: the scheme's right and bottom edges.
    const TRect rect = shown->GetSchemeRect();
    setFixedSize(std::max(rect.right, 1), std::max(rect.bottom, 1));
    KeepOnMonitor(*this);
}

void TMsPopupForm::PlaceAt(TPoint point) {
    move(point.x, point.y);
    KeepOnMonitor(*this);
}

TMsDialogForm::TMsDialogForm() : TMsPopupForm{kDialogWindowKind} {
    SetBorderStyle(TFormBorderStyle::bsDialog);
}

void KeepOnMonitor(QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    QPoint at = frame.topLeft();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    window.move(at);
}

}  // namespace velmora
