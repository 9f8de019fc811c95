// The windows in which the station shows schemes. A scheme window hosts at most one frame, lent by the container,
// and gives every scheme window's commands: the scheme menu, switching schemes, pictures, zoom, snapping and a fixed
// position. The main window adds navigation and the user commands; the pop-up floats on top; the dialog is modal.
// Minimising any of them minimises the whole program. Main thread only.
#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "desktop/common/forms/base_forms.h"
#include "desktop/common/printing/print_picture.h"
#include "desktop/common/printing/scheme_picture.h"
#include "platform/controls/geometry.h"
#include "platform/controls/popup_menu.h"

class QAction;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class TMsFrame;

// How a scheme is shown: as a main window, a pop-up or a modal dialog (the WINDOW_TYPE values).
inline constexpr int kMainWindowKind = 1;
inline constexpr int kPopupWindowKind = 2;
inline constexpr int kDialogWindowKind = 3;

class TMsTemplateForm : public TExtendedForm, public TPictureHost {
public:
    explicit TMsTemplateForm(int kind);
    ~TMsTemplateForm() override;

    // Every scheme window, in the order in which they were made; a released one is no longer among them.
    static const std::vector<TMsTemplateForm*>& All();

    int Kind() const { return kind_; }
    bool IsMainWindow() const { return kind_ == kMainWindowKind; }
    TMsFrame* Frame() const { return frame_; }
    // The picture host: the hosted frame's scheme at its present zoom.
    bool HasContent() override;
    QSize ContentSize() override;
    void PaintScheme(QPainter& painter) override;
    std::string GetSchemeWindowTitle() override;
    TPageMargins& Margins() override { return margins_; }
    QWidget* DialogOwner() override { return this; }
    bool NoSaveImage() override;
    bool NoPrint() override;
    bool SmoothPrint() override;

    virtual void UpdateWindow();
    virtual void ShowFrame(TMsFrame* frame);
    virtual void UpdateCaption();
    virtual void ShowStateChanged(bool closing);
    void FillSchemeMenu(TMenuItem& submenu) const;
    virtual void Activated() {}
    virtual void FitToScheme() {}
    virtual void RefreshWindow();

    // The frame is going: the window forgets it.
    void FrameGone(TMsFrame& frame);
    void ClearActiveControl();
    // Closed after the running action has returned.
    void CloseLater();
    // Hidden and given up at once, its frame back with the container; deleted once nothing of it is on the stack,
    // since its menu, a message box or a dialog of its scheme may still run.
    void ReleaseWindow();
    bool Released() const { return released_; }

    void LoadSettings(TCustomIniFile& settings) override;
    void SaveSettings(TCustomIniFile& settings) override;

    // The context menu of the window, as it is now.
    virtual TMenuItems SchemeMenu();
    void ShowSchemeMenu(TPoint screenPoint);

    // The picture commands, carried out by the printing of the desktop.
    void SaveImage();
    void CopyImage();
    void PageSetup();
    void PrintScheme();

    bool SnapsToScreen() const;
    void SetSnapToScreen(bool snap);
    bool PositionFixed() const;
    void SetPositionFixed(bool fixed);

protected:
    // A menu item that runs the action, with its check mark, state and shortcut.
    static TMenuItem Command(QAction& action);
    QVBoxLayout& Layout() { return *layout_; }
    QAction* AddAction(const char* caption, const QKeySequence& shortcut, std::function<void()> run);
    virtual void UpdateActions();
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool PreviewKey(QKeyEvent& key) override;

    QAction* saveImage_ = nullptr;
    QAction* copyImage_ = nullptr;
    QAction* printScheme_ = nullptr;
    QAction* pageSetup_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* zoomAll_ = nullptr;

private:
    int kind_;
    TMsFrame* frame_ = nullptr;
    TPageMargins margins_;
    QVBoxLayout* layout_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* label_ = nullptr;
    bool registered_ = false;
    bool released_ = false;
};

class TMsPopupForm : public TMsTemplateForm {
public:
    explicit TMsPopupForm(int kind = kPopupWindowKind);
    void FitToScheme() override;
    // The window's top-left corner at the point, then wholly on its monitor.
    void PlaceAt(TPoint point);
};

class TMsDialogForm : public TMsPopupForm {
public:
    TMsDialogForm();
};

// Moves a window so that it lies wholly on the monitor that holds most of it.
void KeepOnMonitor(QWidget& window);

}  // namespace velmora
