#include "desktop/companions/common/companion_dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/companions/common/tray_icon.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/modal_raise.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kRefreshMilliseconds = 1000;

}  // namespace

TOneDialogAtATime::TOneDialogAtATime(TTrayIcon2& tray) {
    tray.OnPopup = [this](bool& allow) {
        if (!Busy()) return;
        allow = false;
        BringOpenToFront();
    };
}

void TOneDialogAtATime::BringOpenToFront() {
    BringToFront(QApplication::activeModalWidget());
}

TCompanionPropsForm::TCompanionPropsForm(const QString& title, std::initializer_list<const char16_t*> captions,
                                         QWidget* parent, const char16_t* closeCaption)
    : TExtendedDlgForm{parent}, pages_{new QTabWidget} {
    setWindowTitle(ToQt("Свойства: "_cp + ApplicationTitle()));
    auto* const general = new QWidget;
    pages_->addTab(general, ToQt("Общие"_cp));
    auto* const icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* const head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(new QLabel{title}, 1);
    auto* const form = new QFormLayout;
    for (const char16_t* const caption : captions) {
        values_.push_back(new QLabel);
        values_.back()->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf16(caption), values_.back());
    }
    auto* const generalLayout = new QVBoxLayout{general};
    generalLayout->addLayout(head);
    generalLayout->addSpacing(8);
    generalLayout->addLayout(form);
    generalLayout->addStretch();

    auto* const close = new QPushButton{QString::fromUtf16(closeCaption)};
    close->setDefault(true);
    SetCancelButton(close);
    connect(close, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    // Wide enough for the caption, which may name a project and a node.
    resize(std::max(440, fontMetrics().horizontalAdvance(windowTitle()) + 140), 300);
    timer_.setInterval(kRefreshMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { Guarded([this] { Refresh(); }); });
}

void TCompanionPropsForm::showEvent(QShowEvent* event) {
    TExtendedDlgForm::showEvent(event);
    Refresh();
    timer_.start();
}

}  // namespace velmora
