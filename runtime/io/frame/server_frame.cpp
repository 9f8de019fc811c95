#include "runtime/io/frame/server_frame.h"

#include <utility>

namespace velmora {
namespace {

int InfoLevelOf(DeviceOptions options) {
    return options.Integer("InfoLevel", Underlying(InfoLevel::ExternalSystems));
}

}  // namespace

bool ServerFrame::Registered() {
    infoLevel_ = InfoLevelOf(TaskOptions());
    ReadOptions(TaskOptions());
    points_.Open(kLogError);
    commands_.Open();
    return true;
}

void ServerFrame::Configure(const Reload& reload) {
    const bool optionsChanged = reload.Touches(TableFlags::Tasks) && RereadOptions();
    if (!optionsChanged && !reload.Touches(TableFlags::Points | TableFlags::Devices)) return;
    {
        const std::scoped_lock lock{commandsMutex_, pointsMutex_};
        Rebuild();
    }
    Reconcile();
}

LinkRules ServerFrame::ServerLinks(std::string_view family) const {
    return {.family = family, .outputs = true, .diagnostics = false, .anyPointType = true, .infoLevel = infoLevel_};
}

bool ServerFrame::RereadOptions() {
    const int level = InfoLevelOf(TaskOptions());
    const bool levelChanged = std::exchange(infoLevel_, level) != level;
    if (levelChanged) LogPrintf(kLogInfo, "Info Level changed to %d\n", level);
    return ReadOptions(TaskOptions()) || levelChanged;
}

}  // namespace velmora
