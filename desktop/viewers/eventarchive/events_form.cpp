#include "desktop/viewers/eventarchive/events_form.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "core/install/folders.h"
#include "desktop/common/dialogs/columns_dialog.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/events/dialogs/date_range_dialog.h"
#include "desktop/events/dialogs/event_filter_dialog.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kFilterPanelWidth = 150;
constexpr int kEdgePanelWidth = 20;

const ArchiveWindowTexts& EventTexts() {
    static const ArchiveWindowTexts texts{
        .printCancelled = "Печать таблицы событий отменена пользователем."_cp,
        .printFailed = "Не удается распечатать таблицу событий из-за следующей ошибки:\r\r%s."_cp,
        .exportCancelled = "Экспорт событий в файл отменен пользователем."_cp,
        .exportFailed = "Ошибка экспорта событий в файл:\r\r\"%s\"."_cp,
    };
    return texts;
}

}  // namespace

VELMORA_DESCRIBE(THistEventGrid) {}

TEventsForm::TEventsForm() : server_{NewOwned<THistEventServer>()} {
    TEventGrid::InstallFilterEditor([](TEventFilter& filter) { return EditEventFilter(filter); });
    server_->OnState = [this](THistEventServer&, int kind) {
        loading_ = kind != 0;
        UpdateStatusText();
        // The archive's first and last times may have come: its commands follow without waiting for input.
        RequestActionUpdate();
        repaint();
    };
    server_->OnNotify = [this](THistEventServer&, int kind) {
        switch (static_cast<ArchiveRequestKind>(kind)) {
            case ArchiveRequestKind::ProjectName:
            case ArchiveRequestKind::ArchiveLocation: UpdateCaption(); break;
            case ArchiveRequestKind::Events: UpdateStatusText(); break;
            default: grid_->Invalidate(); break;
        }
    };
    server_->OnRangeChange = [this](THistEventServer&) {
        UpdateCaption();
        UpdateNavigationHints();
    };
    grid_ = New<THistEventGrid>(nullptr);
    grid_->SetDefaultHeaderMenu(true);
    grid_->OnHeaderDetailsClick = [this](TObject&) { ChooseColumns(); };
    grid_->SetEventServer(server_.Get());
    // The grid's own menu: "Обновить" ("Выбрать дату..." belongs to it too, hidden).
    grid_->OnContextPopup = [this](TObject&, std::optional<TPoint> position) {
        // The header has its own menu, which has been shown already.
        if (position && grid_->ShowHeader() && grid_->GetHeaderRectangle().Contains(*position)) return true;
        refresh_->Update();
        const TMenuItems items{TMenuItem{.caption = FromQt(refresh_->text()),
                                         .onClick = [this] { refresh_->Execute(); },
                                         .enabled = refresh_->isEnabled()}};
        ShowPopupMenu(items, position ? grid_->ClientToScreen(*position) : FromQt(QCursor::pos()));
        return true;
    };
    gridHost_ = new ControlHost{*grid_, this};
    Body().addWidget(gridHost_, 1);
    filterPanel_ = &AddStatusPanel(kFilterPanelWidth);
    filterPanel_->installEventFilter(this);
    AddStatusPanel(kEdgePanelWidth);
    BuildActions();
    HideViews();
}

TEventsForm::~TEventsForm() {
    server_->OnState = nullptr;
    server_->OnNotify = nullptr;
    server_->OnRangeChange = nullptr;
}

void TEventsForm::BuildActions() {
    fileExport_->SetCaption("&Сохранить события..."_cp);
    Action& filterEnable = AddAction("Включить фильтр событий"_cp, {}, [this] {
        grid_->Filter().SetEnabled(!grid_->Filter().Enabled());
        UpdateStatusText();
    });
    filterEnable.setCheckable(true);
    filterEnable.OnUpdate = [this](Action& self) {
        self.setEnabled(IsOpen());
        self.setChecked(grid_->Filter().Enabled());
        filterPanel_->setText(IsOpen() && grid_->Filter().Enabled() ? ToQt("Фильтр включен"_cp) : QString{});
    };
    Action& filterOptions = AddAction("Изменить фильтр..."_cp, {}, [this] { EditFilter(); });
    Action& gridLines = AddAction("Се&тка таблицы"_cp, {}, [this] { grid_->SetGridLines(!grid_->GridLines()); });
    gridLines.setCheckable(true);
    gridLines.OnUpdate = [this](Action& self) { self.setChecked(grid_->GridLines()); };
    Action& columns = AddAction("Выбрать &столбцы..."_cp, {}, [this] { ChooseColumns(); });
    Action& find = AddAction("&Найти"_cp, "Ctrl+F", [this] { grid_->ShowFindDialog(); });
    Action& findNext = AddAction("Найти далее"_cp, "F3", [this] { grid_->FindNext(); });
    Action& findPrevious = AddAction("Найти ранее"_cp, "Shift+F3", [this] { grid_->FindPrevious(); });

    // The installation's licence agreement, in the program that opens its kind of file.
    Action& license = AddAction(
        "&Лицензионное соглашение"_cp, {},
        [] {
            const std::filesystem::path file = VelGetSpecialDir(SpecialDir::Install) / "license.rtf";
            std::error_code error;
            if (!std::filesystem::exists(file, error)) {
                ShowErrorFmt("Файл \"%s\" не найден"_cp, FromUtf8(file.string()));
                return;
            }
            OpenInDesktop(file.string());
        },
        false);
    helpMenu_->insertAction(about_, &license);

    viewStandardToolbar_->SetCaption("Панель &инструментов"_cp);
    refreshAll_->SetCaption("Обновить вс&е окна"_cp);
    QMenu& view = *viewMenu_;
    view.addAction(&gridLines);
    view.addAction(&columns);
    view.addSeparator();
    view.addAction(refresh_);
    view.addAction(refreshAll_);
    view.addSeparator();
    view.addAction(viewStandardToolbar_);
    view.addAction(viewStatusBar_);
    archiveMenu_->setTitle(ToQt("&События"_cp));
    archiveMenu_->addSeparator();
    archiveMenu_->addAction(&filterEnable);
    archiveMenu_->addAction(&filterOptions);
    archiveMenu_->addSeparator();
    archiveMenu_->addAction(&find);
    archiveMenu_->addAction(&findNext);
    archiveMenu_->addAction(&findPrevious);
    Menus().addMenu(archiveMenu_);
    Menus().addMenu(windowMenu_);
    Menus().addMenu(helpMenu_);
    // The tool bar holds the two filter commands under one drop-down button, which itself does nothing.
    Action& filter = AddAction("Фильтр"_cp, {}, [] {});
    auto* const filterMenu = new QMenu{this};
    filterMenu->addAction(&filterEnable);
    filterMenu->addAction(&filterOptions);
    filter.setMenu(filterMenu);
    StandardToolbar().addSeparator();
    StandardToolbar().addAction(&filter);
    if (auto* button = qobject_cast<QToolButton*>(StandardToolbar().widgetForAction(&filter)))
        button->setPopupMode(QToolButton::InstantPopup);
    StandardToolbar().addAction(&find);
}

void TEventsForm::SetSource(const ArchiveSource& source) {
    server_->SetSource([&](ArchiveSource& own) { own = source; });
    UpdateCaption();
}

void TEventsForm::ShowViews() {
    gridHost_->show();
    gridHost_->setFocus();
    grid_->SetFocus();
}

void TEventsForm::HideViews() {
    gridHost_->hide();
}

void TEventsForm::ResetArchive() {
    server_->SetSource([](ArchiveSource& source) { source = {}; });
    server_->Range().Reset();
    server_->Reload();
}

void TEventsForm::SelectRange() {
    server_->SelectRange([](TDateRange& range) { return ExecuteDateRange(range); });
}

void TEventsForm::EditFilter() {
    grid_->EditFilter();
    UpdateStatusText();
}

bool TEventsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filterPanel_ && event->type() == QEvent::MouseButtonDblClick) {
        Guarded([this] { EditFilter(); });
        return true;
    }
    return TArchiveWindow::eventFilter(watched, event);
}

void TEventsForm::ChooseColumns() {
    ShowColumnsDialog({}, {}, grid_, 0);
}

void TEventsForm::UpdateStatusText() {
    std::string text;
    switch (server_->LoadState()) {
        case EventLoadState::OutOfMemory: text = "Недостаточно памяти для загрузки событий"_cp; break;
        case EventLoadState::Failed: text = "Ошибка загрузки событий"_cp; break;
        default:
            text = loading_ ? std::string{"Загрузка событий..."_cp} : Format("Событий: %d"_cp, grid_->Rows().Count());
            break;
    }
    StatusText().setText(ToQt(text));
}

TArchiveWindow* TEventsForm::Duplicate() {
    // Columns, grid lines and filter start afresh.
    auto* const copy = new TEventsForm;
    try {
        copy->CopyFrom(*this);
        copy->show();
        return copy;
    } catch (...) {
        delete copy;
        throw;
    }
}

void TEventsForm::LoadViewSettings(TCustomIniFile& settings) {
    if (const std::string layout = settings.ReadString({}, "ColumnLayout"); !layout.empty()) {
        grid_->Columns().SetWidthsText(layout);
        grid_->MarkCustomised();
    }
    grid_->SetGridLines(settings.ReadBool({}, "GridLines", true));
    // The filter adds its own sub-key "Filter" to the window's key.
    grid_->Filter().LoadFromIni(settings, {});
}

void TEventsForm::SaveViewSettings(TCustomIniFile& settings) {
    settings.WriteString({}, "ColumnLayout", grid_->Columns().GetWidthsText());
    settings.WriteBool({}, "GridLines", grid_->GridLines());
    grid_->Filter().SaveToIni(settings, {});
}

TControl* TEventsForm::PictureControl() {
    return gridHost_->isVisible() ? grid_ : nullptr;
}

const ArchiveWindowTexts& TEventsForm::Texts() const {
    return EventTexts();
}

}  // namespace velmora
