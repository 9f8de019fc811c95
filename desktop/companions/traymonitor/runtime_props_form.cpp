#include "desktop/companions/traymonitor/runtime_props_form.h"

#include <cmath>

#include "core/format/formats.h"
#include "core/time/time_zone.h"
#include "platform/base/date_time.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/remote/net/hosts.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

std::string Status(const RootEntry& entry, const TaskRuntime& own) {
    if (!entry.flags.Has(RootEntryFlags::Ready)) return "Запуск"_cp;
    if (!own.flags.Has(TaskFlags::Cycle)) return "Стоп"_cp;
    if (own.status == TaskStatus::Config) return "Обновление конфигурации"_cp;
    return "Работает"_cp;
}

}  // namespace

RuntimeState ReadRuntimeState(const RootEntry& entry, const SegmentHeader& header, const TaskRuntime& own) {
    RuntimeState state;
    state.project = Format("%s на %s"_cp, entry.projectName.View(), DisplayHostName(entry.projectServers.View()));
    state.node = entry.nodeName.Str();
    state.started = DateTimeToStr(DtUtcTimeToLocalTime(header.startTime));
    state.status = Status(entry, own);
    state.upTime = FmtTimeToStr("d дней tt"_cp, header.upTime);
    return state;
}

TPropsForm::TPropsForm(std::function<RuntimeState()> read, QWidget* parent)
    : TCompanionPropsForm{ToQt("Среда исполнения Велмора-САУ"_cp),
                          {u"Проект:", u"Узел:", u"Дата запуска:", u"Статус:", u"Время работы:"},
                          parent},
      read_{std::move(read)} {
    for (int i = 0; i < kFieldCount; ++i) Field(i).setText(ToQt("Неизвестно"_cp));
}

void TPropsForm::Refresh() {
    const RuntimeState state = read_();
    const std::string* const texts[kFieldCount] = {&state.project, &state.node, &state.started, &state.status,
                                                   &state.upTime};
    for (int i = 0; i < kFieldCount; ++i) Field(i).setText(ToQt(*texts[i]));
}

}  // namespace velmora
