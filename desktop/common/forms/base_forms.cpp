#include "desktop/common/forms/base_forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "desktop/common/forms/form_placement.h"
#include "desktop/common/forms/form_preventer.h"
#include "desktop/common/forms/form_resizer.h"
#include "desktop/common/messages/message_boxes.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/ui/actions.h"
#include "platform/ui/modal_raise.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/title_bar.h"

namespace velmora {
namespace {

// The forms in the order of their last activation, the most recent first.
std::vector<TExtendedForm*>& ActivationOrder() {
    static std::vector<TExtendedForm*> forms;
    return forms;
}

void BringToFront(TExtendedForm& form) {
    auto& forms = ActivationOrder();
    std::erase(forms, &form);
    forms.insert(forms.begin(), &form);
}

void InstallMainFormCaption() {
    static const bool installed = [] {
        SetDefaultCaptionSource([] {
            const QWidget* const form = MainForm();
            return form != nullptr && form->isVisible() ? FromQt(form->windowTitle()) : std::string{};
        });
        return true;
    }();
    (void)installed;
}

}  // namespace

TThemedForm::TThemedForm(QWidget* parent) : QDialog{parent} {
    setWindowFlags(Qt::Window);
    InstallMainFormCaption();
}

void TThemedForm::SessionChange(int /*sessionId*/, int /*changeCode*/) {}

void TThemedForm::UpdateTheme() {
    if (useScreenFont_) setFont(QToolTip::font());
    if (savedClientWidth_ > 0 || savedClientHeight_ > 0) {
        resize(savedClientWidth_ > 0 ? savedClientWidth_ : width(),
               savedClientHeight_ > 0 ? savedClientHeight_ : height());
    }
}

void TThemedForm::PostUpdateTheme() {
    QTimer::singleShot(0, this, [this] { Guarded([this] { UpdateTheme(); }); });
}

// A form whose size is fixed (a scheme's window) keeps it.
void TThemedForm::FitCaption() {
    if (!FitsCaption() || windowTitle().isEmpty()) return;
    const int width = CaptionFittingWidth(*this);
    if (width <= minimumWidth() || width > maximumWidth()) return;
    setMinimumWidth(width);
}

bool TThemedForm::event(QEvent* event) {
    // Before the form's own show, which may fix its size.
    if (event->type() == QEvent::Show || (event->type() == QEvent::WindowTitleChange && isVisible())) FitCaption();
    const bool result = QDialog::event(event);
    switch (event->type()) {
        case QEvent::Polish:
            if (!std::exchange(themed_, true)) Guarded([this] { UpdateTheme(); });
            break;
        case QEvent::ThemeChange:
            savedClientWidth_ = width();
            savedClientHeight_ = height();
            PostUpdateTheme();
            break;
        case QEvent::ApplicationFontChange:
        case QEvent::ApplicationPaletteChange: PostUpdateTheme(); break;
        default: break;
    }
    return result;
}

TExtendedForm::TExtendedForm(QWidget* parent)
    : TThemedForm{parent},
      preventer_{std::make_unique<TFormPreventer>(*this)},
      placement_{std::make_unique<TFormPlacement>(*this)},
      resizer_{std::make_unique<TFormResizer>(*this)} {
    ActivationOrder().push_back(this);
    // A settings store that cannot be written costs the placement, not the program: these run at the end of the
    // event loop, which nothing may leave.
    const auto save = [this] {
        try {
            placement_->AutoSaveNow();
        } catch (const std::exception&) {
        }
    };
    connect(qApp, &QGuiApplication::commitDataRequest, this, save);
    connect(qApp, &QCoreApplication::aboutToQuit, this, save);
}

TExtendedForm::~TExtendedForm() {
    std::erase(ActivationOrder(), this);
    if (keyPreview_) qApp->removeEventFilter(this);
}

void TExtendedForm::AdjustSnapRect(const QRect& /*window*/, QRect& /*snap*/) {}
void TExtendedForm::BeforeLoadSettings(TCustomIniFile& /*settings*/) {}
void TExtendedForm::LoadSettings(TCustomIniFile& /*settings*/) {}
void TExtendedForm::SaveSettings(TCustomIniFile& /*settings*/) {}

void TExtendedForm::SetBorderStyle(TFormBorderStyle style) {
    if (borderStyle_ == style) return;
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TExtendedForm::SetStayOnTop(bool onTop) {
    if (stayOnTop_ == onTop) return;
    stayOnTop_ = onTop;
    ApplyWindowFlags();
}

void TExtendedForm::SetFullScreen(bool fullScreen) {
    if (fullScreen_ == fullScreen) return;
    fullScreen_ = fullScreen;
    if (fullScreen) {
        boundsBeforeFullScreen_ = geometry();
        ApplyWindowFlags();
        showFullScreen();
    } else {
        ApplyWindowFlags();
        showNormal();
        setGeometry(boundsBeforeFullScreen_);
    }
}

// Qt hides a window whose flags change, so a shown form is shown again.
void TExtendedForm::ApplyWindowFlags() {
    const TFrameRules rules = preventer_->Rules();
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (borderStyle_ == TFormBorderStyle::bsDialog) flags = Qt::Dialog | Qt::WindowTitleHint;
    if (borderStyle_ == TFormBorderStyle::bsNone || fullScreen_) flags |= Qt::FramelessWindowHint;
    if (rules.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
    if (rules.maximizeButton) flags |= Qt::WindowMaximizeButtonHint;
    if (rules.closeButton) flags |= Qt::WindowCloseButtonHint;
    if (stayOnTop_) flags |= Qt::WindowStaysOnTopHint;
    flags |= Qt::CustomizeWindowHint;

    const bool shown = isVisible();
    if (flags != windowFlags()) setWindowFlags(flags);
    // A form's own size limits stay; only a size that was fixed here is let go again.
    const bool fixed = !rules.sizeable && !fullScreen_ && shownOnce_;
    if (fixed && !sizeFixed_) {
        limitsBeforeFixing_ = {minimumSize(), maximumSize()};
        setFixedSize(size());
    } else if (!fixed && sizeFixed_) {
        setMinimumSize(limitsBeforeFixing_.first);
        setMaximumSize(limitsBeforeFixing_.second);
    }
    sizeFixed_ = fixed;
    if (shown && !isVisible()) show();
}

void TExtendedForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    if (result != TModalResult::mrNone && isModal() && isVisible()) done(static_cast<int>(result));
}

TModalResult TExtendedForm::ShowModal() {
    modalResult_ = TModalResult::mrNone;
    const bool onTop = stayOnTop_;
    if (!onTop && AnotherWindowStaysOnTop(*this)) SetStayOnTop(true);
    setModal(true);
    exec();
    setModal(false);
    SetStayOnTop(onTop);
    if (modalResult_ == TModalResult::mrNone) modalResult_ = TModalResult::mrCancel;
    return modalResult_;
}

bool TExtendedForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    return canClose;
}

// Every way of closing passes here: the close box, Esc, a button, SetModalResult and code.
void TExtendedForm::done(int result) {
    if (closing_) return;
    bool canClose = false;
    if (!Guarded([&] { canClose = CloseQuery(); }) || !canClose) {
        if (isModal()) modalResult_ = TModalResult::mrNone;
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    if (OnClose && !Guarded([&] { OnClose(action); })) action = TCloseAction::caNone;
    if (action == TCloseAction::caNone) {
        modalResult_ = TModalResult::mrNone;
        return;
    }
    if (action == TCloseAction::caMinimize) return showMinimized();
    // QDialog's Accepted is mrOk, and its Rejected is mrNone, which closing makes a Cancel.
    if (modalResult_ == TModalResult::mrNone) {
        modalResult_ = result == QDialog::Rejected ? TModalResult::mrCancel : static_cast<TModalResult>(result);
    }
    placement_->AutoSaveNow();
    closing_ = true;
    QDialog::done(static_cast<int>(modalResult_));
    closing_ = false;
    if (action == TCloseAction::caFree) deleteLater();
}

void TExtendedForm::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && !preventer_->Rules().closeButton) return event->ignore();
    if (!isVisible()) return event->accept();
    done(QDialog::Rejected);
    if (isVisible()) event->ignore();
}

void TExtendedForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancelButton_ != nullptr && cancelButton_->isEnabled()) cancelButton_->click();
        return event->accept();
    }
    QDialog::keyPressEvent(event);
}

void TExtendedForm::SetKeyPreview(bool preview) {
    if (keyPreview_ == preview) return;
    keyPreview_ = preview;
    if (preview) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool TExtendedForm::PreviewKey(QKeyEvent& key) {
    return OnKeyPreview && OnKeyPreview(key);
}

bool TExtendedForm::eventFilter(QObject* watched, QEvent* event) {
    if (keyPreview_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* const widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this && isActiveWindow()) {
            bool taken = false;
            Guarded([&] { taken = PreviewKey(*static_cast<QKeyEvent*>(event)); });
            if (taken) {
                event->accept();
                return true;
            }
        }
    }
    return TThemedForm::eventFilter(watched, event);
}

void TExtendedForm::SetAcceptFiles(bool accept) {
    setAcceptDrops(accept);
}

void TExtendedForm::FilesDropped(const std::vector<std::filesystem::path>& files) {
    if (OnDropFiles) OnDropFiles(files);
}

void TExtendedForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TExtendedForm::dropEvent(QDropEvent* event) {
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    }
    if (files.empty()) return;
    event->acceptProposedAction();
    // The files are taken once the drop is over: what they open may ask the user, and the program that they were
    // dragged from waits for the drop's end until then.
    QTimer::singleShot(0, this, [this, files = std::move(files)] { Guarded([&] { FilesDropped(files); }); });
}

void TExtendedForm::AfterShown() {
    if (OnAfterShown) OnAfterShown();
}

// The window manager reads the frame's flags when the window is mapped, so they are set before.
void TExtendedForm::setVisible(bool visible) {
    if (visible && !isVisible()) ApplyWindowFlags();
    TThemedForm::setVisible(visible);
}

void TExtendedForm::showEvent(QShowEvent* event) {
    TThemedForm::showEvent(event);
    if (!std::exchange(shownOnce_, true)) {
        ApplyWindowFlags();
        QTimer::singleShot(0, this, [this] { Guarded([this] { AfterShown(); }); });
    }
    RememberNormalBounds();
}

void TExtendedForm::moveEvent(QMoveEvent* event) {
    TThemedForm::moveEvent(event);
    RememberNormalBounds();
    if (event->spontaneous()) resizer_->Moving(event->oldPos() + (frameGeometry().topLeft() - geometry().topLeft()));
}

void TExtendedForm::resizeEvent(QResizeEvent* event) {
    TThemedForm::resizeEvent(event);
    RememberNormalBounds();
    if (event->spontaneous()) resizer_->Sizing();
}

void TExtendedForm::RememberNormalBounds() {
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    if (fullScreen_) return;
    normalBounds_ = QRect{pos(), size()};
}

QRect TExtendedForm::NormalBounds() const {
    return normalBounds_.isValid() ? normalBounds_ : QRect{pos(), size()};
}

bool TExtendedForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) BringToFront(*this);
    // The long part of a hint goes to the form's status bar.
    if (event->type() == QEvent::StatusTip) {
        if (auto* const bar = findChild<QStatusBar*>()) {
            bar->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
            return true;
        }
    }
    return TThemedForm::event(event);
}

bool TExtendedForm::FitsCaption() const {
    return borderStyle_ == TFormBorderStyle::bsDialog && !fullScreen_;
}

TExtendedDlgForm::TExtendedDlgForm(QWidget* parent) : TExtendedForm{parent} {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Preventer().SetOptions(kDialogPreventOptions);
}

std::vector<TExtendedForm*> FormsFrontToBack() {
    return ActivationOrder();
}

TModalResult ShowModalForm(TExtendedForm& form) {
    return form.ShowModal();
}

}  // namespace velmora
