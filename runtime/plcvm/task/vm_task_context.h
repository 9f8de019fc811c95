// The task plcvm as its frame sees it: it opens the operative database, follows the project's time zone,
// and gives the node's programs their reloads and their turn.
#pragma once

#include "core/retention/dboper.h"
#include "runtime/plcvm/task/program_set.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

class VmTaskContext : public Task {
public:
    explicit VmTaskContext(const TaskFrame& frame) : frame_{frame}, programs_{frame.Tables(), &dboper_} {}
    ~VmTaskContext() override;

    bool Open() override;
    bool Registered() override;
    void BeforeConfigure() override;
    void Configure(const Reload& reload) override { programs_.Configure(reload, frame_.Record().options); }
    void Work(int /*entry*/) override { programs_.RunCycle(); }

private:
    const TaskFrame& frame_;
    DboperHandle dboper_;
    ProgramSet programs_;
    bool registered_ = false;
};

}  // namespace velmora
