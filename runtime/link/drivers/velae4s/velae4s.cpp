#include "runtime/link/drivers/velae4s/velae4s.h"

#include "runtime/link/engine/node_dialogues.h"

namespace velmora {
namespace {

NodeIdentity identity;
PacketSource source;

std::unique_ptr<ServerDialogue> MakeDialogue(const ServerConnection& connection) {
    return std::make_unique<StreamDialogue>(connection, identity, kEventStream, source);
}

LinkServer server{{
    .label = {"velae4s.tcp", "4.0.27.2"},
    .defaults = {kEventStream.defaultPort, kLongKeepAlive, LineDefaults::Unset::Negative},
    .channel = {.framing = kEventServerFraming},
    .makeDialogue = MakeDialogue,
}};

}  // namespace

VELMORA_DEFINE_LINK_SERVER_EXPORTS(Velae4s, server)

int Velae4sSendNewEvents(int line) {
    return server.SendNewData(line);
}

void Velae4sSetProjectGuid(std::string_view guid) {
    identity.SetProjectGuid(guid);
}

int Velae4sSetStartTime(int startTime) {
    return identity.SetStartTime(startTime);
}

GetPacketProc Velae4sSetGetPacketProc(GetPacketProc procedure, void* user) {
    return source.get.Set(procedure, user);
}

FreePacketProc Velae4sSetFreePacketProc(FreePacketProc procedure, void* user) {
    return source.free.Set(procedure, user);
}

}  // namespace velmora
