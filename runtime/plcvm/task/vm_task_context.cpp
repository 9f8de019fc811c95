#include "runtime/plcvm/task/vm_task_context.h"

#include "core/errors/errors.h"
#include "runtime/plcvm/lib/functions/calendar.h"

namespace velmora {

VmTaskContext::~VmTaskContext() {
    if (registered_) frame_.Tables().diagnostic->programMask = {};
}

bool VmTaskContext::Open() {
    if (DboperOpen(DboperType::Shm, VelGetObjectName(frame_.AdmId(), kDboperObject), dboper_) < 0) {
        LogPrintf(kLogError, "Unable to open Dboper %s. Error code %d. %s.\n", DboperTypeName(DboperType::Shm),
                  _wingeterrno(), LastErrorText());
        return false;
    }
    return AllocateAtStart("PLCVM buffers", [this] { programs_.Reserve(); });
}

bool VmTaskContext::Registered() {
    registered_ = true;
    return true;
}

void VmTaskContext::BeforeConfigure() {
    std::optional<TzRecord> zone = TzStrToTimeZone(frame_.Tables().header->timeZone);
    if (zone && TzValidateTimeZone(*zone) != kTzValid) zone.reset();
    TzSetTimeZone(zone);
    VmSetTimeZone(zone);
}

}  // namespace velmora
