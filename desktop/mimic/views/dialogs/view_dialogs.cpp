#include "desktop/mimic/views/dialogs/view_dialogs.h"

#include "desktop/events/dialogs/date_range_dialog.h"
#include "desktop/events/dialogs/event_filter_dialog.h"
#include "desktop/mimic/views/archive_place.h"

namespace velmora {

void InstallViewDialogs() {
    InstallEventFilterDialog();
    InstallDateRangeChooser([](TDateRange& range) { return ExecuteDateRange(range); });
}

}  // namespace velmora
