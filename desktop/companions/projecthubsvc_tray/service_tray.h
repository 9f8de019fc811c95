// The service host's windows in tray mode: the icon with its menu, the properties window and the stop question.
#pragma once

#include <QMenu>
#include <QTreeWidget>
#include <functional>

#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/companions/common/companion_dialogs.h"
#include "desktop/companions/common/tray_icon.h"
#include "server/projecthubsvc/tray_mode.h"

namespace velmora {

class TServicePropsForm : public TCompanionPropsForm {
public:
    explicit TServicePropsForm(std::function<TrayStatus()> status, QWidget* parent = nullptr);

    void Refresh() override;
    QTreeWidget& Connections() { return *connections_; }
    enum Row { kPlace, kVersion, kServer, kRestarts, kClients, kRemote };

private:
    std::function<TrayStatus()> status_;
    QTreeWidget* connections_;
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
    const TrayModeHost& host_;
    TTrayIcon2 tray_;
    QMenu menu_;
    TAboutDialog about_;
    TServicePropsForm* props_ = nullptr;
    TOneDialogAtATime oneDialog_{tray_};
};

}  // namespace velmora
