#include "desktop/common/dialogs/props_form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TCustomPropsForm::TCustomPropsForm(QWidget* parent)
    : TExtendedForm{parent},
      pages_{new QTabWidget},
      general_{new QWidget},
      ok_{new QPushButton{"OK"}},
      cancel_{new QPushButton{ToQt("Отмена"_cp)}},
      apply_{new QPushButton{ToQt("При&менить"_cp)}} {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    setWindowTitle(ToQt("Свойства: "_cp));
    pages_->addTab(general_, ToQt("Общие"_cp));
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* const button : {ok_, cancel_, apply_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    apply_->setEnabled(false);
    SetCancelButton(cancel_);
    resize(380, 420);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (OnApply) OnApply();
        SetModalResult(TModalResult::mrOk);
        if (!isModal()) close();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        SetModalResult(TModalResult::mrCancel);
        if (!isModal()) close();
    });
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (OnApply) OnApply();
        DisableApply();
    });
}

void TCustomPropsForm::SetObjectName(std::string_view name) {
    setWindowTitle(ToQt("Свойства: "_cp) + ToQt(name));
}

void TCustomPropsForm::EnableApply() {
    if (!isVisible() || !apply_->isVisible()) return;
    ok_->setDefault(false);
    apply_->setEnabled(true);
    apply_->setDefault(true);
}

void TCustomPropsForm::DisableApply() {
    if (!apply_->isVisible()) return;
    apply_->setDefault(false);
    apply_->setEnabled(false);
    ok_->setDefault(true);
}

}  // namespace velmora
