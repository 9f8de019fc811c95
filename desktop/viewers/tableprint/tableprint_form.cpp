#include "desktop/viewers/tableprint/tableprint_form.h"

#include <QApplication>
#include <QClipboard>
#include <QPrintDialog>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/dialogs/columns_dialog.h"
#include "desktop/common/forms/form_placement.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/report_progress.h"
#include "desktop/viewers/tableprint/tableprint_dialogs.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/controls/services/message_box.h"
#include "platform/data/field.h"
#include "platform/os/cp1251.h"
#include "platform/os/settings_store.h"
#include "platform/ui/application.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kDurationPanelWidth = 80;
constexpr int kStatePanelWidth = 180;
constexpr int kLastPanelWidth = 50;
constexpr int kEditorMinHeight = 6;
constexpr int kReportFontPoints = 8;

constexpr std::string_view kNotConnected = "Нет соединения"_cp;
constexpr std::string_view kConnected = "Соединение установлено"_cp;
constexpr std::string_view kFromFile = "Файл"_cp;
constexpr std::string_view kNoData = "Нет данных для отображения"_cp;
constexpr std::string_view kNullText = "<null>";
constexpr std::string_view kNullBlobText = "<blob>";
constexpr std::string_view kNullMemoText = "<memo>";

enum Panel { kSourcePanel, kDurationPanel, kStatePanel, kLastPanel };

void ShowBox(std::string_view text, TMessageIcon icon, std::string caption) {
    ShowMessageBox({.text = std::string{text}, .icon = icon, .caption = std::move(caption)});
}

SettingsKey SqlHistoryKey() {
    return SettingsKey{SettingsRoot::User, kTablePrintSettingsKey}.Child(kSqlHistoryKey);
}

QIcon StandardIcon(const QWidget& widget, QStyle::StandardPixmap pixmap) {
    return widget.style()->standardIcon(pixmap);
}

}  // namespace

TTablePrintForm::TTablePrintForm(TablePrintOptions options)
    : TExtendedForm{nullptr}, options_{std::move(options)}, grid_{New<TDBGridView>(nullptr)} {
    setObjectName("Form1");
    setWindowTitle(ToQt(ApplicationTitle()));
    setWindowFlags(Qt::Window);
    Placement().SetAutoSave(false);
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menus_ = new QMenuBar;
    toolbar_ = new QToolBar;
    editor_ = new QPlainTextEdit;
    editor_->setObjectName("Memo1");
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setMinimumHeight(kEditorMinHeight);
    BuildGrid();
    splitter_ = new QSplitter{Qt::Vertical};
    splitter_->addWidget(editor_);
    splitter_->addWidget(gridHost_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    splitter_->setSizes({120, 400});
    status_ = new QStatusBar;
    for (QLabel*& panel : panels_) panel = new QLabel;
    status_->addWidget(panels_[kSourcePanel], 1);
    const int widths[] = {0, kDurationPanelWidth, kStatePanelWidth, kLastPanelWidth};
    for (int panel = kDurationPanel; panel <= kLastPanel; ++panel) {
        panels_[panel]->setFixedWidth(widths[panel]);
        status_->addWidget(panels_[panel]);  // a hint hides them all
    }
    panels_[kStatePanel]->setText(ToQt(kNotConnected));
    layout->setMenuBar(menus_);
    layout->addWidget(toolbar_);
    layout->addWidget(splitter_, 1);
    layout->addWidget(status_);

    data_.AfterPost = [this](TDataSet&) { ApplyChanges(); };
    data_.AfterDelete = [this](TDataSet&) { ApplyChanges(); };
    databaseDialog_ = std::make_unique<TDatabaseDialog>(this);
    for (const std::string& entry : ReadNumberedTexts(SqlHistoryKey())) history_.Append(entry);
    BuildActions();
    BuildMenus();
    SetAcceptFiles(true);
    resize(760, 540);
}

TTablePrintForm::~TTablePrintForm() {
    {
        const WaitCursor busy;
        WriteNumberedTexts(SqlHistoryKey(), history_.Entries());
    }
    reportSource_.SetDBGridView(nullptr);
    report_.SetDataSet(nullptr);
    grid_->SetDataSource(nullptr);
    gridHost_->SetControl(nullptr);
    grid_->Free();
}

void TTablePrintForm::BuildGrid() {
    grid_->SetName("DBGridView1");
    grid_->SetMultiSelect(true);
    grid_->SetHighlightFocusRow(true);
    grid_->SetShowCellTips(true);
    grid_->SetDefaultEditMenu(true);
    grid_->SetDefaultHeaderMenu(true);
    grid_->SetGridHint(std::string{kNoData});
    grid_->SetShowGridHint(true);
    grid_->AllowInsertRecord = false;
    grid_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) { CellText(cell, text); };
    grid_->OnGetCellColors = [this](TObject&, TGridCell cell, TCanvas& canvas) {
        if (cell.Col < 0 || cell.Col >= grid_->Columns().Count() || grid_->IsCellFocused(cell)) return;
        TField* const field = static_cast<TDBGridColumn&>(grid_->Columns()[cell.Col]).GetField();
        if (field != nullptr && field->IsNull()) canvas.font.color = clRed;
    };
    grid_->OnGetEditText = [this](TObject&, TGridCell cell, std::string& text) {
        if (cell.Col < 0 || cell.Col >= grid_->Columns().Count()) return;
        TField* const field = static_cast<TDBGridColumn&>(grid_->Columns()[cell.Col]).GetField();
        if (field != nullptr && field->IsNull()) text.clear();
    };
    grid_->OnCellClick = [this](TObject&, TGridCell, TShiftState shift, int, int) {
        if (shift == TShiftState{TShift::ssLeft, TShift::ssDouble}) EditValue();
    };
    grid_->OnHeaderDetailsClick = [this](TObject&) { ShowColumnsDialog({}, {}, grid_, 0); };
    grid_->OnContextPopup = [this](TObject&, std::optional<TPoint> position) {
        // The header has its own menu, which has been shown already.
        if (position && grid_->ShowHeader() && grid_->GetHeaderRectangle().Contains(*position)) return true;
        const auto item = [](Action& action) {
            action.Update();
            // The action's text carries its shortcut already.
            return TMenuItem{.caption = FromQt(action.text()),
                             .onClick = [&action] { action.Execute(); },
                             .enabled = action.isEnabled()};
        };
        const TMenuItems items{item(*copyInsert_), item(*copyUpdate_),     TMenuItem::Separator(),
                               item(*delete_),     TMenuItem::Separator(), item(*selectAll_)};
        const TPoint at = position ? grid_->ClientToScreen(*position) : FromQt(QCursor::pos());
        ShowPopupMenu(items, at);
        return true;
    };
    grid_->SetDataSource(&dataSource_);
    gridHost_ = new ControlHost{*grid_, this};
}

Action& TTablePrintForm::AddAction(std::string_view caption, std::string_view shortCut, std::function<void()> run,
                                   std::function<bool()> enabled) {
    auto* const action = new Action{this, caption};
    if (!shortCut.empty()) action->SetShortCuts({TextToShortCut(shortCut)});
    action->OnExecute = [run = std::move(run)] { Guarded(run); };
    if (enabled) action->OnUpdate = [enabled = std::move(enabled)](Action& self) { self.setEnabled(enabled()); };
    return *action;
}

void TTablePrintForm::BuildActions() {
    const auto gridFocused = [this] { return gridHost_->hasFocus(); };
    const auto rowsChosen = [this, gridFocused] { return gridFocused() && DataOpen() && !data_.IsEmpty(); };
    open_ = &AddAction("&Открыть базу данных..."_cp, "Ctrl+O", [this] {
        databaseDialog_->Combo().setEditText({});
        if (databaseDialog_->ShowModal() == TModalResult::mrOk) ConnectDatabase(databaseDialog_->DatabaseName());
    });
    // Also closes the rows of a file, which have no database of their own.
    close_ = &AddAction(
        "&Закрыть базу данных"_cp, {}, [this] { CloseDatabase(); },
        [this] { return Connected() || (session_.FromFile() && DataOpen()); });
    load_ = &AddAction("За&грузить..."_cp, "Ctrl+I", [this] {
        TFileDialog dialog{
            .kind = TFileDialog::Kind::Open, .filter = "XML (*.xml)|*.xml|Все файлы (*.*)|*.*"_cp, .defaultExt = "xml"};
        if (Dialogs().ChooseFile(dialog)) LoadDataFile(dialog.fileName);
    });
    save_ = &AddAction(
        "&Сохранить..."_cp, "Ctrl+S", [this] { SaveTable(); }, [this] { return DataOpen(); });
    pageSetup_ = &AddAction("Параме&тры страницы..."_cp, {}, [this] { PageSetup(); });
    print_ = &AddAction(
        "&Печать..."_cp, "Ctrl+P", [this] { PrintTable(); }, [this] { return DataOpen(); });
    exit_ = &AddAction("В&ыход"_cp, {}, [this] { close(); });
    execute_ = &AddAction(
        "&Выполнить"_cp, "Ctrl+E", [this] { ExecuteSql(); },
        [this] { return Connected() && !editor_->document()->isEmpty(); });
    prior_ = &AddAction(
        "&Предыдущий"_cp, "Alt+Left", [this] { PriorStatement(); }, [this] { return history_.CanPrior(); });
    next_ = &AddAction(
        "&Следующий"_cp, "Alt+Right", [this] { NextStatement(); }, [this] { return history_.CanNext(); });
    historyAction_ = &AddAction("&История запросов..."_cp, "Ctrl+H", [this] { ShowHistory(); });
    readOnly_ = &AddAction("Только для &чтения"_cp, {}, [this] {
        data_.SetReadOnly(!data_.ReadOnly());
        grid_->Invalidate();
    });
    readOnly_->setCheckable(true);
    readOnly_->OnUpdate = [this](Action& self) { self.setChecked(data_.ReadOnly()); };
    about_ = &AddAction("&О программе..."_cp, {}, [this] { ShowAbout(); });
    // The grid's own commands take their keys only while it has the focus; elsewhere the editor keeps them.
    copyInsert_ = &AddAction(
        "Копировать как &INSERT"_cp, "Ctrl+C", [this] { CopyRows(SqlCopyKind::Insert); }, rowsChosen);
    copyUpdate_ = &AddAction(
        "Копировать как &UPDATE"_cp, {}, [this] { CopyRows(SqlCopyKind::Update); },
        [this] { return DataOpen() && !data_.IsEmpty(); });
    delete_ = &AddAction(
        "&Удалить"_cp, {}, [this] { DeleteRows(); },
        [this] { return DataOpen() && !data_.ReadOnly() && !data_.IsEmpty(); });
    selectAll_ = &AddAction(
        "Выделить вс&е"_cp, "Ctrl+A", [this] { grid_->SelectAllRecords(); }, rowsChosen);

    const std::pair<Action*, std::string_view> hints[] = {
        {open_, "Открыть базу данных"_cp},      {load_, "Загрузить таблицу из файла"_cp},
        {save_, "Сохранить таблицу в файл"_cp}, {print_, "Печать таблицы"_cp},
        {execute_, "Выполнить запрос"_cp},      {prior_, "Предыдущий запрос"_cp},
        {next_, "Следующий запрос"_cp},
    };
    for (const auto& [action, hint] : hints) action->SetHint(hint);
    open_->setIcon(StandardIcon(*this, QStyle::SP_DriveHDIcon));
    load_->setIcon(StandardIcon(*this, QStyle::SP_DialogOpenButton));
    save_->setIcon(StandardIcon(*this, QStyle::SP_DialogSaveButton));
    print_->setIcon(StandardIcon(*this, QStyle::SP_FileDialogDetailedView));
    execute_->setIcon(StandardIcon(*this, QStyle::SP_MediaPlay));
    prior_->setIcon(StandardIcon(*this, QStyle::SP_ArrowBack));
    next_->setIcon(StandardIcon(*this, QStyle::SP_ArrowForward));
}

void TTablePrintForm::BuildMenus() {
    QMenu* const file = menus_->addMenu(ToQt("&Файл"_cp));
    for (Action* action : {open_, close_}) file->addAction(action);
    file->addSeparator();
    for (Action* action : {load_, save_}) file->addAction(action);
    file->addSeparator();
    for (Action* action : {pageSetup_, print_}) file->addAction(action);
    file->addSeparator();
    file->addAction(exit_);
    QMenu* const query = menus_->addMenu(ToQt("&Запрос"_cp));
    query->addAction(execute_);
    query->addSeparator();
    for (Action* action : {prior_, next_}) query->addAction(action);
    query->addSeparator();
    query->addAction(historyAction_);
    query->addSeparator();
    query->addAction(readOnly_);
    menus_->addMenu(ToQt("&Справка"_cp))->addAction(about_);
    toolbar_->addAction(open_);
    toolbar_->addSeparator();
    for (Action* action : {load_, save_, print_}) toolbar_->addAction(action);
    toolbar_->addSeparator();
    for (Action* action : {execute_, prior_, next_}) toolbar_->addAction(action);
    // Shortcuts of actions that no menu shows.
    for (Action* action : {copyInsert_, copyUpdate_, delete_, selectAll_}) addAction(action);
}

// The editor's text with CR LF line ends, as the history and the statements take it.
std::string TTablePrintForm::EditorText() const {
    return WithCrLf(FromQt(editor_->toPlainText()));
}

void TTablePrintForm::SetEditorText(const std::string& text) {
    editor_->setPlainText(ToQt(text));
}

void TTablePrintForm::ResetLayout() {
    grid_->SetDefaultLayout(false);
    grid_->Columns().Clear();
    grid_->SetDefaultLayout(true);
}

// New columns are seen from the first: the cursor keeps its column through a new layout, and the grid would scroll to
// it.
void TTablePrintForm::ShowFirstColumn() {
    if (grid_->Columns().Count() > 0) grid_->SetCol(0);
    grid_->HorzScrollBar().SetPosition(0);
}

// Connecting.

// The name joins the dialog's list before the login, so that one that fails to open can be chosen again and mended.
void TTablePrintForm::ConnectDatabase(const std::string& connection) {
    databaseDialog_->Remember(connection);
    CloseDatabase();
    std::string userName = options_.defaultUserName;
    std::string password;
    if (!ExecuteDatabaseLogin(this, connection, userName, password)) return;
    {
        const WaitCursor busy;
        session_.Connect({.database = connection, .userName = userName, .password = password});
    }
    panels_[kSourcePanel]->setText(ToQt(connection));
    panels_[kStatePanel]->setText(ToQt(kConnected));
}

void TTablePrintForm::FilesDropped(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return;
    const std::filesystem::path& file = files.front();
    if (EqualsNoCaseAscii(file.extension().string(), ".xml")) return LoadDataFile(file);
    ConnectDatabase(DroppedDatabaseName(FromUtf8(file.string())));
}

void TTablePrintForm::LoadDataFile(const std::filesystem::path& file) {
    CloseDatabase();
    grid_->SetShowGridHint(false);
    const WaitCursor busy;
    try {
        session_.LoadFile(file);
    } catch (...) {
        grid_->SetShowGridHint(true);  // nothing shows, as after a disconnection
        throw;
    }
    WidenShownColumns();
    ShowFirstColumn();
    panels_[kSourcePanel]->setText(QString::fromStdString(file.string()));
    panels_[kStatePanel]->setText(ToQt(kFromFile));
}

void TTablePrintForm::CloseDatabase() {
    session_.Disconnect();
    ShowDisconnected();
}

void TTablePrintForm::NoticingLoss(const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        if (session_.ConnectionLost()) CloseDatabase();
        throw;
    }
}

// Called back by the data set as a post or a delete ends: the data set is closed once it has returned.
void TTablePrintForm::ApplyChanges() {
    try {
        session_.ApplyChanges();
    } catch (...) {
        if (session_.ConnectionLost()) {
            QTimer::singleShot(0, this, [this] {
                if (Connected()) CloseDatabase();
            });
        }
        throw;
    }
}

void TTablePrintForm::ShowDisconnected() {
    ResetLayout();
    grid_->SetShowGridHint(true);
    panels_[kSourcePanel]->clear();
    panels_[kDurationPanel]->clear();
    panels_[kStatePanel]->setText(ToQt(kNotConnected));
}

// Statements.

void TTablePrintForm::ExecuteSql() {
    if (!Connected()) return;
    NoticingLoss([this] { RunEditorStatement(); });
}

void TTablePrintForm::RunEditorStatement() {
    const std::string sql = EditorText();
    data_.Close();
    panels_[kDurationPanel]->clear();
    const bool newLayout = sql != lastQuery_;
    if (newLayout) ResetLayout();
    history_.Executed(StatementToCommaText(sql));
    lastQuery_ = sql;
    const auto started = std::chrono::steady_clock::now();
    {
        const WaitCursor busy;
        // The text shows until a query's first rows replace it.
        grid_->SetShowGridHint(true);
        std::optional<TableSession::Outcome> outcome = RunStatement(sql, started);
        if (!outcome) return;
        if (session_.Show(std::move(*outcome))) {
            grid_->SetShowGridHint(false);
            WidenShownColumns();
            if (newLayout) ShowFirstColumn();
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    panels_[kDurationPanel]->setText(ToQt(Format("%0.2f сек"_cp, std::abs(elapsed.count()))));
}

// The statement waits for the database on a thread of its own while the window shows its progress and takes no other
// input; nothing when the user cancelled it.
std::optional<TableSession::Outcome> TTablePrintForm::RunStatement(const std::string& sql,
                                                                   std::chrono::steady_clock::time_point started) {
    std::packaged_task<TableSession::Outcome()> task{[this, &sql] { return session_.Run(sql); }};
    std::future<TableSession::Outcome> result = task.get_future();
    running_ = true;
    std::thread worker{std::move(task)};
    const ScopeExit join{[&] {
        if (worker.joinable()) worker.join();
        running_ = false;
    }};
    WaitForStatement(this, {.finished =
                                [&](std::chrono::milliseconds patience) {
                                    return result.wait_for(patience) == std::future_status::ready;
                                },
                            .cancel = [this] { session_.Cancel(); },
                            .stopWanted = [this] { return closeWanted_; },
                            .started = started});
    worker.join();
    running_ = false;
    if (closeWanted_) QTimer::singleShot(0, this, [this] { close(); });
    try {
        return result.get();
    } catch (const std::exception&) {
        if (!session_.Cancelled()) throw;
    }
    if (!closeWanted_) {
        ShowBox("Выполнение запроса отменено пользователем."_cp, TMessageIcon::Warning, FromQt(windowTitle()));
    }
    return std::nullopt;
}

// A stop asked while a statement runs cancels it, and the window closes once it is over.
bool TTablePrintForm::CloseQuery() {
    if (!running_) return TExtendedForm::CloseQuery();
    closeWanted_ = true;
    session_.Cancel();
    return false;
}

// A day number or a status word takes less room than the time or the hexadecimal word that it shows.
void TTablePrintForm::WidenShownColumns() {
    for (int index = 0; index < grid_->Columns().Count(); ++index) {
        auto& column = static_cast<TDBGridColumn&>(grid_->Columns()[index]);
        TField* const field = column.GetField();
        if (field == nullptr) continue;
        const int width = ShownTextWidth(options_, *field);
        if (width == field->DisplayWidth) continue;
        field->DisplayWidth = width;
        column.TakeFieldDefaults();
    }
}

// The grid.

void TTablePrintForm::CellText(TGridCell cell, std::string& text) {
    if (cell.Col < 0 || cell.Col >= grid_->Columns().Count()) return;
    TField* const field = static_cast<TDBGridColumn&>(grid_->Columns()[cell.Col]).GetField();
    if (field == nullptr) return;
    if (!field->IsNull()) return FormatCellText(options_, *field, text);
    switch (field->DataType()) {
        case FieldType::Blob: text = kNullBlobText; break;
        case FieldType::Memo: text = kNullMemoText; break;
        default: text = kNullText; break;
    }
}

void TTablePrintForm::CopyRows(SqlCopyKind kind) {
    const std::optional<std::string> table = CopiedTableName(lastQuery_);
    if (!table || !DataOpen() || data_.IsEmpty()) return;
    std::vector<TBookmark> rows = grid_->SelectedRows().Bookmarks();
    if (rows.empty()) rows.push_back(data_.GetBookmark());
    QApplication::clipboard()->setText(ToQt(RowsAsSql(data_, rows, *table, kind)));
}

void TTablePrintForm::DeleteRows() {
    std::vector<TBookmark> rows = grid_->SelectedRows().Bookmarks();
    if (rows.empty()) rows.push_back(data_.GetBookmark());
    grid_->SelectedRows().Clear();
    for (const TBookmark row : rows) {
        if (!data_.BookmarkValid(row)) continue;
        data_.GotoBookmark(row);
        data_.Delete();
    }
}

void TTablePrintForm::EditValue() {
    if (!DataOpen() || data_.IsEmpty()) return;
    const int column = grid_->Col();
    if (column < 0 || column >= grid_->Columns().Count()) return;
    auto& gridColumn = static_cast<TDBGridColumn&>(grid_->Columns()[column]);
    TField* const field = gridColumn.GetField();
    if (field == nullptr) return;
    std::string text = field->IsNull() ? std::string{} : field->Text();
    const bool readOnly = data_.ReadOnly() || !field->CanModify();
    if (!EditFieldValue(this, gridColumn.GetDisplayName(), text, readOnly)) return;
    data_.Edit();
    try {
        field->SetText(text);
        data_.Post();
    } catch (...) {
        if (data_.IsEditing()) data_.Cancel();
        throw;
    }
}

// History.

void TTablePrintForm::PriorStatement() {
    if (history_.CanPrior()) SetEditorText(CommaTextToStatement(history_.Prior()));
}

void TTablePrintForm::NextStatement() {
    if (history_.CanNext()) SetEditorText(CommaTextToStatement(history_.Next()));
}

void TTablePrintForm::ShowHistory() {
    TSqlHistoryDialog dialog{this};
    const bool shows = !editor_->document()->isEmpty();
    dialog.SetHistory(history_.Entries(), shows ? std::optional{history_.Position()} : std::nullopt);
    if (dialog.ShowModal() != TModalResult::mrOk) return;
    const std::optional<std::string> shown =
        history_.Replace(dialog.History(), dialog.Selected(), StatementToCommaText(EditorText()));
    if (shown) SetEditorText(CommaTextToStatement(*shown));
}

// Output.

void TTablePrintForm::PrepareReport() {
    const std::string title = ApplicationTitle();
    const std::string source = FromQt(panels_[kSourcePanel]->text());
    reportSource_.UseHeaderTitles = true;
    reportSource_.SetDBGridView(grid_);
    reportSource_.OnGetColumnCell = [this](TtrCustomDBDataSet&, TDataSet& data, const std::string& name,
                                           std::string& text) {
        const TField* const field = data.FindField(name);
        if (field != nullptr && !field->IsNull()) FormatCellText(options_, *field, text);
    };
    report_.SetDataSet(&reportSource_);
    QFont font{"MS Sans Serif"};
    font.setPointSize(kReportFontPoints);
    report_.Font = font;
    report_.Header.Font = font;
    report_.Footer.Font = font;
    report_.Title.Font = font;
    report_.Title.Brush = QColor{Qt::lightGray};
    report_.Header.DateTimeFormat = "dd.mm.yyyy hh:nn:ss";
    report_.Footer.DateTimeFormat = "dd.mm.yyyy hh:nn:ss";
    report_.PrintTitle = title + " - " + source;
    report_.Creator = title;
    const std::string query = StatementOnOneLine(StatementToCommaText(lastQuery_));
    report_.Header.Text = query.empty() ? source : source + " - " + query;
    report_.Header.PageNumber = true;
    report_.Header.DateTime = false;
    report_.Footer.Text = title;
    report_.Footer.PageNumber = false;
    report_.Footer.DateTime = true;
    report_.MarginLeft = margins_.left;
    report_.MarginTop = margins_.top;
    report_.MarginRight = margins_.right;
    report_.MarginBottom = margins_.bottom;
}

// Runs a print or an export of the prepared report, and tells what became of it.
void TTablePrintForm::RunReportJob(const std::function<bool(std::string& error)>& job, const ReportJobTexts& texts) {
    const std::string caption = FromQt(windowTitle());
    std::string error;
    bool done = false;
    try {
        const WaitCursor busy;
        PrepareReport();
        done = job(error);
    } catch (const std::exception& failure) {
        // The report's own fault, not the file's or the printer's: told as it stands.
        return ShowBox(failure.what(), TMessageIcon::Error, ApplicationTitle());
    }
    if (done) return;
    if (error.empty()) return ShowBox(texts.cancelled, TMessageIcon::Warning, caption);
    ShowBox(Format(texts.failed, WithoutFullStop(error)), TMessageIcon::Error, caption);
}

void TTablePrintForm::SaveTable() {
    TFileDialog dialog{.kind = TFileDialog::Kind::Save, .filter = GetExportFilterText(), .defaultExt = "txt"};
    if (!Dialogs().ChooseFile(dialog)) return;
    // The report takes the name in CP1251, as all its texts.
    const std::string file = FromUtf8(dialog.fileName.string());
    RunReportJob([&](std::string& error) { return ExportReportWithProgress(report_, file, error); },
                 {.cancelled = "Экспорт таблицы отменен пользователем."_cp,
                  .failed = "Не удается экспортировать таблицу из-за следующей ошибки:\r\r%s."_cp});
}

void TTablePrintForm::PrintTable() {
    std::string error;
    {
        const WaitCursor busy;
        if (!CheckPrinter(error)) return ShowBox(error, TMessageIcon::Error, FromQt(windowTitle()));
    }
    QPrintDialog dialog{&ReportPrinter(), this};
    if (dialog.exec() != QDialog::Accepted) return;
    RunReportJob([&](std::string& failure) { return PrintReportWithProgress(report_, report_.Header.Text, failure); },
                 {.cancelled = "Печать таблицы отменена пользователем."_cp,
                  .failed = "Не удается распечатать таблицу из-за следующей ошибки:\r\r%s."_cp});
}

void TTablePrintForm::PageSetup() {
    std::string error;
    if (!CheckPrinter(error)) return ShowBox(error, TMessageIcon::Error, FromQt(windowTitle()));
    EditPageMargins(this, margins_);
}

void TTablePrintForm::ShowAbout() {
    const std::string title = ApplicationTitle();
    const std::string text = GetFileVersionString({}, "FileDescription", title) + "   \r\n" + "Версия "_cp +
                             GetFileVersionString({}, "FileVersion") + "\r\n" +
                             GetFileVersionString({}, "LegalCopyright") + "\r\n\r\n" +
                             GetFileVersionString({}, "Comments");
    ShowBox(text, TMessageIcon::Information, "О программе \""_cp + title + "\"");
}

}  // namespace velmora
