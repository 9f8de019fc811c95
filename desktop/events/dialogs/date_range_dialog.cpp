#include "desktop/events/dialogs/date_range_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "desktop/common/forms/control_message_box.h"
#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/common/forms/dialog_layout.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr double kMinutesPerDay = 24 * 60;
constexpr double kLongestQuietMinutes = 44640;  // 31 days
const QDate kDayZero{1899, 12, 30};

// The range's times are local times of the project's zone; the pickers show them as they are.
QDateTime ToPicker(double time) {
    const double day = std::floor(time);
    const auto ms = static_cast<qint64>(std::llround((time - day) * kMsPerDay));
    return QDateTime{kDayZero.addDays(static_cast<qint64>(day)), QTime{0, 0}, Qt::UTC}.addMSecs(ms);
}

double FromPicker(const QDateTime& time) {
    const QDateTime utc{time.date(), time.time(), Qt::UTC};
    return static_cast<double>(QDateTime{kDayZero, QTime{0, 0}, Qt::UTC}.msecsTo(utc)) / kMsPerDay;
}

TExDateTimePicker* Picker(const char* format) {
    auto* const picker = new TExDateTimePicker;
    picker->setTimeSpec(Qt::UTC);
    picker->setDisplayFormat(format);
    picker->setCalendarPopup(true);
    return picker;
}

}  // namespace

TDateRangeDialog::TDateRangeDialog(TDateRange& range, QWidget* parent)
    : TExtendedForm{parent},
      range_{range},
      archive_{new QLabel{ToQt("Архив содержит данные с (нет данных) по (нет данных)."_cp)}},
      day_{Picker("dd.MM.yyyy")},
      start_{Picker("dd.MM.yyyy HH:mm")},
      end_{Picker("dd.MM.yyyy HH:mm")} {
    setWindowTitle(ToQt("Выбор даты"_cp));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    resize(446, 264);
    kinds_[static_cast<std::size_t>(TRangeType::rtCurrentHour)] = new QRadioButton{ToQt("Текущий &час"_cp)};
    kinds_[static_cast<std::size_t>(TRangeType::rtCurrentDay)] = new QRadioButton{ToQt("&Текущие сутки"_cp)};
    kinds_[static_cast<std::size_t>(TRangeType::rtOneDay)] = new QRadioButton{ToQt("&Сутки"_cp)};
    kinds_[static_cast<std::size_t>(TRangeType::rtRange)] = new QRadioButton{ToQt("&Дата c"_cp)};

    auto* const layout = new QGridLayout{this};
    auto* const intro =
        new QLabel{ToQt("Укажите дату начала и дату конца просмотра архива или выберите готовый "
                        "интервал просмотра ниже."_cp)};
    intro->setWordWrap(true);
    archive_->setWordWrap(true);
    layout->addWidget(intro, 0, 0, 1, 4);
    layout->addWidget(archive_, 1, 0, 1, 4);
    layout->addWidget(&KindButton(TRangeType::rtCurrentHour), 2, 0, 1, 4);
    layout->addWidget(&KindButton(TRangeType::rtCurrentDay), 3, 0, 1, 4);
    layout->addWidget(&KindButton(TRangeType::rtOneDay), 4, 0);
    layout->addWidget(day_, 4, 1);
    layout->addWidget(&KindButton(TRangeType::rtRange), 5, 0);
    layout->addWidget(start_, 5, 1);
    layout->addWidget(new QLabel{ToQt("до"_cp)}, 5, 2);
    layout->addWidget(end_, 5, 3);
    auto* const ok = new QPushButton{"OK"};
    auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
    ConnectOkCancel(*this, *ok, *cancel, [this] { Confirm(); });
    layout->setRowStretch(6, 1);
    layout->addLayout(RightButtonRow({ok, cancel}), 7, 0, 1, 4);

    for (QRadioButton* kind : kinds_) connect(kind, &QRadioButton::toggled, this, [this] { EnablePickers(); });

    const auto type = static_cast<std::size_t>(range.RangeType());
    if (type < kinds_.size()) kinds_[type]->setChecked(true);
    day_->setDateTime(ToPicker(range.StartTime()));
    start_->setDateTime(ToPicker(range.StartTime()));
    end_->setDateTime(ToPicker(range.EndTime()));
    if (range.ArchiveStart() > 1.0 && range.ArchiveEnd() > 1.0) {
        archive_->setText(
            ToQt(Format("Архив содержит данные с %s по %s."_cp, FmtDateTimeToStr("ddddd t", range.ArchiveStart()),
                        FmtDateTimeToStr("ddddd t", range.ArchiveEnd()))));
    }
    EnablePickers();
}

TRangeType TDateRangeDialog::CheckedKind() const {
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i]->isChecked()) return static_cast<TRangeType>(i);
    }
    return TRangeType::rtCurrentDay;
}

void TDateRangeDialog::EnablePickers() {
    const TRangeType kind = CheckedKind();
    day_->setEnabled(kind == TRangeType::rtOneDay);
    start_->setEnabled(kind == TRangeType::rtRange);
    end_->setEnabled(kind == TRangeType::rtRange);
}

bool TDateRangeDialog::PeriodAccepted() {
    const std::string caption = FromQt(windowTitle());
    const double start = FromPicker(start_->dateTime());
    const double end = FromPicker(end_->dateTime());
    if (end <= start) {
        ControlMessageBox(*end_, "Дата конца интервала должна быть больше даты начала."_cp, caption,
                          TMessageIcon::Error, {TModalResult::mrOk});
        return false;
    }
    const double minutes = std::floor((end - start) * kMinutesPerDay + 1e-9);
    if (minutes < 1) {
        ControlMessageBox(*end_, "Интервал просмотра слишком маленький. Укажите интервал не менее 1 минуты."_cp,
                          caption, TMessageIcon::Error, {TModalResult::mrOk});
        return false;
    }
    if (minutes > kLongestQuietMinutes) {
        return ControlMessageBox(*end_,
                                 "Интервал просмотра слишком большой. Загрузка данных может занять некоторое "
                                 "время.\r\rПродолжить?"_cp,
                                 caption, TMessageIcon::Warning,
                                 {TModalResult::mrOk, TModalResult::mrCancel}) == TModalResult::mrOk;
    }
    return true;
}

void TDateRangeDialog::Confirm() {
    const TRangeType kind = CheckedKind();
    if (kind == TRangeType::rtRange && !PeriodAccepted()) return;
    range_.SetRangeType(kind);
    range_.SetDate0(std::floor(FromPicker(day_->dateTime())));
    range_.SetDate1(FromPicker(start_->dateTime()));
    range_.SetDate2(FromPicker(end_->dateTime()));
    range_.SetDate3(range_.Now());
    SetModalResult(TModalResult::mrOk);
}

bool ExecuteDateRange(TDateRange& range) {
    TDateRangeDialog dialog{range};
    return ShowModalForm(dialog) == TModalResult::mrOk;
}

}  // namespace velmora
