// The operator's main window, one per monitor: a scheme window with a tool bar (back and forward through the schemes
// shown, the node's scheme list, pictures, the user and the stop of the runtime), an optional main menu and the about
// box. The operator cannot close it; it goes when the program ends or the desktop has fewer monitors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/operatorview/scheme_window.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;

namespace velmora {

struct THistoryEntry {
    std::string name;
    std::int32_t schemeId = 0;
};

class TMsMainForm : public TMsTemplateForm {
public:
    static constexpr std::size_t kBackLimit = 8;

    TMsMainForm();
    ~TMsMainForm() override;

    // While the program ends its windows may close.
    static void AllowClosing();

    void ShowFrame(TMsFrame* frame) override;
    void ShowStateChanged(bool closing) override;
    void RefreshWindow() override;
    void LoadSettings(TCustomIniFile& settings) override;
    void SaveSettings(TCustomIniFile& settings) override;
    TMenuItems SchemeMenu() override;

    const std::vector<THistoryEntry>& BackList() const { return back_; }
    const std::vector<THistoryEntry>& ForwardList() const { return forward_; }
    // The history: -1 goes back to entry `index` of the back list, 1 forward.
    void Navigate(int mode, int index);

protected:
    void UpdateActions() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RebuildHistory();
    TMenuItems HistoryMenu(int mode) const;
    TMenuItems UserMenu();
    TMenuItem ToolBarItem();
    TMenuItems FileMenu();
    TMenuItems ViewMenu();
    void ShowMenuBelow(QToolButton& button, const TMenuItems& items);
    void AddMenuBarMenu(const char* caption, std::function<TMenuItems()> items);
    void BindMenu(QMenu& menu, std::function<TMenuItems()> items);
    void AskToStopRuntime();

    std::vector<THistoryEntry> back_;
    std::vector<THistoryEntry> forward_;
    int navigationMode_ = 0;
    int navigationIndex_ = 0;
    QMenuBar* menuBar_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QToolButton* forwardButton_ = nullptr;
    QToolButton* schemeListButton_ = nullptr;
    QAction* schemeListSeparator_ = nullptr;
    QAction* pictureSeparator_ = nullptr;
    QAction* saveButton_ = nullptr;
    QAction* printButton_ = nullptr;
    QAction* logonSeparator_ = nullptr;
    QAction* logonButton_ = nullptr;
    QAction* exitSeparator_ = nullptr;
    QAction* exitButton_ = nullptr;
    QAction* userMenu_ = nullptr;
    bool showToolBar_ = true;
    std::function<void()> menuChoice_;
};

}  // namespace velmora
