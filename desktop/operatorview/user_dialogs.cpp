#include "desktop/operatorview/user_dialogs.h"

#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <initializer_list>

#include "core/digest/digests.h"
#include "core/shm/table_lookups.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/user_session.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// Centred on the work area of the monitor under the point.
void CenterUserDialog(QWidget& dialog, const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    dialog.adjustSize();
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}

class TUserDialog : public TExtendedDlgForm {
public:
    TUserDialog(const char* caption, std::string_view prompt) {
        setWindowTitle(ToQt(ApplicationTitle() + " - " + caption));
        layout_ = new QVBoxLayout{this};
        title_ = new QLabel{ToQt(prompt), this};
        title_->setWordWrap(true);
        layout_->addWidget(title_);
        fields_ = new QFormLayout;
        layout_->addLayout(fields_);
        buttons_ = new QDialogButtonBox{this};
        QPushButton* const ok = buttons_->addButton(QString{"OK"}, QDialogButtonBox::AcceptRole);
        QPushButton* const cancel = buttons_->addButton(ToQt("Отмена"_cp), QDialogButtonBox::RejectRole);
        ok->setDefault(true);
        SetCancelButton(cancel);
        Connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
        Connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
        layout_->addWidget(buttons_);
        setObjectName("UserDialog");
    }

    QLabel& Title() { return *title_; }
    QFormLayout& Fields() { return *fields_; }
    // The buttons are made before the fields: the keys go first to `first`, and Tab runs through the fields to OK.
    void FocusFields(std::initializer_list<QWidget*> fields) {
        QWidget* previous = nullptr;
        for (QWidget* const field : fields) {
            if (previous != nullptr) setTabOrder(previous, field);
            previous = field;
        }
        for (QAbstractButton* const button : buttons_->buttons()) {
            setTabOrder(previous, button);
            previous = button;
        }
        (*fields.begin())->setFocus();
    }
    virtual void Accept() { SetModalResult(TModalResult::mrOk); }

private:
    QVBoxLayout* layout_;
    QLabel* title_;
    QFormLayout* fields_;
    QDialogButtonBox* buttons_;
};

class TUserLogonDialog : public TUserDialog {
public:
    explicit TUserLogonDialog(std::string_view prompt)
        : TUserDialog{
              "Регистрация пользователя"_cp,
              prompt.empty() ? std::string_view{"Введите имя пользователя и пароль для входа в систему."_cp} : prompt} {
        userName_ = new QLineEdit{this};
        userName_->setObjectName("UserNameEdit");
        password_ = new QLineEdit{this};
        password_->setObjectName("PasswordEdit");
        password_->setEchoMode(QLineEdit::Password);
        password_->setStyleSheet("lineedit-password-character: 42");
        Fields().addRow(ToQt("&Пользователь:"_cp), userName_);
        Fields().addRow(ToQt("П&ароль:"_cp), password_);
        FocusFields({userName_, password_});
    }

    void SetUserName(std::string_view name) {
        userName_->setText(ToQt(name));
        if (!name.empty()) password_->setFocus();
    }
    int Row() const { return row_; }

    void Accept() override {
        const std::string typed = FromQt(userName_->text());
        const std::string name{Trim(typed)};
        const std::string password = MD5ToStr(MD5String(FromQt(password_->text())));
        const auto users = Station().Attached() ? std::span<const UserRecord>{Station().Tables().users}
                                                : std::span<const UserRecord>{};
        const int row = ShmFindUser(users, name, password);
        if (!ReportLogonResult(row, name, FromQt(windowTitle()))) return;
        row_ = row;
        SetModalResult(TModalResult::mrOk);
    }

private:
    QLineEdit* userName_;
    QLineEdit* password_;
    int row_ = 0;
};

class TUserLogoffDialog : public TUserDialog {
public:
    TUserLogoffDialog()
        : TUserDialog{"Выход из системы"_cp,
                      Format("Вход в систему уже выполнен под именем \"%s\". Какое действие необходимо выполнить "
                             "сейчас?"_cp,
                             CurrentUser().userName.View())} {
        mode_ = new QComboBox{this};
        mode_->setObjectName("ModeCombo");
        mode_->addItem(ToQt("Выйти из системы"_cp));
        mode_->addItem(ToQt("Войти в систему под другим именем"_cp));
        mode_->setCurrentIndex(0);
        Fields().addRow(mode_);
        FocusFields({mode_});
    }

    int Mode() const { return mode_->currentIndex() == 0 ? -1 : 1; }

private:
    QComboBox* mode_;
};

}  // namespace

std::optional<int> ShowLogonDialog(std::string_view prompt, std::string_view name) {
    TUserLogonDialog dialog{prompt};
    dialog.SetUserName(name);
    CenterUserDialog(dialog, QCursor::pos());
    if (dialog.ShowModal() != TModalResult::mrOk || dialog.Row() <= 0) return std::nullopt;
    return dialog.Row();
}

std::optional<int> ShowLogoffDialog() {
    TUserLogoffDialog dialog;
    CenterUserDialog(dialog, QCursor::pos());
    if (dialog.ShowModal() != TModalResult::mrOk) return std::nullopt;
    return dialog.Mode();
}

void InstallUserDialogs() {
    SessionDialogs() = {.logon = ShowLogonDialog, .logoff = ShowLogoffDialog};
}

}  // namespace velmora
