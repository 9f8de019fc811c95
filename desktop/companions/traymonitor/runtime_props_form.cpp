#include "desktop/companions/traymonitor/runtime_props_form.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/base/date_time.h"
#include "platform/base/format.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "runtime/core/format/formats.h"
#include "runtime/core/time/time_zone.h"

namespace velmora {
namespace {

constexpr int kRefreshMilliseconds = 1000;

std::string Status(const RootEntry& entry, const TaskRuntime& own) {
    if (!entry.flags.Has(RootEntryFlags::Ready)) return "Запуск"_cp;
    if (!own.flags.Has(TaskFlags::Cycle)) return "Стоп"_cp;
    if (own.status == TaskStatus::Config) return "Обновление конфигурации"_cp;
    return "Работает"_cp;
}

}  // namespace

std::string ServerText(std::string_view server) {
    if (server == "127.0.0.1" || server == "localhost" || EqualsNoCase(server, "Мой компьютер"_cp)) {
        return "Мой компьютер"_cp;
    }
    return std::string{server};
}

RuntimeState ReadRuntimeState(const RootEntry& entry, const SegmentHeader& header, const TaskRuntime& own) {
    RuntimeState state;
    state.project = Format("%s на %s"_cp, entry.projectName.View(), ServerText(entry.projectServers.View()));
    state.node = entry.nodeName.Str();
    state.started = DateTimeToStr(DtUtcTimeToLocalTime(header.startTime));
    state.status = Status(entry, own);
    state.upTime = FmtTimeToStr("d дней tt"_cp, header.upTime);
    return state;
}

TPropsForm::TPropsForm(std::function<RuntimeState()> read, QWidget* parent)
    : TExtendedDlgForm{parent}, read_{std::move(read)} {
    setWindowTitle(ToQt("Свойства: "_cp) + QApplication::applicationDisplayName());
    auto* const pages = new QTabWidget;
    auto* const general = new QWidget;
    pages->addTab(general, ToQt("Общие"_cp));
    auto* const icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* const title = new QLabel{ToQt("Среда исполнения Велмора-САУ"_cp)};
    auto* const head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(title, 1);
    auto* const form = new QFormLayout;
    constexpr const char16_t* kCaptions[kFieldCount] = {u"Проект:", u"Узел:", u"Дата запуска:", u"Статус:",
                                                        u"Время работы:"};
    for (int i = 0; i < kFieldCount; ++i) {
        fields_[i] = new QLabel{ToQt("Неизвестно"_cp)};
        fields_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf16(kCaptions[i]), fields_[i]);
    }
    auto* const generalLayout = new QVBoxLayout{general};
    generalLayout->addLayout(head);
    generalLayout->addSpacing(8);
    generalLayout->addLayout(form);
    generalLayout->addStretch();
    auto* const close = new QPushButton{ToQt("Закрыть"_cp)};
    close->setDefault(true);
    SetCancelButton(close);
    connect(close, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    // Wide enough for the caption, which names the project and the node.
    const int captionWidth = fontMetrics().horizontalAdvance(windowTitle()) + 140;
    resize(std::max(420, captionWidth), 260);
    timer_.setInterval(kRefreshMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { Guarded([this] { Refresh(); }); });
}

void TPropsForm::showEvent(QShowEvent* event) {
    TExtendedDlgForm::showEvent(event);
    Refresh();
    timer_.start();
}

void TPropsForm::Refresh() {
    const RuntimeState state = read_();
    const std::string* const texts[kFieldCount] = {&state.project, &state.node, &state.started, &state.status,
                                                   &state.upTime};
    for (int i = 0; i < kFieldCount; ++i) fields_[i]->setText(ToQt(*texts[i]));
}

}  // namespace velmora
