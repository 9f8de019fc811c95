#include "desktop/common/forms/dialog_layout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "desktop/common/forms/base_forms.h"

namespace velmora {

void ConnectOkCancel(TExtendedForm& form, QPushButton& ok, QPushButton& cancel, std::function<void()> onOk) {
    ok.setDefault(true);
    form.SetCancelButton(&cancel);
    if (!onOk) onOk = [&form] { form.SetModalResult(TModalResult::mrOk); };
    QObject::connect(&ok, &QPushButton::clicked, &form, std::move(onOk));
    QObject::connect(&cancel, &QPushButton::clicked, &form, [&form] { form.SetModalResult(TModalResult::mrCancel); });
}

QHBoxLayout* RightButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* const row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* const button : buttons) row->addWidget(button);
    return row;
}

QVBoxLayout* LayOutPromptDialog(TExtendedForm& form, QWidget& prompt, QWidget& body, QPushButton& ok,
                                QPushButton& cancel) {
    ConnectOkCancel(form, ok, cancel);
    auto* const layout = new QVBoxLayout{&form};
    layout->addWidget(&prompt);
    layout->addWidget(&body, 1);
    layout->addLayout(RightButtonRow({&ok, &cancel}));
    return layout;
}

}  // namespace velmora
