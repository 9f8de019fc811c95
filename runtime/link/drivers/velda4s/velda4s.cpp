#include "runtime/link/drivers/velda4s/velda4s.h"

#include "runtime/link/engine/node_dialogues.h"

namespace velmora {
namespace {

NodeIdentity identity;
PacketSource source;

std::unique_ptr<ServerDialogue> MakeDialogue(const ServerConnection& connection) {
    return std::make_unique<StreamDialogue>(connection, identity, kDataStream, source);
}

LinkServer server{{
    .label = {"velda4s.tcp", "4.0.27.8"},
    .defaults = {kDataStream.defaultPort, kLongKeepAlive, LineDefaults::Unset::Negative},
    .channel = {.framing = kDataServerFraming},
    .makeDialogue = MakeDialogue,
}};

}  // namespace

VELMORA_DEFINE_LINK_SERVER_EXPORTS(Velda4s, server)

int Velda4sSendNewData(int line) {
    return server.SendNewData(line);
}

void Velda4sSetProjectGuid(std::string_view guid) {
    identity.SetProjectGuid(guid);
}

int Velda4sSetStartTime(int startTime) {
    return identity.SetStartTime(startTime);
}

GetPacketProc Velda4sSetGetPacketProc(GetPacketProc procedure, void* user) {
    return source.get.Set(procedure, user);
}

FreePacketProc Velda4sSetFreePacketProc(FreePacketProc procedure, void* user) {
    return source.free.Set(procedure, user);
}

}  // namespace velmora
