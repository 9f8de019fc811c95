#include "runtime/link/velda4io/peer_node_line.h"

#include "runtime/link/drivers/steer4c/steer4c.h"
#include "runtime/link/drivers/velda4c/velda4c.h"

namespace velmora {
namespace {

NodeClientLineOptions ReadLink(DeviceOptions given, std::string_view portKey) {
    return {.port = given.Integer(portKey),
            .connectTimeout = given.Integer("ConnectTimeout"),
            .writeTimeout = given.Integer("WriteTimeout"),
            .keepAliveTimeout = given.Integer("KeepAliveTimeout")};
}

}  // namespace

PeerNodeLine::PeerNodeLine()
    : LinePair{{Velda4cCreateLine, Velda4cSetLineOptions, Velda4cGetLineState, Velda4cDeleteLine},
               {Steer4cCreateLine, Steer4cSetLineOptions, Steer4cGetLineState, Steer4cDeleteLine}} {}

void PeerNodeLine::ReadOptions(DeviceOptions given, const Subscription& subscription) {
    dataOptions = {.link = ReadLink(given, "DataPort"), .subscription = subscription};
    controlOptions = {.link = ReadLink(given, "DirectPort")};
    Velda4cCheckLineOptions(0, dataOptions);
    Steer4cCheckLineOptions(0, controlOptions);
    offlineFilter = given.Integer("OfflineFilter", ValidityFilter::kDefaultTolerance);
    forceWrite = given.Flag("ForceWrite", true);
}

void PeerNodeLine::Poll() {
    if (data.IsUp() && control.IsUp()) {
        countdown = offlineFilter;
        if (std::exchange(online, true)) return;
        LogPrintf(kLogRuntime, "%s: Node is online\n", name);
        writeAll = forceWrite;
    } else if (countdown > 0) {
        LogPrintf(kLogDebug, "%s: Node will be offline at %d cycles\n", name, countdown--);
    } else if (std::exchange(online, false)) {
        LogPrintf(kLogRuntime, "%s: Node is offline\n", name);
    }
}

void PeerNodeLine::DumpOptions() const {
    const NodeClientLineOptions& link = dataOptions.link;
    LogPrintf(kLogRuntime, "  Options: DataPort=%d/tcp, DirectPort=%d/tcp\n", link.port, controlOptions.link.port);
    LogPrintf(kLogRuntime, "  Options: CTM=%d, WTM=%d, KATM=%d\n", link.connectTimeout, link.writeTimeout,
              link.keepAliveTimeout);
    LogPrintf(kLogRuntime, "  Options: ForceWrite=%d, OfflineFilter=%d\n", forceWrite ? 1 : 0, offlineFilter);
}

}  // namespace velmora
