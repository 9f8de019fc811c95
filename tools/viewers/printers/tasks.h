// Prints a task's configuration and its run-time record, as blocks or as one line of a report.
// Record 0 is the administrator's own and never counts as empty.
#pragma once

#include "core/records/task.h"
#include "tools/viewers/frame/field_texts.h"

namespace velmora {

inline constexpr CodeName kTaskEventNames[] = {
    {TaskEvt::Status, "STATUS"},  {TaskEvt::Cfg, "CFG"},        {TaskEvt::Work, "WORK"}, {TaskEvt::Stop, "STOP"},
    {TaskEvt::Timer, "TIMER"},    {TaskEvt::Usr1, "USR1"},      {TaskEvt::Usr2, "USR2"}, {TaskEvt::Usr3, "USR3"},
    {TaskEvt::LogSet, "LOG_SET"}, {TaskEvt::LogCfg, "LOG_CFG"},
};

void PrintTask(int number, const TaskRecord& task, const Style& style);
void PrintTaskState(const TaskRuntime& state, const Style& style);

void PrintTaskReportHeading();
void PrintTaskReportLine(int number, const TaskRecord& task, const TaskRuntime& state, const Style& style);

}  // namespace velmora
