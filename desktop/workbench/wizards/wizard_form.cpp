#include "desktop/workbench/wizards/wizard_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/install/folders.h"
#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/common/forms/form_preventer.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kClientWidth = 550, kClientHeight = 442;
constexpr int kBarError = 4, kBarPaused = 8;  // the controller's progress states

std::array<std::string, 3> CaptionParts(const std::string& caption) {
    std::array<std::string, 3> parts;
    std::size_t from = 0;
    for (std::string& part : parts) {
        const std::size_t bar = caption.find('|', from);
        part = caption.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return parts;
}

QLabel* WrappedLabel(const std::string& text = {}) {
    auto* const label = new QLabel{ToQt(text)};
    label->setWordWrap(true);
    return label;
}

}  // namespace

TCustomWizardForm::TCustomWizardForm(const std::string& caption, std::array<std::string, 5> pageCaptions,
                                     QWidget* parent)
    : TExtendedForm{parent},
      caption_{caption},
      pageCaptions_{std::move(pageCaptions)},
      title_{new QLabel},
      hint_{WrappedLabel()},
      pages_{new QStackedWidget},
      inputLayout_{new QVBoxLayout},
      progressLabel_{WrappedLabel()},
      progressBar_{new QProgressBar},
      successLabel_{WrappedLabel()},
      errorLabel_{WrappedLabel()},
      cancelledLabel_{WrappedLabel()},
      openCheck_{new QCheckBox},
      cancelledCheck_{new QCheckBox},
      logCheck_{new QCheckBox{ToQt("Показать &журнал ошибок"_cp)}},
      next_{new QPushButton{ToQt("&Далее"_cp)}},
      cancel_{new QPushButton{ToQt("Отмена"_cp)}} {
    setWindowTitle(ToQt(caption));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Preventer().SetOptions(Preventer().Options() | TPreventOption::DialogMinimizeBox);
    resize(kClientWidth, kClientHeight);

    auto* const header = new QWidget;
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Base);
    header->setFixedHeight(84);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    auto* const headerLayout = new QVBoxLayout{header};
    headerLayout->addWidget(title_);
    headerLayout->addWidget(hint_);
    headerLayout->addStretch();

    const std::string closeHint = "Для закрытия мастера нажмите кнопку \"Закрыть\"."_cp;
    const std::array<std::string, 5> hints = {"", "", "Для закрытия мастера нажмите кнопку \"Готово\"."_cp, closeHint,
                                              closeHint};
    const std::array<std::vector<QWidget*>, 5> contents = {std::vector<QWidget*>{},
                                                           {progressLabel_, progressBar_},
                                                           {successLabel_, openCheck_},
                                                           {errorLabel_, logCheck_},
                                                           {cancelledLabel_, cancelledCheck_}};
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    logCheck_->hide();
    openCheck_->hide();
    cancelledCheck_->hide();
    for (std::size_t i = 0; i < contents.size(); ++i) {
        auto* const page = new QWidget;
        auto* const layout = new QVBoxLayout{page};
        layout->setContentsMargins(22, 12, 22, 15);
        if (i == 0) layout->addLayout(inputLayout_);
        for (QWidget* widget : contents[i]) layout->addWidget(widget);
        layout->addStretch();
        nextHints_[i] = WrappedLabel(hints[i]);
        layout->addWidget(nextHints_[i]);
        pages_->addWidget(page);
    }

    auto* const buttons = new QWidget;
    buttons->setFixedHeight(42);
    auto* const buttonLayout = new QHBoxLayout{buttons};
    buttonLayout->addStretch();
    next_->setMinimumSize(90, 23);
    cancel_->setMinimumSize(75, 23);
    buttonLayout->addWidget(next_);
    buttonLayout->addWidget(cancel_);

    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(pages_, 1);
    layout->addWidget(buttons);

    SetCancelButton(cancel_);
    QObject::connect(next_, &QPushButton::clicked, this, [this] { NextClicked(); });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    OnCloseQuery = [this](bool& canClose) { canClose = controller_ == nullptr || controller_->CloseQuery(); };
    for (QWidget* const window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && window->windowType() == Qt::Window) {
            mainWindow_ = window;
            mainCaption_ = window->windowTitle();
            window->installEventFilter(this);
            break;
        }
    }
    SetPage(WizardPage::Input);
}

TCustomWizardForm::~TCustomWizardForm() {
    TTaskbarButton::Instance().SetState(TTaskbarButton::ProgressState::None);
    if (mainWindow_ == nullptr) return;
    mainWindow_->removeEventFilter(this);
    mainWindow_->setWindowTitle(mainCaption_);
    if (mainWindow_->isMinimized()) mainWindow_->showNormal();
}

QWidget& TCustomWizardForm::CaptionWindow() {
    return mainWindow_ != nullptr ? *mainWindow_ : *this;
}

QString TCustomWizardForm::CaptionOf() const {
    return mainWindow_ != nullptr ? mainCaption_ : ToQt(caption_);
}

void TCustomWizardForm::RestoreCaptionWindow() {
    QWidget& window = CaptionWindow();
    window.setWindowTitle(CaptionOf());
    if (window.isMinimized()) window.showNormal();
    if (isMinimized()) showNormal();
}

// Minimising the wizard minimises the program: the main window goes with it, and the per cent shows in the caption
// of the window that the task bar shows. Bringing either back brings back both.
void TCustomWizardForm::changeEvent(QEvent* event) {
    TExtendedForm::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    QTimer::singleShot(0, this, [this, minimized = isMinimized()] {
        if (minimized) {
            if (mainWindow_ != nullptr && !mainWindow_->isMinimized()) mainWindow_->showMinimized();
        } else {
            RestoreCaptionWindow();
        }
    });
}

// The fields of the input page come first in the tab order and the buttons last, and the first field that takes
// input has the focus, so that the user can type at once.
void TCustomWizardForm::showEvent(QShowEvent* event) {
    TExtendedForm::showEvent(event);
    if (std::exchange(focusOrdered_, true)) return;
    QWidget* previous = nullptr;
    QWidget* first = nullptr;
    for (QWidget* const field : pages_->widget(0)->findChildren<QWidget*>()) {
        if ((field->focusPolicy() & Qt::TabFocus) == 0) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, field);
        if (first == nullptr && field->isEnabled()) first = field;
        previous = field;
    }
    if (previous == nullptr) return;
    QWidget::setTabOrder(previous, next_);
    QWidget::setTabOrder(next_, cancel_);
    if (first != nullptr && pages_->currentIndex() == 0) first->setFocus(Qt::TabFocusReason);
}

QPlainTextEdit* TCustomWizardForm::NewCommentMemo(const std::string& placeholder) {
    auto* const memo = new QPlainTextEdit;
    memo->setPlaceholderText(ToQt(placeholder));
    memo->setTabChangesFocus(true);
    memo->installEventFilter(this);
    commentMemos_.push_back(memo);
    return memo;
}

bool TCustomWizardForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && std::ranges::find(commentMemos_, watched) != commentMemos_.end()) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            if (key.modifiers().testFlag(Qt::ControlModifier)) {
                static_cast<QPlainTextEdit*>(watched)->textCursor().insertBlock();
            } else {
                QPushButton* const button = next_->isDefault() ? next_ : cancel_->isDefault() ? cancel_ : nullptr;
                if (button != nullptr && button->isEnabled()) button->click();
            }
            return true;
        }
    }
    if (watched == mainWindow_ && event->type() == QEvent::WindowStateChange) {
        QTimer::singleShot(0, this, [this] {
            if (mainWindow_ != nullptr && !mainWindow_->isMinimized() && isMinimized()) showNormal();
        });
    }
    return TExtendedForm::eventFilter(watched, event);
}

void TCustomWizardForm::SetNextHint(int page, const std::string& text) {
    nextHints_[page]->setText(ToQt(text));
}

void TCustomWizardForm::SetResultTexts(const std::string& progress, const std::string& success,
                                       const std::string& error, const std::string& cancelled) {
    progressLabel_->setText(ToQt(progress));
    successLabel_->setText(ToQt(success));
    errorLabel_->setText(ToQt(error));
    cancelledLabel_->setText(ToQt(cancelled));
}

void TCustomWizardForm::Bind(TJobController& controller, std::function<void()> start) {
    controller_ = &controller;
    start_ = std::move(start);
    controller.View.page = [this](WizardPage page) { SetPage(page); };
    controller.View.progress = [this](int percent) { ShowProgress(percent); };
    controller.View.progressText = [this](const std::string& text) {
        progressLabel_->setText(ToQt(text));
        progressLabel_->repaint();
    };
    controller.View.cancelEnabled = [this](bool enabled) { cancel_->setEnabled(enabled); };
    controller.View.logOfferChanged = [this] {
        logCheck_->setVisible(controller_->LogShown());
        logCheck_->setChecked(controller_->LogChecked());
        logCheck_->setEnabled(controller_->LogEnabled());
    };
    controller.View.pause = [](int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    controller.View.progressState = [this](int state) { ShowProgressState(state); };
    controller.View.beep = [] { QApplication::beep(); };
}

// The bar and the task-bar button show whether the job runs, waits for the user's answer or has failed.
void TCustomWizardForm::ShowProgressState(int state) {
    // A failure is told in a box, which a minimised program would hide.
    if (state == kBarError) RestoreCaptionWindow();
    TTaskbarButton::Instance().SetState(static_cast<TTaskbarButton::ProgressState>(state));
    QPalette colours = progressBar_->palette();
    const QColor normal = palette().color(QPalette::Highlight);
    colours.setColor(QPalette::Highlight, state == kBarError    ? QColor{218, 38, 38}
                                          : state == kBarPaused ? QColor{218, 192, 38}
                                                                : normal);
    progressBar_->setPalette(colours);
    progressBar_->repaint();
}

void TCustomWizardForm::ShowProgress(int percent) {
    progressBar_->setValue(percent);
    progressBar_->setToolTip(ToQt(Format("Выполнено %d%%"_cp, percent)));
    progressBar_->repaint();
    TTaskbarButton::Instance().SetPosition(percent);
    QWidget& window = CaptionWindow();
    window.setWindowTitle(window.isMinimized() ? QString::number(percent) + "% - " + ToQt(caption_) : CaptionOf());
}

void TCustomWizardForm::SetPage(WizardPage page) {
    const int index = static_cast<int>(page);
    if (page >= WizardPage::Done) RestoreCaptionWindow();
    cancel_->setEnabled(index < 2);
    const bool running = page == WizardPage::Running;
    next_->setEnabled(!running);
    next_->setDefault(!running);
    cancel_->setDefault(running);
    pages_->setCurrentIndex(index);
    const auto [button, title, hint] = CaptionParts(pageCaptions_[index]);
    next_->setText(ToQt(button));
    title_->setText(ToQt(title));
    hint_->setText(ToQt(hint));
    // The header lies on the window colour, where a label draws in the text role.
    QPalette colours = title_->palette();
    const QColor titleColour = page == WizardPage::Failed ? QColor{Qt::red} : QColor{0, 102, 204};
    colours.setColor(QPalette::WindowText, titleColour);
    colours.setColor(QPalette::Text, titleColour);
    title_->setPalette(colours);
}

void TCustomWizardForm::NextClicked() {
    const WizardPage page = controller_ != nullptr ? controller_->Page() : WizardPage::Input;
    switch (page) {
        case WizardPage::Input:
            if (start_) start_();
            break;
        case WizardPage::Done:
            if (OnDone) OnDone();
            SetModalResult(TModalResult::mrOk);
            break;
        case WizardPage::Failed:
            controller_->SetLogChecked(logCheck_->isVisible() && logCheck_->isChecked());
            if (const std::string log = controller_->FetchErrorLog(VelGetSpecialDir(SpecialDir::Temp).string());
                !log.empty()) {
                OpenInNotepad(log);
            }
            SetModalResult(TModalResult::mrAbort);
            break;
        case WizardPage::Cancelled:
            if (OnCancelled) OnCancelled();
            SetModalResult(TModalResult::mrCancel);
            break;
        case WizardPage::Running: break;
    }
}

}  // namespace velmora
