// The dialog in which a user chooses the range of an archive view: the current hour or day, one day, or a period
// of whole minutes. The range changes only on OK.
#pragma once

#include <array>
#include "desktop/common/client/archive/date_range.h"

#include "desktop/common/forms/base_forms.h"

class QLabel;
class QRadioButton;

namespace velmora {

class TExDateTimePicker;

class TDateRangeDialog : public TExtendedForm {
public:
    explicit TDateRangeDialog(TDateRange& range, QWidget* parent = nullptr);

    QRadioButton& KindButton(TRangeType type) { return *kinds_[static_cast<std::size_t>(type)]; }
    TExDateTimePicker& DayPicker() { return *day_; }
    TExDateTimePicker& StartPicker() { return *start_; }
    TExDateTimePicker& EndPicker() { return *end_; }
    QLabel& ArchiveLabel() { return *archive_; }
    void Confirm();

private:
    void EnablePickers();
    TRangeType CheckedKind() const;
    bool PeriodAccepted();

    TDateRange& range_;
    QLabel* archive_;
    std::array<QRadioButton*, 4> kinds_{};
    TExDateTimePicker* day_;
    TExDateTimePicker* start_;
    TExDateTimePicker* end_;
};

// True when closed with OK.
bool ExecuteDateRange(TDateRange& range);

}  // namespace velmora
