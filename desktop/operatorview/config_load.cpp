#include "desktop/operatorview/config_load.h"

#include <QApplication>
#include <QWidget>

#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "core/time/time_zone.h"
#include "desktop/common/forms/screen_cursor.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/media_bridge.h"
#include "desktop/operatorview/operator_desktop.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/scheme_window.h"
#include "desktop/operatorview/sources/event_source.h"
#include "desktop/operatorview/sources/trend_source.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/station_lookups.h"
#include "desktop/operatorview/user_session.h"
#include "platform/base/format.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

void CloseOpenMenus() {
    while (QWidget* const popup = QApplication::activePopupWidget()) {
        if (!popup->close()) break;
    }
}

// The source of row `index`, or the reason why it has none.
std::optional<std::string_view> CheckedSource(const SchemeRecord& row, int index) {
    const BmArea* const blobs = Station().Tables().schemeBlobs;
    int length = 0;
    const std::string name{row.schemeName.View()};
    if (BmGetOffset(blobs, index, &length) < 1) {
        Journal(kJournalError, "Ошибка мнемосхемы \"%s\" (номер %d): код мнемосхемы не найден\n"_cp, name, index);
        return std::nullopt;
    }
    if (length < 1) {
        Journal(kJournalError, "Ошибка мнемосхемы \"%s\" (номер %d): код мнемосхемы отсутствует (%d байт)\n"_cp, name,
                index, length);
        return std::nullopt;
    }
    if (length != row.srcSize) {
        Journal(kJournalError,
                "Ошибка мнемосхемы \"%s\" (номер %d): неправильный размер кода мнемосхемы (%d байт, требуется %d "
                "байт)\n"_cp,
                name, index, length, row.srcSize);
        return std::nullopt;
    }
    const std::span<const std::byte> bytes = BmGetData(blobs, index);
    if (Crc32(bytes) != row.srcCrc32) {
        Journal(kJournalError, "Ошибка мнемосхемы \"%s\" (номер %d): код мнемосхемы поврежден (ошибка CRC)\n"_cp, name,
                index);
        return std::nullopt;
    }
    return std::string_view{reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void ReadSettings() {
    OperatorTask& station = Station();
    const TaskRecord* const own = RowAt(station.Tables().tasks, station.taskIndex);
    station.settings =
        ReadOperatorSettings(own != nullptr ? own->options.View() : std::string_view{}, MonitorCountOfScreen());
    if (station.desktop != nullptr) station.desktop->SetMonitorCount(station.settings.monitorCount);
}

}  // namespace

void BeforeLoadConfiguration() {
    OperatorTask& station = Station();
    if (auto* const trends = dynamic_cast<TMsTrendServer*>(station.trendServer)) trends->SetTimeZone(TzGetTimeZone());
    const RootEntry& entry = station.Entry();
    SetApplicationTitle(Format("%s - %s - %s", entry.projectName.View(), entry.nodeName.View(), "Велмора-САУ"_cp));
    CloseOpenMenus();
}

void LoadConfiguration(bool full, FlagSet<TableFlags> changed) {
    OperatorTask& station = Station();
    const TScreenCursorGuard wait = SetScreenCursor(Qt::WaitCursor);
    const auto touches = [&](TableFlags table) { return full || changed.Has(table); };
    const TablePointers& tables = station.Tables();
    station.configured = true;
    Lookups().Build(tables);

    if (touches(TableFlags::Users)) {
        LogoffUser(" (изменена конфигурация пользователей)"_cp);
        UsersReloaded();
    }
    if (touches(TableFlags::Tasks)) ReadSettings();
    MediaConfigurationLoaded(tables, station.settings.muteSound);
    if (touches(TableFlags::Schemes)) {
        station.schemesLoaded = 0;
        station.schemesIgnored = 0;
        station.container->RemoveStaleFrames();
        LoadSchemes(SchemeType::Template);
        LoadSchemes(SchemeType::Scheme);
    }
    if (touches(TableFlags::Media)) MediaChanged();
    if (auto* const trends = dynamic_cast<TMsTrendServer*>(station.trendServer)) {
        trends->ConfigurationLoaded(&tables, station.Header().cycleSize);
    }
    if (auto* const events = dynamic_cast<TMsEventServer*>(station.eventServer)) events->ConfigurationLoaded(&tables);
    station.container->ConfigurationChanged(changed);
    for (TMsTemplateForm* const window : TMsTemplateForm::All()) {
        if (window->Frame() != nullptr) window->Activated();
    }
    station.desktop->LoadDesktop();
    station.desktop->SyncWindowsToMonitors();
    station.desktop->UpdateOpenWindows();
    Journal(kJournalRuntime, "Конфигурация обновлена: мнемосхем %d, игнорировано %d\n"_cp, station.schemesLoaded,
            station.schemesIgnored);
}

void LoadSchemes(SchemeType kind) {
    OperatorTask& station = Station();
    const auto rows = station.Tables().schemes;
    for (int index = 1; index < static_cast<int>(rows.size()); ++index) {
        const SchemeRecord& row = rows[index];
        if (row.schemeType != kind || row.schemeNo == 0 || row.flags.Has(SchemeFlags::Disabled)) continue;
        const std::optional<std::string_view> source = CheckedSource(row, index);
        try {
            station.container->UpdateSchemeFrame(row, source.value_or(std::string_view{}), source.has_value());
            ++(source ? station.schemesLoaded : station.schemesIgnored);
        } catch (const std::exception& error) {
            ++station.schemesIgnored;
            Journal(kJournalError, "Ошибка загрузки мнемосхемы \"%s\" (номер %d): %s\n"_cp, row.schemeName.View(),
                    index, error.what());
        }
    }
}

void LogConfiguration() {
    TMsContainer& container = *Station().container;
    Journal(kJournalRuntime, "Шаблоны: %d\n"_cp, container.CountFrames(SchemeType::Template));
    container.ForEachFrame([](TMsFrame& frame) {
        if (frame.IsTemplate() && !frame.requestFrame) {
            Journal(kJournalRuntime, "  Шаблон %d: \"%s\"\n"_cp, frame.row.schemeNo, frame.row.schemeName.View());
        }
        return true;
    });
    Journal(kJournalRuntime, "Мнемосхемы: %d\n"_cp, container.CountFrames(SchemeType::Scheme));
    container.ForEachFrame([](TMsFrame& frame) {
        if (!frame.IsTemplate() && !frame.requestFrame) {
            Journal(kJournalRuntime, "  Мнемосхема %d: \"%s\", шаблон %d, тип окна %d\n"_cp, frame.row.schemeNo,
                    frame.row.schemeName.View(), frame.row.templateNo, static_cast<int>(frame.row.windowType));
        }
        return true;
    });
}

}  // namespace velmora
