// The base of the archive windows of both viewers. A window is empty until an archive is chosen and open afterwards;
// the background shows which. It holds what both windows do alike: the file, period, window and help commands, the
// caption and the navigation hints, closing the last window into an empty one, printing, export and pictures, and
// the archive's eleven values in the settings. The window's own server and views are the derived class's. Main
// thread only: the servers reach the window through queued calls on its thread, which die with it.
#pragma once

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/common/client/archive/date_range.h"
#include "desktop/common/client/archive/update_thread.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/common/reports/grid_view_source.h"
#include "desktop/common/reports/report.h"
#include "platform/ui/actions.h"

namespace velmora {

class ControlHost;
class TControl;

// What a kind of archive window says in its boxes.
struct ArchiveWindowTexts {
    std::string printCancelled, printFailed;    // of the table
    std::string exportCancelled, exportFailed;  // "%s" is the message
};

class TArchiveWindow : public TExtendedForm {
public:
    TArchiveWindow();
    ~TArchiveWindow() override;

    virtual ArchiveSource Source() const = 0;
    virtual void SetSource(const ArchiveSource& source) = 0;
    virtual TDateRange& Range() = 0;
    bool IsOpen() const { return open_; }
    // Opens the archive of the source, or asks for one when it names none; queued, like every start of a window.
    void PostOpen();
    // A new window on the same archive, range and layout, shown.
    virtual TArchiveWindow* Duplicate() = 0;
    virtual void RefreshArchive() = 0;

    void LoadSettings(TCustomIniFile& settings) override;
    void SaveSettings(TCustomIniFile& settings) override;
    bool PreviewKey(QKeyEvent& key) override;
    // Showing opens the window's archive, or asks for one.
    void AfterShown() override;

    // Every archive window of the program, front to back.
    static std::vector<TArchiveWindow*> All();

protected:
    // The steps of the derived window's life and of its server.
    virtual void ShowViews() = 0;  // the archive is open: the views show, and the first takes the focus
    virtual void HideViews() = 0;
    virtual void ResetArchive() = 0;  // empties the server's queue, source and range, and the views
    virtual void PriorPeriod() = 0;
    virtual void NextPeriod() = 0;
    virtual void GotoArchiveStart() = 0;
    virtual void GotoArchiveEnd() = 0;
    virtual void SelectRange() = 0;
    virtual void AfterOpen() {}
    virtual void LoadViewSettings(TCustomIniFile& settings) = 0;
    virtual void SaveViewSettings(TCustomIniFile& settings) = 0;
    // The control that a picture or a print shows; null when none is visible.
    virtual TControl* PictureControl() = 0;
    // The grid that is printed or exported as a table, when it is visible (printing) or at all (export).
    virtual TCustomGridView* TableGrid() = 0;
    virtual bool TableVisible() = 0;
    virtual const ArchiveWindowTexts& Texts() const = 0;
    virtual bool SmoothPrint() const { return false; }
    virtual void PrintPicture();

    // The parts that the derived window fills.
    QMenuBar& Menus() { return *menus_; }
    QToolBar& StandardToolbar() { return *standardToolbar_; }
    QVBoxLayout& Body() { return *body_; }
    // Below the standard one.
    void AddTopToolbar(QToolBar& toolbar);
    QStatusBar& Status() { return *status_; }
    QLabel& StatusText() { return *statusText_; }
    // A fixed panel of the status bar, left of those added before.
    QLabel& AddStatusPanel(int width);
    // One that is enabled only while the window is open.
    Action& AddAction(std::string_view caption, std::string_view shortCut, std::function<void()> run,
                      bool whileOpen = true);
    void AddToolButton(Action& action, std::string_view hint);

    // The project, " - ", the archive, " - " and the period; the program's title while empty.
    void UpdateCaption();
    void UpdateNavigationHints();
    void SetOpen(bool open);
    void OpenNow();
    void OpenWhenPlaced(QPoint shownAt, int triesLeft);
    void CloseArchiveWindow();
    void CopyFrom(TArchiveWindow& other);
    // The period after the archive's first (last) time is known.
    virtual bool ArchiveStartKnown() const = 0;
    virtual bool ArchiveEndKnown() const = 0;

    Action *fileOpen_, *fileClose_, *fileCloseAll_, *fileExport_, *fileSaveImage_, *filePageSetup_, *filePrint_,
        *fileExit_;
    Action *first_, *prior_, *next_, *last_, *date_, *refresh_, *refreshAll_;
    Action *duplicate_, *tile_, *cascade_, *support_, *about_;
    Action *viewStandardToolbar_, *viewStatusBar_;
    QMenu *fileMenu_, *viewMenu_, *archiveMenu_, *windowMenu_, *helpMenu_;

private:
    void BuildCommonActions();
    void ExportTable();
    void SaveImage();
    void Print();
    void PageSetup();
    void PrepareReport();
    // The caption as a name of the file system's, in UTF-8.
    std::filesystem::path ProposedFileName() const;
    void closeEvent(QCloseEvent* event) override;

    QMenuBar* menus_;
    QToolBar* standardToolbar_;
    QVBoxLayout* body_;
    QVBoxLayout* frame_;
    QStatusBar* status_;
    QLabel* statusText_;
    std::vector<Action*> whileOpen_;
    bool open_ = false;
    TtrGVDataSet tableSource_;
    TtrReport report_;
};

}  // namespace velmora
