// The OPC server's windows: the icon with its menu, the properties dialog and the journal.
#pragma once

#include <QMenu>
#include <functional>
#include <string>
#include <vector>

#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/companions/common/companion_dialogs.h"
#include "desktop/companions/common/tray_icon.h"
#include "opc/server/tray_mode.h"

namespace velmora {

class TOpcPropsForm : public TCompanionPropsForm {
public:
    explicit TOpcPropsForm(std::function<std::size_t()> connections, QWidget* parent = nullptr);

    void Refresh() override;
    enum Row { kPlace, kVersion, kState, kConnections };

private:
    std::function<std::size_t()> connections_;
};

class TOpcServerTray {
public:
    explicit TOpcServerTray(const OpcTrayHost& host);

    TTrayIcon2& Icon() { return tray_; }
    QMenu& Menu() { return menu_; }
    void ShowAbout();
    void ShowProperties();
    void OpenJournal();
    // True when the server may stop: no client is connected, or the user agreed to cut them off.
    bool AskToStop();
    TOpcPropsForm* OpenProperties() const { return props_; }

    std::function<void()> OnStop;
    // Starts a program and its arguments; the desktop's own by default.
    std::function<void(const std::vector<std::string>& words)> Spawn;

private:
    const OpcTrayHost& host_;
    TTrayIcon2 tray_;
    QMenu menu_;
    TAboutDialog about_;
    TOpcPropsForm* props_ = nullptr;
    TOneDialogAtATime oneDialog_{tray_};
};

}  // namespace velmora
