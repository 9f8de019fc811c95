// The dialogs around a project-server session: a new password asked twice, another user's login, and the properties
// window of a project server with its state and the clients connected to it.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "desktop/common/client/server_callback.h"
#include "desktop/common/forms/base_forms.h"

class QLabel;
class QTabWidget;

namespace velmora {

class TVelServerModule;

class TChangePasswordDialog : public TExtendedForm {
public:
    explicit TChangePasswordDialog(QWidget* parent = nullptr);

    QLineEdit& PasswordEdit() { return *password_; }
    QLineEdit& ConfirmEdit() { return *confirm_; }
    QPushButton& OkButton() { return *ok_; }
    bool AllowEmpty = false;
    void UpdateOk();
    // The caption names the user whose password changes; the dialog widens to show it whole.
    void SetUserName(const std::string& userName);

private:
    void Accept();

    QLineEdit* password_;
    QLineEdit* confirm_;
    QPushButton* ok_;
};

// True on OK, with the new password in clear text.
bool ChangePassword(const std::string& userName, std::string& password, bool allowEmpty, QWidget* parent = nullptr);

class TChangeUserDialog : public TExtendedForm {
public:
    TChangeUserDialog(TVelServerModule& module, std::string caption, QWidget* parent = nullptr);

    QLineEdit& UserNameEdit() { return *userName_; }
    QLineEdit& PasswordEdit() { return *password_; }
    QPushButton& OkButton() { return *ok_; }
    // Fills the name field; the keys then start in the password when a name was given.
    void SetUserName(const std::string& userName);
    // What the login took, once it succeeded.
    const std::string& UserName() const { return loggedName_; }
    const std::string& PasswordDigest() const { return digest_; }

private:
    void Accept();

    TVelServerModule& module_;
    QLineEdit* userName_;
    QLineEdit* password_;
    QPushButton* ok_;
    std::string loggedName_, digest_;
};

// Logs the module's database in as another user; true on success, with the name as typed and the MD5 digest.
bool ShowChangeUserDialog(TVelServerModule& module, std::string& userName, std::string& passwordDigest,
                          const std::string& caption, QWidget* parent = nullptr);

// A client of the server as the properties window lists it.
struct ServerClientRow {
    std::string computer, program, project, user, connectTime;
    bool operator==(const ServerClientRow&) const = default;
};
// From the comma texts of GetClientsInfo and GetProjectList; the server's own agent and service and names without a
// backslash are left out.
std::vector<ServerClientRow> ServerClientRows(const std::string& clientsInfo, const std::string& projectList);
std::string ServerStateName(std::int32_t state);

// A report list that says why it is empty.
class TEmptyTextList : public QTreeWidget {
public:
    const QString& EmptyText() const { return emptyText_; }
    void SetEmptyText(const QString& text) {
        emptyText_ = text;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString emptyText_;
};

class TServerPropsForm : public TExtendedForm {
public:
    TServerPropsForm(TVelServerModule& module, const std::string& displayName, QWidget* parent = nullptr);
    ~TServerPropsForm() override;

    QLabel& VersionLabel() { return *version_; }
    QLabel& StateLabel() { return *state_; }
    QLabel& ConnectionsLabel() { return *connections_; }
    TEmptyTextList& ConnectionsList() { return *list_; }
    QTabWidget& Pages() { return *pages_; }

    // Posted: several requests before it runs give one refresh; `reconnect` first opens the connection again.
    void PostRefresh(bool reconnect);
    void Refresh(bool reconnect);
    void KeepAlive();

protected:
    void showEvent(QShowEvent* event) override;
    bool PreviewKey(QKeyEvent& key) override;

private:
    void FillList();
    void ShowStopped();
    void CloseConnection();

    TVelServerModule& module_;
    QTabWidget* pages_;
    QLabel* version_;
    QLabel* state_;
    QLabel* connections_;
    TEmptyTextList* list_;
    TVelCallbackLink link_;
    QTimer keepAlive_;
    bool refreshPosted_ = false;
    bool reconnectPosted_ = false;
};

// The properties of the server that the module talks to; false when it cannot be reached, after saying so.
bool ShowServerProperties(TVelServerModule& module, const std::string& displayName, QWidget* parent = nullptr);

}  // namespace velmora
