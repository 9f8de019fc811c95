// The one window of tableprint: an SQL editor over a data grid. It opens a database directly (the embedded engine
// for a path, a server for host[/port]:path), runs what is typed, shows a query's rows, applies edited rows at
// once, copies rows as SQL, prints and exports the grid, and loads an exported XML packet. What it holds of the
// database is its session's. Main thread only.
#pragma once

#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/common/client/client_data_set2.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/common/printing/print_picture.h"
#include "desktop/common/reports/grid_view_source.h"
#include "desktop/common/reports/report.h"
#include "desktop/viewers/tableprint/text/sql_history.h"
#include "desktop/viewers/tableprint/text/table_session.h"
#include "desktop/viewers/tableprint/text/table_text.h"
#include "platform/data/data_link.h"
#include "platform/ui/actions.h"

namespace velmora {

class ControlHost;
class TDatabaseDialog;
class TDBGridView;

class TTablePrintForm : public TExtendedForm {
public:
    explicit TTablePrintForm(TablePrintOptions options);
    ~TTablePrintForm() override;

    // Both throw what the database or the file says; the window is then disconnected.
    void ConnectDatabase(const std::string& connection);
    void LoadDataFile(const std::filesystem::path& file);
    // A failure through a lost connection also disconnects the window.
    void ExecuteSql();
    void CloseDatabase();

    void FilesDropped(const std::vector<std::filesystem::path>& files) override;
    bool CloseQuery() override;

private:
    void BuildActions();
    void BuildMenus();
    Action& AddAction(std::string_view caption, std::string_view shortCut, std::function<void()> run,
                      std::function<bool()> enabled = nullptr);
    void BuildGrid();

    bool Connected() const { return session_.Connected(); }
    bool DataOpen() const { return data_.Active(); }
    std::string EditorText() const;
    void SetEditorText(const std::string& text);
    void ResetLayout();
    void ShowFirstColumn();
    void ShowDisconnected();
    // Runs a call of the database; when it fails because the connection is gone, the window disconnects before the
    // failure goes on to be shown. The changes' apply disconnects it just after.
    void NoticingLoss(const std::function<void()>& call);
    void ApplyChanges();
    void WidenShownColumns();

    void RunEditorStatement();
    std::optional<TableSession::Outcome> RunStatement(const std::string& sql,
                                                      std::chrono::steady_clock::time_point started);
    void CellText(TGridCell cell, std::string& text);
    void CopyRows(SqlCopyKind kind);
    void DeleteRows();
    void EditValue();
    void ShowHistory();
    void PriorStatement();
    void NextStatement();
    void PrepareReport();
    struct ReportJobTexts {
        std::string_view cancelled;
        std::string_view failed;  // "%s" is the error
    };
    void RunReportJob(const std::function<bool(std::string& error)>& job, const ReportJobTexts& texts);
    void SaveTable();
    void PrintTable();
    void PageSetup();
    void ShowAbout();

    TablePrintOptions options_;
    SqlHistory history_;
    std::string lastQuery_;  // the text of the last statement executed
    TPageMargins margins_;
    bool running_ = false;      // a statement waits for the database
    bool closeWanted_ = false;  // and the window is to close once it is over

    TableSession session_;
    TClientDataSet2& data_ = session_.Data();
    TDataSource dataSource_{&data_};

    QPlainTextEdit* editor_;
    QSplitter* splitter_;
    TDBGridView* grid_;
    ControlHost* gridHost_;
    QMenuBar* menus_;
    QToolBar* toolbar_;
    QStatusBar* status_;
    QLabel* panels_[4];
    std::unique_ptr<TDatabaseDialog> databaseDialog_;
    TtrDBGVDataSet reportSource_;
    TtrReport report_;

    Action *open_, *close_, *load_, *save_, *pageSetup_, *print_, *exit_;
    Action *execute_, *prior_, *next_, *historyAction_, *readOnly_, *about_;
    Action *copyInsert_, *copyUpdate_, *delete_, *selectAll_;
};

}  // namespace velmora
