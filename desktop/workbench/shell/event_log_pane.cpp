#include "desktop/workbench/shell/event_log_pane.h"

#include <QVBoxLayout>
#include <array>

#include "core/time/time_zone.h"
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/shell/main_form.h"
#include "platform/base/date_time.h"
#include "platform/components/component.h"
#include "platform/data/data_link.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"

namespace velmora {
namespace {

constexpr std::array<std::string_view, 11> kCategories = {
    "Создание базы данных"_cp, "Обновление базы данных"_cp, "Резервное копирование"_cp, "Восстановление"_cp,
    "Изменение записи"_cp,     "Добавление записи"_cp,      "Удаление записи"_cp,       "Загрузка конфигурации"_cp,
    "Создание таблицы"_cp,     "Удаление таблицы"_cp,       "Загрузка архива"_cp};

struct LogColumn {
    const char* field;
    std::string_view caption;
    int width;
    bool visible;
    const char* sortFields;  // a click on the header sorts by them; none for the number
};
constexpr LogColumn kColumns[] = {
    {"EVENT_ID", "Номер"_cp, 90, true, ""},
    {"EVENT_TIME", "Дата и время "_cp, 160, true, "EVENT_TIME;EVENT_ID"},
    {"EVENT_CATEGORY", "Категория события"_cp, 160, false, "EVENT_CATEGORY;EVENT_ID"},
    {"EVENT_MESSAGE", "Сообщение"_cp, 750, true, "EVENT_MESSAGE;EVENT_ID"},
    {"EVENT_DATA", "Данные события"_cp, 1000, false, "EVENT_DATA;EVENT_ID"},
};
constexpr int kMinWidth = 64;
constexpr int kColumnsWithMinWidth = 4;

}  // namespace

std::string EventCategoryName(std::int32_t category) {
    if (category >= 1 && category <= static_cast<std::int32_t>(kCategories.size())) {
        return std::string{kCategories[category - 1]};
    }
    return std::to_string(category);
}

TEventLogFrame::TEventLogFrame(TDataSet& log, std::string caption, QWidget* parent)
    : QWidget{parent},
      source_{std::make_unique<TDataSource>(&log)},
      grid_{New<TDBGridView>(nullptr)},
      host_{new ControlHost{*grid_, this}},
      caption_{std::move(caption)} {
    setObjectName("EventLogFrame");
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host_);
    grid_->SetName("LogGrid");
    grid_->SetDefaultLayout(false);
    for (int index = 0; index < static_cast<int>(std::size(kColumns)); ++index) {
        const LogColumn& look = kColumns[index];
        auto& column = static_cast<TDBGridColumn&>(grid_->Columns().Add());
        column.SetFieldName(look.field);
        column.SetCaption(std::string{look.caption});
        column.SetWidth(look.width);
        column.SetVisible(look.visible);
        column.SetReadOnly(true);
        column.SetAllowClick(*look.sortFields != '\0');
        if (index < kColumnsWithMinWidth) column.SetMinWidth(kMinWidth);
    }
    // No sort column at first: the rows stand in the order in which they were read.
    log.SetIndexFieldNames({});
    grid_->SetColumnClick(true);
    grid_->GetHeader().SetFlat(false);  // a flat header takes no clicks
    grid_->OnHeaderClick = [this](TObject&, TGridHeaderSection& section) { SortBy(section.LeafColumn()); };
    grid_->OnGetSortDirection = [this](TObject&, TGridHeaderSection& section, TGridSortDirection& direction) {
        direction = section.LeafColumn() != sortColumn_ ? TGridSortDirection::gsNone
                    : descending_                       ? TGridSortDirection::gsDescending
                                                        : TGridSortDirection::gsAscending;
    };
    grid_->GetHeader().SetFullSynchronizing(true);  // the captions come from the columns
    grid_->SetShowIndicator(false);
    grid_->SetReadOnly(true);
    grid_->SetAllowEdit(false);
    grid_->AllowInsertRecord = false;
    grid_->AllowDeleteRecord = false;
    grid_->SetRowSelect(true);
    grid_->SetShowCellTips(true);
    grid_->SetShowGridHint(true);
    // The header's menu shows the category and the data, hidden at first.
    grid_->SetDefaultHeaderMenu(true);
    grid_->SetDefaultEditMenu(true);
    grid_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& value) {
        if (cell.Col < 0 || cell.Col >= static_cast<int>(std::size(kColumns))) return;
        const std::string_view field = kColumns[cell.Col].field;
        TDataSet* const data = grid_->DataSet();
        TField* const column = data != nullptr ? data->FindField(field) : nullptr;
        if (column == nullptr || column->IsNull()) return;
        if (field == "EVENT_TIME") {
            try {
                value = FormatDateTime("ddddd tt", DtUtcTimeToLocalTime(column->AsFloat()));
            } catch (...) {  // the stored text stands
            }
        } else if (field == "EVENT_CATEGORY") {
            value = EventCategoryName(column->AsInteger());
        }
    };
    grid_->SetDataSource(source_.get());
}

TEventLogFrame::~TEventLogFrame() {
    grid_->SetDataSource(nullptr);
    host_->SetControl(nullptr);
    grid_->Free();
}

void TEventLogFrame::SortBy(int column) {
    if (column < 0 || column >= static_cast<int>(std::size(kColumns)) || *kColumns[column].sortFields == '\0') return;
    TDataSet* const data = grid_->DataSet();
    if (data == nullptr) return;
    // The same column again turns the order round; another one sorts ascending.
    descending_ = column == sortColumn_ && !descending_;
    sortColumn_ = column;
    data->AddIndex("JournalOrder", kColumns[column].sortFields, {.descending = descending_});
    data->SetIndexName("JournalOrder");
    grid_->Invalidate();
}

std::string TEventLogFrame::CellText(int column) {
    std::string text;
    TDataSet* const data = grid_->DataSet();
    TField* const field = data != nullptr ? data->FindField(kColumns[column].field) : nullptr;
    if (field != nullptr) text = field->DisplayText();
    if (grid_->OnGetCellText) grid_->OnGetCellText(*grid_, TGridCell{column, 0}, text);
    return text;
}

bool TEventLogFrame::IsActive() {
    return isAncestorOf(QApplication::focusWidget()) || hasFocus();
}

bool TEventLogFrame::HandlesCommand(TCommonActionType command) {
    return command == TCommonActionType::Print || command == TCommonActionType::Export;
}

bool TEventLogFrame::CanExecuteCommand(TCommonActionType command) {
    return HandlesCommand(command);
}

void TEventLogFrame::ExecuteCommand(TCommonActionType command) {
    TMainForm* const window = TMainForm::Instance();
    if (window == nullptr) return;
    if (command == TCommonActionType::Print) window->ExplorerGridPrint(*grid_, caption_);
    if (command == TCommonActionType::Export) window->ExplorerGridExport(*grid_, caption_);
}

}  // namespace velmora
