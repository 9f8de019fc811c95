#include "desktop/viewers/tableprint/tableprint_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QSizeGrip>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "desktop/common/grid/grid_view.h"
#include "desktop/viewers/tableprint/text/sql_history.h"
#include "desktop/viewers/tableprint/text/table_text.h"
#include "platform/base/format.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/os/settings_store.h"
#include "platform/ui/application.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kDatabaseDialogMinWidth = 352;
constexpr int kDropDownLines = 20;
constexpr int kHistoryColumnWidth = 380;
constexpr int kHistoryDialogMargin = 60;  // the scroll bar, the frames and the dialog's edges
constexpr int kHistoryDialogHeight = 320;
constexpr std::string_view kDatabaseFilter =
    "Файлы баз данных (*.fdb; *.ib; *.gdb)|*.fdb; *.ib; *.gdb|Базы данных Firebird (*.fdb)|*.fdb|"
    "Базы данных InterBase (*.ib; *.gdb)|*.ib; *.gdb|Все файлы (*.*)|*.*"_cp;

SettingsKey TablePrintKey(std::string_view child) {
    return SettingsKey{SettingsRoot::User, kTablePrintSettingsKey}.Child(child);
}

QPushButton* AddButton(QDialogButtonBox& box, std::string_view caption, QDialogButtonBox::ButtonRole role) {
    return box.addButton(ToQt(caption), role);
}

}  // namespace

// The database choice.

TDatabaseDialog::TDatabaseDialog(QWidget* parent) : TExtendedForm{parent} {
    setWindowTitle(ToQt("Открыть базу данных"_cp));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(kDatabaseDialogMinWidth);
    auto* const layout = new QVBoxLayout{this};
    auto* const top = new QHBoxLayout;
    auto* const icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    auto* const text =
        new QLabel{ToQt("Введите путь к базе данных или выберите базу данных из списка открывавшихся ранее."_cp)};
    text->setWordWrap(true);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    layout->addLayout(top);
    auto* const row = new QHBoxLayout;
    auto* const label = new QLabel{ToQt("&Открыть:"_cp)};
    combo_ = new QComboBox;
    combo_->setEditable(true);
    combo_->setMaxVisibleItems(kDropDownLines);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setObjectName("ComboBox1");
    label->setBuddy(combo_);
    row->addWidget(label);
    row->addWidget(combo_, 1);
    layout->addLayout(row);
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton{"OK"};
    auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
    auto* const browse = new QPushButton{ToQt("Об&зор..."_cp)};
    for (QPushButton* button : {ok_, cancel, browse}) buttons->addWidget(button);
    ok_->setDefault(true);
    SetCancelButton(cancel);
    auto* const bottom = new QHBoxLayout;
    bottom->addLayout(buttons, 1);
    bottom->addWidget(new QSizeGrip{this}, 0, Qt::AlignBottom);
    layout->addLayout(bottom);
    Connect(ok_, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrOk); });
    Connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
    Connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    Connect(combo_, &QComboBox::editTextChanged, this, [this] { UpdateOk(); });
    combo_->view()->installEventFilter(this);
    for (const std::string& name : ReadNumberedTexts(TablePrintKey(kDatabaseHistoryKey))) combo_->addItem(ToQt(name));
    combo_->setCurrentIndex(-1);
    combo_->setEditText({});
}

TDatabaseDialog::~TDatabaseDialog() {
    std::vector<std::string> names;
    for (int i = 0; i < combo_->count(); ++i) names.push_back(FromQt(combo_->itemText(i)));
    WriteNumberedTexts(TablePrintKey(kDatabaseHistoryKey), names);
}

// Blanks around a path or a connection string are no part of it; blanks alone name no database.
std::string TDatabaseDialog::DatabaseName() const {
    return FromQt(combo_->currentText().trimmed());
}

void TDatabaseDialog::Remember(const std::string& name) {
    int index = combo_->findText(ToQt(name), Qt::MatchExactly);
    if (index < 0) {
        combo_->insertItem(0, ToQt(name));
        index = 0;
    }
    combo_->setCurrentIndex(index);
}

void TDatabaseDialog::Browse() {
    TFileDialog dialog{.kind = TFileDialog::Kind::Open,
                       .filter = std::string{kDatabaseFilter},
                       .defaultExt = "fdb",
                       .fileName = std::filesystem::path{combo_->currentText().toStdString()}};
    if (!Dialogs().ChooseFile(dialog)) return;
    combo_->setEditText(QString::fromStdString(dialog.fileName.string()));
    UpdateOk();
}

void TDatabaseDialog::UpdateOk() {
    ok_->setEnabled(!DatabaseName().empty());
}

// Delete in the open list removes the item under the cursor.
bool TDatabaseDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == combo_->view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const int index = combo_->view()->currentIndex().row();
        if (index >= 0) {
            combo_->hidePopup();
            const QString text = combo_->currentText();
            combo_->removeItem(index);
            combo_->setEditText(text);
            return true;
        }
    }
    return TExtendedForm::eventFilter(watched, event);
}

void TDatabaseDialog::showEvent(QShowEvent* event) {
    TExtendedForm::showEvent(event);
    fixedHeight_ = height();
    setFixedHeight(fixedHeight_);  // only the width can be changed
    UpdateOk();
    combo_->setFocus();
}

// The login.

bool ExecuteDatabaseLogin(QWidget* parent, const std::string& database, std::string& userName, std::string& password) {
    TExtendedForm form{parent};
    form.setWindowTitle(ToQt("Вход в базу данных"_cp));
    auto* const layout = new QFormLayout{&form};
    layout->addRow(ToQt("База данных:"_cp), new QLabel{ToQt(database)});
    auto* const user = new QLineEdit{ToQt(userName)};
    auto* const secret = new QLineEdit;
    secret->setEchoMode(QLineEdit::Password);
    layout->addRow(ToQt("&Имя пользователя:"_cp), user);
    layout->addRow(ToQt("&Пароль:"_cp), secret);
    auto* const buttons = new QDialogButtonBox;
    QPushButton* const ok = AddButton(*buttons, "OK", QDialogButtonBox::AcceptRole);
    QPushButton* const cancel = AddButton(*buttons, "Отмена"_cp, QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    form.SetCancelButton(cancel);
    layout->addRow(buttons);
    Connect(ok, &QPushButton::clicked, &form, [&form] { form.SetModalResult(TModalResult::mrOk); });
    Connect(cancel, &QPushButton::clicked, &form, [&form] { form.SetModalResult(TModalResult::mrCancel); });
    (userName.empty() ? user : secret)->setFocus();
    if (form.ShowModal() != TModalResult::mrOk) return false;
    userName = FromQt(user->text());
    password = FromQt(secret->text());
    return true;
}

// The history of statements.

TSqlHistoryDialog::TSqlHistoryDialog(QWidget* parent) : TCustomBrowseDialog{parent}, grid_{New<TGridView>(nullptr)} {
    setWindowTitle(ToQt("История запросов"_cp));
    SetTitle("История запросов"_cp);
    grid_->SetName("HistoryGrid");
    grid_->Header().SetFullSynchronizing(true);  // the header shows the column's caption
    auto& column = grid_->Columns().Add();
    column.SetCaption("Текст запроса"_cp);
    column.SetWidth(kHistoryColumnWidth);
    grid_->SetReadOnly(true);
    grid_->SetRowSelect(true);
    grid_->SetGridLines(false);
    grid_->SetColumnClick(false);
    grid_->SetShowCellTips(true);
    grid_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) {
        if (cell.Row >= 0 && std::cmp_less(cell.Row, entries_.size())) text = StatementOnOneLine(entries_[cell.Row]);
    };
    grid_->OnDblClick = [this](TObject&) {
        if (Selected()) SetModalResult(TModalResult::mrOk);
    };
    grid_->OnChange = [this](TObject&, TGridCell, bool) { Changed(); };
    host_ = new ControlHost{*grid_, &Panel()};
    auto* const layout = new QVBoxLayout{&Panel()};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host_, 1);
    auto* const row = new QHBoxLayout;
    delete_ = new QPushButton{ToQt("&Удалить"_cp)};
    deleteAll_ = new QPushButton{ToQt("Удалить &все"_cp)};
    row->addWidget(delete_);
    row->addWidget(deleteAll_);
    row->addStretch(1);
    layout->addLayout(row);
    Connect(delete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    Connect(deleteAll_, &QPushButton::clicked, this, [this] { DeleteAll(); });
    grid_->OnKeyDown = [this](TObject&, TKeyEvent& event) {
        if (event.key != TKey::Delete) return;
        event.handled = true;
        DeleteSelected();
    };
    Connect(&OkButton(), &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrOk); });
    Connect(&CancelButton(), &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
    // The column shows whole, and the list has the keys and shows its current row from the start.
    resize(kHistoryColumnWidth + kHistoryDialogMargin, kHistoryDialogHeight);
    host_->setFocus();
}

TSqlHistoryDialog::~TSqlHistoryDialog() {
    host_->SetControl(nullptr);
    grid_->Free();
}

void TSqlHistoryDialog::SetHistory(std::vector<std::string> entries, std::optional<std::size_t> selected) {
    entries_ = std::move(entries);
    grid_->Rows().SetCount(static_cast<int>(entries_.size()));
    if (selected && *selected < entries_.size()) {
        grid_->SetCursorCell({0, static_cast<int>(*selected)});
        grid_->SetCursorSelected(true);
    }
    Changed();
}

std::optional<std::size_t> TSqlHistoryDialog::Selected() const {
    const int row = grid_->Row();
    if (!grid_->CursorSelected() || row < 0 || std::cmp_greater_equal(row, entries_.size())) return std::nullopt;
    return static_cast<std::size_t>(row);
}

void TSqlHistoryDialog::DeleteSelected() {
    const std::optional<std::size_t> row = Selected();
    if (!row) return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*row));
    Changed();
}

void TSqlHistoryDialog::DeleteAll() {
    entries_.clear();
    Changed();
}

void TSqlHistoryDialog::Changed() {
    if (grid_->Rows().Count() != static_cast<int>(entries_.size())) {
        grid_->Rows().SetCount(static_cast<int>(entries_.size()));
    }
    grid_->Invalidate();
    delete_->setEnabled(Selected().has_value());
    deleteAll_->setEnabled(!entries_.empty());
}

// The progress of a statement.

namespace {

constexpr auto kQuietWait = std::chrono::milliseconds{400};
constexpr auto kProgressTick = std::chrono::milliseconds{100};
constexpr int kProgressWidth = 300;

class TStatementProgress : public TExtendedForm {
public:
    TStatementProgress(QWidget* parent, const StatementWait& wait) : TExtendedForm{parent}, wait_{wait} {
        setWindowTitle(ToQt("Выполнение запроса"_cp));
        auto* const layout = new QVBoxLayout{this};
        label_ = new QLabel;
        label_->setMinimumWidth(kProgressWidth);
        layout->addWidget(label_);
        auto* const buttons = new QHBoxLayout;
        buttons->addStretch(1);
        button_ = new QPushButton{ToQt("Отмена"_cp)};
        buttons->addWidget(button_);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        SetCancelButton(button_);
        Connect(button_, &QPushButton::clicked, this, [this] { RequestCancel(); });
        Connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start(kProgressTick);
        Tick();
    }

    bool CloseQuery() override {
        if (Finished()) return true;
        RequestCancel();
        return false;
    }

private:
    bool Finished() const { return wait_.finished(std::chrono::milliseconds{0}); }

    void RequestCancel() {
        cancelling_ = true;
        button_->setEnabled(false);
        wait_.cancel();
    }

    void Tick() {
        if (Finished()) {
            timer_.stop();
            SetModalResult(TModalResult::mrOk);
            return;
        }
        if (!cancelling_ && wait_.stopWanted && wait_.stopWanted()) RequestCancel();
        if (cancelling_) wait_.cancel();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - wait_.started;
        const std::string seconds = Format("%0.0f", std::floor(elapsed.count()));
        label_->setText(ToQt(cancelling_ ? "Отмена запроса... "_cp + seconds + " сек"_cp
                                         : "Выполняется запрос: "_cp + seconds + " сек"_cp));
    }

    const StatementWait& wait_;
    QTimer timer_;
    QLabel* label_;
    QPushButton* button_;
    bool cancelling_ = false;
};

}  // namespace

void WaitForStatement(QWidget* parent, const StatementWait& wait) {
    if (wait.finished(kQuietWait)) return;
    TStatementProgress progress{parent, wait};
    while (!wait.finished(std::chrono::milliseconds{0})) progress.ShowModal();
}

// The value editor.

bool EditFieldValue(QWidget* parent, const std::string& displayName, std::string& text, bool readOnly) {
    TExtendedForm form{parent};
    form.setWindowTitle(ToQt("Редактор значения поля: "_cp + displayName));
    auto* const layout = new QVBoxLayout{&form};
    auto* const memo = new QPlainTextEdit;
    memo->setPlainText(ToQt(text));
    memo->setReadOnly(readOnly);
    memo->setTabChangesFocus(true);
    layout->addWidget(memo, 1);
    auto* const buttons = new QDialogButtonBox;
    QPushButton* const ok = AddButton(*buttons, "OK", QDialogButtonBox::AcceptRole);
    QPushButton* const cancel = AddButton(*buttons, "Отмена"_cp, QDialogButtonBox::RejectRole);
    ok->setEnabled(!readOnly);
    form.SetCancelButton(cancel);
    layout->addWidget(buttons);
    Connect(ok, &QPushButton::clicked, &form, [&form] { form.SetModalResult(TModalResult::mrOk); });
    Connect(cancel, &QPushButton::clicked, &form, [&form] { form.SetModalResult(TModalResult::mrCancel); });
    form.resize(400, 240);
    memo->setFocus();
    if (form.ShowModal() != TModalResult::mrOk || readOnly) return false;
    text = WithCrLf(FromQt(memo->toPlainText()));
    return true;
}

}  // namespace velmora
