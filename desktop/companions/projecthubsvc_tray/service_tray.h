// The service host's windows in tray mode: the icon with its menu, the properties window and the stop question.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/companions/common/tray_icon.h"
#include "server/projecthubsvc/tray_mode.h"

namespace velmora {

class TServicePropsForm : public TExtendedDlgForm {
public:
    explicit TServicePropsForm(std::function<TrayStatus()> status, QWidget* parent = nullptr);

    void Refresh();
    QTreeWidget& Connections() { return *connections_; }
    QLabel& Value(int row) { return *values_[row]; }
    enum Row { kPlace, kVersion, kServer, kRestarts, kClients, kRemote, kRowCount };

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<TrayStatus()> status_;
    QLabel* values_[kRowCount];
    QTreeWidget* connections_;
    QTimer timer_;
};

class TServiceTray {
public:
    explicit TServiceTray(const TrayModeHost& host);

    TTrayIcon2& Icon() { return tray_; }
    QMenu& Menu() { return menu_; }
    void ShowAbout();
    void ShowProperties();
    // True when the user agreed to stop the service.
    bool AskToStop();
    TServicePropsForm* OpenProperties() const { return props_; }

    std::function<void()> OnStop;

private:
    template <class Dialog>
    void OneAtATime(Dialog dialog);

    const TrayModeHost& host_;
    TTrayIcon2 tray_;
    QMenu menu_;
    TAboutDialog about_;
    TServicePropsForm* props_ = nullptr;
    int busy_ = 0;
};

}  // namespace velmora
