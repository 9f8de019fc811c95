// The user grants: the fixed permissions of the project, which the engineer only renames. Every name is written
// back on OK.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/common/dialogs/props_form.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/control_message_box.h"
#include "desktop/workbench/dialogs/settings_dialogs.h"
#include "desktop/workbench/dialogs/settings_grid.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr std::size_t kGrantNameLength = 32;
constexpr ListColumn kGrantColumns[] = {{"Номер"_cp, 75}, {"Название"_cp, 220}};

QLabel* Label(std::string_view text, QWidget* buddy = nullptr) {
    auto* const label = new QLabel{ToQt(text)};
    label->setWordWrap(buddy == nullptr);
    label->setBuddy(buddy);
    return label;
}

class TUserGrantPropsForm : public TThemedForm {
public:
    TUserGrantPropsForm(std::int32_t grantNo, const std::string& name, QWidget* parent) : TThemedForm{parent} {
        setObjectName("UserGrantPropsForm");
        setWindowTitle(ToQt("Название пользовательского разрешения"_cp));
        auto* const layout = new QVBoxLayout{this};
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* const title =
            Label("Переопределите название пользовательского разрешения в соответствии его назначением."_cp);
        title->setWordWrap(false);
        layout->addWidget(title);
        auto* const number = new QLineEdit{QString::number(grantNo)};
        number->setObjectName("GrantNoEdit");
        number->setReadOnly(true);
        number->setFocusPolicy(Qt::ClickFocus);
        name_ = new QLineEdit{ToQt(name)};
        name_->setObjectName("NameEdit");
        name_->setMaxLength(static_cast<int>(kGrantNameLength));
        auto* const grid = new QGridLayout;
        grid->addWidget(Label("Номер разрешения:"_cp, number), 0, 0);
        grid->addWidget(number, 0, 1);
        grid->addWidget(Label("&Название:"_cp, name_), 1, 0);
        grid->addWidget(name_, 1, 1);
        layout->addLayout(grid);
        auto* const buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* const ok = new QPushButton{"OK"};
        ok->setDefault(true);
        auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(ok, &QPushButton::clicked, this, [this] {
            if (Name().empty()) return ShowControlError(*name_, "Введите названия разрешения."_cp);
            accept();
        });
        name_->selectAll();
    }
    std::string Name() const { return std::string{Trim(FromQt(name_->text()))}; }

private:
    QLineEdit* name_;
};

class TUserGrantsForm : public TCustomPropsForm {
public:
    TUserGrantsForm(const SettingsTarget& target, NameList& grants)
        : TCustomPropsForm{target.parent}, target_{target}, grants_{grants}, grid_{"GridView1", kGrantColumns} {
        setObjectName("UserGrantsForm");
        setWindowTitle(ToQt("Пользовательские разрешения"_cp));
        ApplyButton().hide();
        auto* const layout = new QVBoxLayout{&GeneralPage()};
        layout->addWidget(
            Label("Пользовательские разрешения используются для ограничения доступа к ресурсам проекта "
                  "по усмотрению пользователя."_cp));
        layout->addWidget(Label("&Пользовательские разрешения:"_cp, grid_.Widget()));
        layout->addWidget(grid_.Widget(), 1);
        properties_ = new QAction{ToQt("Пере&именовать..."_cp), this};
        grid_.SetMenu({nullptr, properties_});
        button_ = new QPushButton{properties_->text()};
        button_->setObjectName("Button1");
        auto* const row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button_);
        layout->addLayout(row);
        grid_.text = [this](int column, int row) {
            if (row >= static_cast<int>(grants_.size())) return std::string{};
            return column == 0 ? std::to_string(grants_[row].id) : grants_[row].name;
        };
        grid_.open = [this] { Rename(); };
        grid_.changed = [this] { UpdateCommands(); };
        connect(properties_, &QAction::triggered, this, [this] { Rename(); });
        connect(button_, &QPushButton::clicked, this, [this] { Rename(); });
        OnApply = [this] {
            if (!Save()) Abort();
        };
        Sort();
        grid_.SetRowCount(static_cast<int>(grants_.size()));
        UpdateCommands();
        resize(400, 460);
    }

private:
    void Sort() { std::ranges::stable_sort(grants_, {}, &NamedId::id); }
    void UpdateCommands() {
        const bool selected = grid_.Row() >= 0;
        properties_->setEnabled(selected);
        button_->setEnabled(selected);
    }
    void Rename() {
        const int row = grid_.Row();
        if (row < 0) return;
        NamedId& grant = grants_[row];
        if (!EditGrantName(grant.id, grant.name, this)) return;
        Sort();
        grid_.Repaint();
    }
    bool Save() {
        WaitCursor wait;
        TClientDataSet2* rows = nullptr;
        try {
            target_.module->OpenProject();
            rows = &target_.module->DataSet("CFG_GRANTS");
            for (const NamedId& grant : grants_) {
                if (!rows->Locate("GRANT_NO", grant.id)) continue;
                rows->Edit();
                rows->FieldByName("GRANT_NAME").SetValue(grant.name);
                rows->Post();
            }
            rows->ApplyUpdates();
            return true;
        } catch (const std::exception& error) {
            if (rows != nullptr) {
                if (rows->IsEditing()) rows->Cancel();
                rows->CancelUpdates();
            }
            if (target_.report)
                target_.report("Не удается изменить таблицу пользовательских разрешений:\r\r%s."_cp, error);
            return false;
        }
    }

    const SettingsTarget& target_;
    NameList& grants_;
    SettingsGrid grid_;
    QAction* properties_;
    QPushButton* button_;
};

}  // namespace

bool EditGrantName(std::int32_t grantNo, std::string& name, QWidget* parent) {
    TUserGrantPropsForm form{grantNo, name, parent};
    if (form.exec() != QDialog::Accepted) return false;
    name = form.Name();
    return true;
}

bool ShowUserGrantsDialog(const SettingsTarget& target) {
    NameList grants;
    {
        WaitCursor wait;
        try {
            target.module->ReadGrantList(grants);
        } catch (const std::exception& error) {
            if (target.report) {
                target.report("Не удается прочитать таблицу пользовательских разрешений:\r\r%s."_cp, error);
            }
            return false;
        }
    }
    TUserGrantsForm form{target, grants};
    return form.ShowModal() == TModalResult::mrOk;
}

}  // namespace velmora
