#include "desktop/viewers/common/windows/archive_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <chrono>

#include "desktop/common/browse/browse_dialogs.h"
#include "desktop/common/forms/form_placement.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/common/printing/picture.h"
#include "desktop/common/printing/print_picture.h"
#include "desktop/common/printing/scheme_picture.h"
#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/report_progress.h"
#include "desktop/viewers/common/archive_switches.h"
#include "desktop/viewers/common/windows/viewer_program.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/control.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kReportFontPoints = 8;  // of the printed and exported table
constexpr int kPlacementTries = 25;
constexpr std::chrono::milliseconds kPlacementPause{20};

constexpr std::string_view kPictureFilter =
    "Точечный рисунок Windows (*.bmp)|*.bmp|Метафайл Windows (*.wmf)|*.wmf|Расширенный метафайл Windows (*.emf)|*.emf|"_cp
    "Формат GIF (*.gif)|*.gif|Формат JPEG Image (*.jpg)|*.jpg|Формат PNG (*.png)|*.png|Файл Adobe PDF (*.pdf)|*.pdf"_cp;

// The stored names of the eleven values.
std::string_view KeyOf(ArchiveSwitch which) {
    const std::string_view name = ArchiveSwitchName(which);
    return name.substr(0, name.size() - 1);
}

int ScreenDpi(bool horizontal) {
    const QScreen* const screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 96;
    return static_cast<int>(horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
}

TPicturePainter PainterOf(TControl& control) {
    return [&control](QPainter& painter) {
        PainterCanvas canvas{painter, TRect{0, 0, control.Width(), control.Height()}};
        canvas.scrollBars = false;  // what the page shows cannot be scrolled
        control.PaintTo(canvas);
    };
}

void ShowBox(std::string_view text, TMessageIcon icon, std::string caption = {}) {
    ShowMessageBox({.text = std::string{text}, .icon = icon, .caption = std::move(caption)});
}

}  // namespace

TArchiveWindow::TArchiveWindow() : TExtendedForm{nullptr} {
    setAttribute(Qt::WA_DeleteOnClose, false);
    Placement().SetAutoSave(false);
    SetKeyPreview(true);
    auto* const layout = frame_ = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menus_ = new QMenuBar{this};
    layout->setMenuBar(menus_);
    standardToolbar_ = new QToolBar{ToQt("Стандартные"_cp), this};
    layout->addWidget(standardToolbar_);
    // The views fill what the bars leave, also while they are hidden.
    auto* const body = new QWidget{this};
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    body_ = new QVBoxLayout{body};
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    layout->addWidget(body, 1);
    status_ = new QStatusBar{this};
    statusText_ = new QLabel;
    // A long text is cut, and never widens the window.
    statusText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_->addWidget(statusText_, 1);
    layout->addWidget(status_);
    BuildCommonActions();
    resize(720, 480);
    SetOpen(false);
}

TArchiveWindow::~TArchiveWindow() = default;

std::vector<TArchiveWindow*> TArchiveWindow::All() {
    std::vector<TArchiveWindow*> windows;
    for (TExtendedForm* form : FormsFrontToBack())
        if (auto* window = dynamic_cast<TArchiveWindow*>(form); window != nullptr && window->isVisible())
            windows.push_back(window);
    return windows;
}

void TArchiveWindow::AddTopToolbar(QToolBar& toolbar) {
    frame_->insertWidget(frame_->indexOf(standardToolbar_) + 1, &toolbar);
}

QLabel& TArchiveWindow::AddStatusPanel(int width) {
    auto* const panel = new QLabel;
    panel->setFixedWidth(width);
    status_->addPermanentWidget(panel);
    return *panel;
}

Action& TArchiveWindow::AddAction(std::string_view caption, std::string_view shortCut, std::function<void()> run,
                                  bool whileOpen) {
    auto* const action = new Action{this, caption};
    if (!shortCut.empty()) action->SetShortCuts({TextToShortCut(shortCut)});
    action->OnExecute = [run = std::move(run)] { Guarded(run); };
    if (whileOpen) {
        whileOpen_.push_back(action);
        action->OnUpdate = [this](Action& self) { self.setEnabled(open_); };
    }
    return *action;
}

void TArchiveWindow::AddToolButton(Action& action, std::string_view hint) {
    standardToolbar_->addAction(&action);
    if (!hint.empty()) action.SetHint(hint);
}

void TArchiveWindow::BuildCommonActions() {
    fileOpen_ = &AddAction(
        "&Открыть архив..."_cp, "Ctrl+O",
        [this] {
            if (!open_) return PostOpen();
            TArchiveWindow* window = NewArchiveWindow();
            window->show();
        },
        false);
    fileClose_ = &AddAction("&Закрыть"_cp, {}, [this] { CloseArchiveWindow(); });
    fileCloseAll_ = &AddAction("Закрыть вс&е"_cp, {}, [this] {
        for (TArchiveWindow* window : All())
            if (window != this) window->deleteLater(), window->hide();
        CloseArchiveWindow();
    });
    fileExport_ = &AddAction("&Сохранить данные..."_cp, "Ctrl+S", [this] { ExportTable(); });
    fileSaveImage_ = &AddAction("Сохранить как &изображение..."_cp, {}, [this] { SaveImage(); });
    filePageSetup_ = &AddAction(
        "Пара&метры страницы..."_cp, {}, [this] { PageSetup(); }, false);
    filePrint_ = &AddAction("&Печать..."_cp, "Ctrl+P", [this] { Print(); });
    fileExit_ = &AddAction(
        "В&ыход"_cp, {}, [] { CloseViewer(); }, false);

    first_ = &AddAction("В &начало архива"_cp, {}, [this] { GotoArchiveStart(); });
    first_->OnUpdate = [this](Action& self) { self.setEnabled(open_ && ArchiveStartKnown()); };
    prior_ = &AddAction("На&зад"_cp, "Alt+Left", [this] { PriorPeriod(); });
    next_ = &AddAction("В&перед"_cp, "Alt+Right", [this] { NextPeriod(); });
    last_ = &AddAction("В &конец архива"_cp, {}, [this] { GotoArchiveEnd(); });
    last_->OnUpdate = [this](Action& self) { self.setEnabled(open_ && ArchiveEndKnown()); };
    date_ = &AddAction("&Выбрать дату..."_cp, {}, [this] { SelectRange(); });
    refresh_ = &AddAction("О&бновить"_cp, "F5", [this] { RefreshArchive(); });
    refreshAll_ = &AddAction(
        "Обновить все окна"_cp, "Ctrl+F5",
        [] {
            for (TArchiveWindow* window : All())
                if (window->IsOpen()) window->RefreshArchive();
        },
        false);

    duplicate_ = &AddAction(
        "&Дублировать окно"_cp, "Ctrl+D", [this] { Duplicate(); }, false);
    tile_ = &AddAction(
        "Расположить окна &рядом"_cp, {}, [] { ArrangeArchiveWindows(true); }, false);
    cascade_ = &AddAction(
        "Расположить окна &стопкой"_cp, {}, [] { ArrangeArchiveWindows(false); }, false);
    cascade_->SetHint("Расположение окон стопкой одно над другим"_cp);
    const ViewerOptions& options = Viewer();
    support_ = &AddAction(
        options.supportMenu, {}, [] { OpenInDesktop(Viewer().supportUrl); }, false);
    support_->SetHint(options.supportHint);
    support_->OnUpdate = [](Action& self) { self.setEnabled(!Viewer().supportUrl.empty()); };
    about_ = &AddAction(
        "&О программе"_cp, {}, [] { ShowViewerAbout(); }, false);
    // Hidden, and doing nothing: there is no help to open.
    for (const std::string_view caption : {"&Содержание"_cp, "О&братная связь..."_cp, "&Сообщить об ошибке..."_cp}) {
        AddAction(
            caption, {}, [] {}, false)
            .setVisible(false);
    }

    viewStandardToolbar_ = &AddAction(
        "&Стандартные"_cp, {}, [this] { standardToolbar_->setVisible(!standardToolbar_->isVisible()); }, false);
    viewStandardToolbar_->setCheckable(true);
    viewStandardToolbar_->OnUpdate = [this](Action& self) { self.setChecked(standardToolbar_->isVisible()); };
    viewStatusBar_ = &AddAction(
        "Строка состо&яния"_cp, {}, [this] { status_->setVisible(!status_->isVisible()); }, false);
    viewStatusBar_->setCheckable(true);
    viewStatusBar_->OnUpdate = [this](Action& self) { self.setChecked(status_->isVisible()); };

    fileMenu_ = menus_->addMenu(ToQt("&Файл"_cp));
    for (Action* action : {fileOpen_, fileClose_, fileCloseAll_}) fileMenu_->addAction(action);
    fileMenu_->addSeparator();
    for (Action* action : {fileExport_, fileSaveImage_}) fileMenu_->addAction(action);
    fileMenu_->addSeparator();
    for (Action* action : {filePageSetup_, filePrint_}) fileMenu_->addAction(action);
    fileMenu_->addSeparator();
    fileMenu_->addAction(fileExit_);
    viewMenu_ = menus_->addMenu(ToQt("&Вид"_cp));
    archiveMenu_ = new QMenu{this};  // placed by the derived window
    for (Action* action : {first_, prior_, next_, last_}) archiveMenu_->addAction(action);
    archiveMenu_->addSeparator();
    archiveMenu_->addAction(date_);
    windowMenu_ = new QMenu{ToQt("&Окно"_cp), this};
    for (Action* action : {duplicate_, tile_, cascade_}) windowMenu_->addAction(action);
    helpMenu_ = new QMenu{ToQt("&Справка"_cp), this};
    helpMenu_->addAction(support_);
    helpMenu_->addSeparator();
    helpMenu_->addAction(about_);

    AddToolButton(*fileOpen_, "Открыть архив"_cp);
    AddToolButton(*fileExport_, "Сохранить данные"_cp);
    AddToolButton(*filePrint_, "Печать"_cp);
    standardToolbar_->addSeparator();
    for (Action* action : {first_, prior_, next_, last_, date_, refresh_}) standardToolbar_->addAction(action);
}

void TArchiveWindow::SetOpen(bool open) {
    open_ = open;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(open ? QPalette::Base : QPalette::Dark));
    setPalette(palette);
    setAutoFillBackground(true);
    UpdateCaption();
    UpdateNavigationHints();
    RequestActionUpdate();
}

void TArchiveWindow::UpdateCaption() {
    const std::string title = ApplicationTitle();
    if (!open_) {
        setWindowTitle(ToQt(title));
        return;
    }
    const ArchiveSource source = Source();
    setWindowTitle(ToQt(source.projectName + " - " + source.archiveName + " - " + Range().GetPeriodText()));
}

void TArchiveWindow::UpdateNavigationHints() {
    if (!open_) {
        prior_->SetHint("Перейти назад"_cp);
        next_->SetHint("Перейти вперед"_cp);
        return;
    }
    const std::string step = Range().GetStepText();
    prior_->SetHint(Format("Перейти на %s назад"_cp, step));
    next_->SetHint(Format("Перейти на %s вперед"_cp, step));
}

void TArchiveWindow::AfterShown() {
    TExtendedForm::AfterShown();
    PostOpen();
}

void TArchiveWindow::PostOpen() {
    const QPoint shownAt = pos();
    QTimer::singleShot(0, this, [this, shownAt] { OpenWhenPlaced(shownAt, kPlacementTries); });
}

// The window manager places a new window after it is shown, and tells so a moment later: a chooser opened before
// that would centre itself on where the window was not, in a corner of the screen. Without a window manager nothing
// moves, and the wait ends after a while.
void TArchiveWindow::OpenWhenPlaced(QPoint shownAt, int triesLeft) {
    const QWindow* const handle = windowHandle();
    const bool placed = handle != nullptr && handle->isExposed() && pos() != shownAt;
    if (triesLeft > 0 && isVisible() && !placed) {
        QTimer::singleShot(kPlacementPause, this,
                           [this, shownAt, triesLeft] { OpenWhenPlaced(shownAt, triesLeft - 1); });
        return;
    }
    Guarded([this] { OpenNow(); });
}

void TArchiveWindow::OpenNow() {
    repaint();
    if (Source().archiveGuid.empty()) {
        TChosenArchive chosen;
        if (!BrowseArchive(chosen, this)) {
            if (All().size() > 1) close();
            return;
        }
        const WaitCursor busy;
        ArchiveSource source;
        source.serverName = chosen.serverName;
        source.projectName = chosen.projectName;
        source.projectGuid = chosen.projectGuid;
        source.archiveServerName = chosen.nodeTcpA1;
        source.nodeId = chosen.nodeId;
        source.nodeName = chosen.nodeName;
        source.archiveName = chosen.archiveName;
        source.archiveGuid = chosen.archiveGuid;
        source.driverName = chosen.driverName;
        source.databaseName = chosen.databaseName;
        source.params = chosen.params;
        SetSource(source);
    }
    ShowViews();
    SetOpen(true);
    RefreshArchive();
    AfterOpen();
}

void TArchiveWindow::CloseArchiveWindow() {
    if (All().size() > 1) {
        close();
        return;
    }
    HideViews();
    ResetArchive();
    SetOpen(false);
}

void TArchiveWindow::closeEvent(QCloseEvent* event) {
    // The last window ends the program, which keeps it for the settings.
    if (All().size() <= 1 && isVisible()) {
        event->ignore();
        CloseViewer();
        return;
    }
    TExtendedForm::closeEvent(event);
    if (event->isAccepted()) deleteLater();
}

void TArchiveWindow::CopyFrom(TArchiveWindow& other) {
    SetSource(other.Source());
    Range().Assign(other.Range());
    standardToolbar_->setVisible(other.standardToolbar_->isVisible());
    status_->setVisible(other.status_->isVisible());
}

bool TArchiveWindow::PreviewKey(QKeyEvent& key) {
    return TExtendedForm::PreviewKey(key);
}

// Settings: the window's key under Windows.

void TArchiveWindow::LoadSettings(TCustomIniFile& settings) {
    TExtendedForm::LoadSettings(settings);
    if (!Viewer().resetToolbars) {
        status_->setVisible(settings.ReadInteger({}, "StatusBar", 1) != 0);
        standardToolbar_->setVisible(settings.ReadBool("Toolbars", "Standard", true));
    }
    const auto text = [&](ArchiveSwitch which) { return settings.ReadString({}, KeyOf(which)); };
    ArchiveSource source;
    source.serverName = text(ArchiveSwitch::ServerName);
    source.projectGuid = text(ArchiveSwitch::ProjectGUID);
    source.projectName = text(ArchiveSwitch::ProjectName);
    source.nodeId = settings.ReadInteger({}, KeyOf(ArchiveSwitch::NodeId), 0);
    source.nodeName = text(ArchiveSwitch::NodeName);
    source.archiveServerName = text(ArchiveSwitch::NodeTcpA1);
    source.archiveName = text(ArchiveSwitch::ArchiveName);
    source.archiveGuid = text(ArchiveSwitch::ArchiveGUID);
    source.driverName = text(ArchiveSwitch::DriverName);
    source.databaseName = text(ArchiveSwitch::DatabaseName);
    source.params = text(ArchiveSwitch::Params);
    SetSource(source);
    Range().LoadFromIni(settings, {});
    LoadViewSettings(settings);
    if (!source.archiveGuid.empty()) SetOpen(true);
}

void TArchiveWindow::SaveSettings(TCustomIniFile& settings) {
    TExtendedForm::SaveSettings(settings);
    settings.WriteInteger({}, "StatusBar", status_->isVisible() ? 1 : 0);
    settings.WriteBool("Toolbars", "Standard", standardToolbar_->isVisible());
    const ArchiveSource source = Source();
    const auto write = [&](ArchiveSwitch which, std::string_view value) {
        settings.WriteString({}, KeyOf(which), value);
    };
    write(ArchiveSwitch::ServerName, source.serverName);
    write(ArchiveSwitch::ProjectGUID, source.projectGuid);
    write(ArchiveSwitch::ProjectName, source.projectName);
    settings.WriteInteger({}, KeyOf(ArchiveSwitch::NodeId), source.nodeId);
    write(ArchiveSwitch::NodeName, source.nodeName);
    write(ArchiveSwitch::NodeTcpA1, source.archiveServerName.value_or(std::string{}));
    write(ArchiveSwitch::ArchiveName, source.archiveName);
    write(ArchiveSwitch::ArchiveGUID, source.archiveGuid);
    write(ArchiveSwitch::DriverName, source.driverName);
    write(ArchiveSwitch::DatabaseName, source.databaseName);
    // Others may read the settings file; the reader takes the archive's account from the project anyway.
    write(ArchiveSwitch::Params, ParamsWithoutPassword(source.params));
    Range().SaveToIni(settings, {});
    SaveViewSettings(settings);
}

// Output.

std::filesystem::path TArchiveWindow::ProposedFileName() const {
    return ToUtf8(MakeFileName(FromQt(windowTitle())));
}

void TArchiveWindow::PrepareReport() {
    const std::string title = ApplicationTitle();
    const std::string caption = FromQt(windowTitle());
    tableSource_.UseHeaderTitles = true;
    tableSource_.SetGridView(TableGrid());
    report_.SetDataSet(&tableSource_);
    // Eight points on the page, whatever the resolution of the printer or the PDF page.
    report_.Font = QFont{"Tahoma", kReportFontPoints};
    report_.Header.Font = report_.Font;
    report_.Footer.Font = report_.Font;
    report_.Title.Font = report_.Font;
    report_.Title.Brush = QColor{Qt::lightGray};
    report_.Header.DateTimeFormat = "dd.mm.yyyy hh:nn:ss";
    report_.Footer.DateTimeFormat = "dd.mm.yyyy hh:nn:ss";
    report_.PrintTitle = title + " - " + caption;
    report_.Creator = title;
    report_.Header.Text = caption;
    report_.Header.PageNumber = true;
    report_.Header.DateTime = false;
    report_.Footer.Text = title;
    report_.Footer.PageNumber = false;
    report_.Footer.DateTime = true;
    const TPageMargins& margins = Viewer().margins;
    report_.MarginLeft = margins.left;
    report_.MarginTop = margins.top;
    report_.MarginRight = margins.right;
    report_.MarginBottom = margins.bottom;
}

void TArchiveWindow::ExportTable() {
    const ArchiveWindowTexts& texts = Texts();
    const std::string caption = FromQt(windowTitle());
    try {
        TFileDialog dialog{.kind = TFileDialog::Kind::Save,
                           .filter = GetExportFilterText(),
                           .defaultExt = "csv",
                           .fileName = ProposedFileName()};
        if (!Dialogs().ChooseFile(dialog)) return;
        const WaitCursor busy;
        PrepareReport();
        std::string error;
        if (ExportReportWithProgress(report_, FromUtf8(dialog.fileName.string()), error)) return;
        if (!error.empty()) throw Exception{error};
        ShowBox(texts.exportCancelled, TMessageIcon::Warning, caption);
    } catch (const std::exception& error) {
        ShowBox(Format(texts.exportFailed, WithoutFullStop(error.what())), TMessageIcon::Error, caption);
    }
}

void TArchiveWindow::SaveImage() {
    const std::string caption = FromQt(windowTitle());
    try {
        TControl* const control = PictureControl();
        if (control == nullptr) return;
        TFileDialog dialog{.kind = TFileDialog::Kind::Save,
                           .filter = std::string{kPictureFilter},
                           .defaultExt = "bmp",
                           .fileName = ProposedFileName()};
        if (!Dialogs().ChooseFile(dialog)) return;
        const WaitCursor busy;
        const QImage bitmap = DrawPictureBitmap(control->Width(), control->Height(), PainterOf(*control));
        const TVectorPicture vector{control->Width(), control->Height(), caption, PainterOf(*control)};
        SavePictureFile(dialog.fileName, bitmap, vector, caption, Viewer().margins, ApplicationTitle());
    } catch (const std::exception& error) {
        ShowBox(
            Format("Не удается сохранить изображение из-за следующей ошибки:\r\r%s."_cp, WithoutFullStop(error.what())),
            TMessageIcon::Error, caption);
    }
}

void TArchiveWindow::PageSetup() {
    std::string error;
    if (!CheckPrinter(error)) return ShowBox(error, TMessageIcon::Warning);
    EditPageMargins(this, Viewer().margins);
}

void TArchiveWindow::Print() {
    std::string error;
    if (!CheckPrinter(error)) return ShowBox(error, TMessageIcon::Warning);
    QPrintDialog dialog{&ReportPrinter(), this};
    if (dialog.exec() != QDialog::Accepted) return;
    const WaitCursor busy;
    if (!TableVisible()) return PrintPicture();
    const ArchiveWindowTexts& texts = Texts();
    const std::string caption = FromQt(windowTitle());
    try {
        PrepareReport();
        if (PrintReportWithProgress(report_, report_.Header.Text, error)) return;
        if (!error.empty()) throw Exception{error};
        ShowBox(texts.printCancelled, TMessageIcon::Warning, caption);
    } catch (const std::exception& failure) {
        ShowBox(Format(texts.printFailed, WithoutFullStop(failure.what())), TMessageIcon::Error, caption);
    }
}

void TArchiveWindow::PrintPicture() {
    const std::string caption = FromQt(windowTitle());
    try {
        TControl* const control = PictureControl();
        if (control == nullptr) return;
        QImage bitmap;
        TVectorPicture vector;
        TPrintPicture picture;
        if (SmoothPrint()) {
            vector = TVectorPicture{control->Width(), control->Height(), caption, PainterOf(*control)};
            picture.vector = &vector;
        } else {
            bitmap = DrawPictureBitmap(control->Width(), control->Height(), PainterOf(*control));
            picture.bitmap = &bitmap;
        }
        std::string error;
        if (ExecutePrintPicture(picture, ScreenDpi(true), ScreenDpi(false), caption, error, Viewer().margins)) return;
        if (!error.empty()) throw Exception{error};
        ShowBox("Печать тренда отменена пользователем."_cp, TMessageIcon::Warning);
    } catch (const std::exception& error) {
        ShowBox(Format("Не удается распечатать тренд из-за следующей ошибки:\r\r%s."_cp, WithoutFullStop(error.what())),
                TMessageIcon::Error, caption);
    }
}

}  // namespace velmora
