#include "runtime/link/drivers/velda3s/velda3s.h"

#include "runtime/link/drivers/velda3s/legacy_data_dialogue.h"

namespace velmora {
namespace {

constexpr int kDefaultPort = 5436;

PacketSource source;
Callback<FindPacketProc> finder;

std::unique_ptr<ServerDialogue> MakeDialogue(const ServerConnection& connection) {
    return std::make_unique<LegacyDataDialogue>(connection, source, finder);
}

LinkServer server{{
    .label = {"velda3s.tcp", "4.0.27.3"},
    .defaults = {kDefaultPort, kLongKeepAlive},
    .channel = {.framing = kLegacyDataFraming},
    .makeDialogue = MakeDialogue,
}};

}  // namespace

VELMORA_DEFINE_LINK_SERVER_EXPORTS(Velda3s, server)

int Velda3sSendNewData(int line) {
    return server.SendNewData(line);
}

GetPacketProc Velda3sSetGetPacketProc(GetPacketProc procedure, void* user) {
    return source.get.Set(procedure, user);
}

FreePacketProc Velda3sSetFreePacketProc(FreePacketProc procedure, void* user) {
    return source.free.Set(procedure, user);
}

FindPacketProc Velda3sSetFindPacketProc(FindPacketProc procedure, void* user) {
    return finder.Set(procedure, user);
}

}  // namespace velmora
