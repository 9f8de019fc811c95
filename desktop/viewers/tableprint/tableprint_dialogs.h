// The dialogs of tableprint: the choice of a database from those opened before, the login, the history of
// statements and the editor of one field's value. Main thread only.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/common/dialogs/browse_dialog.h"
#include "desktop/common/forms/base_forms.h"

namespace velmora {

class TGridView;
class ControlHost;

// "Открыть базу данных": the connection string, typed, browsed or taken from the list kept in the settings store.
class TDatabaseDialog : public TExtendedForm {
public:
    explicit TDatabaseDialog(QWidget* parent = nullptr);
    ~TDatabaseDialog() override;  // writes the list back

    QComboBox& Combo() { return *combo_; }
    std::string DatabaseName() const;
    // Puts the name first in the list when it is not there, and selects it.
    void Remember(const std::string& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Browse();
    void UpdateOk();

    QComboBox* combo_;
    QPushButton* ok_;
    int fixedHeight_ = 0;
};

// The user name and password of a connection; the password lives only as long as the dialog.
bool ExecuteDatabaseLogin(QWidget* parent, const std::string& database, std::string& userName, std::string& password);

// "История запросов": the statements, one a line, which the user may delete.
class TSqlHistoryDialog : public TCustomBrowseDialog {
public:
    explicit TSqlHistoryDialog(QWidget* parent = nullptr);
    ~TSqlHistoryDialog() override;

    void SetHistory(std::vector<std::string> entries, std::optional<std::size_t> selected);
    const std::vector<std::string>& History() const { return entries_; }
    std::optional<std::size_t> Selected() const;
    void DeleteSelected();
    void DeleteAll();

private:
    void Changed();

    std::vector<std::string> entries_;
    TGridView* grid_;
    ControlHost* host_;
    QPushButton* delete_;
    QPushButton* deleteAll_;
};

// "Выполнение запроса": shown once a statement has run for a moment, until `finished` says it is over (it waits at
// most the time given). Its time counts on from `started`; Отмена, Esc and the close box ask `cancel`, and so does
// `stopWanted` when it turns true, and the request is repeated until the statement is over, since one that comes
// before the statement reaches the database is lost.
struct StatementWait {
    std::function<bool(std::chrono::milliseconds patience)> finished;
    std::function<void()> cancel;
    std::function<bool()> stopWanted;
    std::chrono::steady_clock::time_point started;
};
void WaitForStatement(QWidget* parent, const StatementWait& wait);

// "Редактор значения поля: ...": the text of one field; false when cancelled or read-only.
bool EditFieldValue(QWidget* parent, const std::string& displayName, std::string& text, bool readOnly);

}  // namespace velmora
