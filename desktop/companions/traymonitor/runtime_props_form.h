// The properties window of a running runtime: its project, node, start time, state and up time, refreshed every
// second while it is open.
#pragma once

#include <functional>
#include <string>

#include "core/records/root_segment.h"
#include "core/records/segment_header.h"
#include "desktop/companions/common/companion_dialogs.h"

namespace velmora {

// What the window shows, read from the runtime's records.
struct RuntimeState {
    std::string project;  // "<project> на <server>"
    std::string node;
    std::string started;
    std::string status;
    std::string upTime;
};

// `own` is the administrator's record in the work segment.
RuntimeState ReadRuntimeState(const RootEntry& entry, const SegmentHeader& header, const TaskRuntime& own);

class TPropsForm : public TCompanionPropsForm {
public:
    // `read` gives the state to show; it is asked when shown and every second.
    explicit TPropsForm(std::function<RuntimeState()> read, QWidget* parent = nullptr);

    void Refresh() override;
    QLabel& Field(int row) { return Value(row); }
    static constexpr int kFieldCount = 5;

private:
    std::function<RuntimeState()> read_;
};

}  // namespace velmora
