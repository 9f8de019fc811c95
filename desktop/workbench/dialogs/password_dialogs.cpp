// The new-password dialog and the change-user dialog.
#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/workbench/dialogs/session_dialogs.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/title_bar.h"
#include "server/interfaces/database.h"

namespace velmora {
namespace {

// Two rows of label and masked field over OK and Cancel.
struct DialogParts {
    QLineEdit* first;
    QLineEdit* second;
    QPushButton* ok;
    QPushButton* cancel;
};

DialogParts BuildTwoFields(TExtendedForm& form, std::string_view title, std::string_view firstLabel,
                           std::string_view secondLabel, bool firstMasked) {
    auto* const layout = new QVBoxLayout{&form};
    if (!title.empty()) {
        auto* const heading = new QLabel{ToQt(title)};
        heading->setWordWrap(true);
        layout->addWidget(heading);
    }
    auto* const fields = new QFormLayout;
    DialogParts parts{new QLineEdit, new QLineEdit, new QPushButton{"OK"}, new QPushButton{ToQt("Отмена"_cp)}};
    if (firstMasked) parts.first->setEchoMode(QLineEdit::Password);
    parts.second->setEchoMode(QLineEdit::Password);
    auto* const firstCaption = new QLabel{ToQt(firstLabel)};
    firstCaption->setBuddy(parts.first);
    auto* const secondCaption = new QLabel{ToQt(secondLabel)};
    secondCaption->setBuddy(parts.second);
    fields->addRow(firstCaption, parts.first);
    fields->addRow(secondCaption, parts.second);
    layout->addLayout(fields);
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(parts.ok);
    buttons->addWidget(parts.cancel);
    layout->addLayout(buttons);
    parts.ok->setDefault(true);
    form.SetCancelButton(parts.cancel);
    form.SetBorderStyle(TFormBorderStyle::bsDialog);
    Connect(parts.cancel, &QPushButton::clicked, &form, [&form] { form.SetModalResult(TModalResult::mrCancel); });
    return parts;
}

// The fields are narrow, so a long caption with a user's or project's name would be cut in the title bar: the form
// takes the caption's width and room for the title bar's icon and buttons.
void WidenToCaption(TExtendedForm& form) {
    form.setMinimumWidth(std::max(form.minimumSizeHint().width(), CaptionFittingWidth(form)));
}

}  // namespace

TChangePasswordDialog::TChangePasswordDialog(QWidget* parent) : TExtendedForm{parent} {
    const DialogParts parts = BuildTwoFields(*this, {}, "&Новый пароль:"_cp, "&Подтверждение:"_cp, true);
    password_ = parts.first;
    confirm_ = parts.second;
    ok_ = parts.ok;
    Connect(password_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    Connect(ok_, &QPushButton::clicked, this, [this] { Accept(); });
    UpdateOk();
}

void TChangePasswordDialog::SetUserName(const std::string& userName) {
    setWindowTitle(ToQt("Изменение пароля для "_cp + userName));
    WidenToCaption(*this);
}

void TChangePasswordDialog::UpdateOk() {
    ok_->setEnabled(AllowEmpty || !password_->text().isEmpty());
}

void TChangePasswordDialog::Accept() {
    if (password_->text() != confirm_->text()) {
        AppMessageBox("Введенные пароли не совпадают. Введите в оба поля один и тот же пароль."_cp,
                      FromQt(windowTitle()), TMessageIcon::Error, {TModalResult::mrOk});
        password_->setFocus();
        return;
    }
    SetModalResult(TModalResult::mrOk);
}

bool ChangePassword(const std::string& userName, std::string& password, bool allowEmpty, QWidget* parent) {
    TChangePasswordDialog dialog{parent};
    dialog.SetUserName(userName);
    dialog.AllowEmpty = allowEmpty;
    dialog.UpdateOk();
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    password = FromQt(dialog.PasswordEdit().text());
    return true;
}

TChangeUserDialog::TChangeUserDialog(TVelServerModule& module, std::string caption, QWidget* parent)
    : TExtendedForm{parent}, module_{module} {
    const DialogParts parts = BuildTwoFields(*this, "Введите имя пользователя и пароль для доступа к проекту."_cp,
                                             "&Имя пользователя:"_cp, "&Пароль:"_cp, false);
    userName_ = parts.first;
    password_ = parts.second;
    ok_ = parts.ok;
    userName_->setObjectName("UserNameEdit");
    password_->setObjectName("PasswordEdit");
    setWindowTitle(ToQt(caption));
    WidenToCaption(*this);
    Connect(ok_, &QPushButton::clicked, this, [this] { Accept(); });
}

void TChangeUserDialog::SetUserName(const std::string& userName) {
    userName_->setText(ToQt(userName));
    // With the name already known the user types the password first; typing into the name would append to it.
    (userName.empty() ? userName_ : password_)->setFocus();
}

void TChangeUserDialog::Accept() {
    const std::string name{Trim(FromQt(userName_->text()))};
    const std::string digest = MD5Str(FromQt(password_->text()));
    try {
        module_.GetDatabase()->Login(GetComputerNameStr() + "\\" + name, digest);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& error) {
        ShowErrorMsgCaption(error.what(), FromQt(windowTitle()));
        // The refused password is typed again: selected, the new one replaces it instead of joining it.
        password_->setFocus();
        password_->selectAll();
        return;
    }
    loggedName_ = FromQt(userName_->text());
    digest_ = digest;
    SetModalResult(TModalResult::mrOk);
}

bool ShowChangeUserDialog(TVelServerModule& module, std::string& userName, std::string& passwordDigest,
                          const std::string& caption, QWidget* parent) {
    TChangeUserDialog dialog{module, caption, parent};
    dialog.SetUserName(userName);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    userName = dialog.UserName();
    passwordDigest = dialog.PasswordDigest();
    return true;
}

}  // namespace velmora
