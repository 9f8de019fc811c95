#include "runtime/link/drivers/steer4s/steer4s.h"

#include "runtime/link/engine/node_dialogues.h"

namespace velmora {
namespace {

NodeIdentity identity;
Callback<PacketProc> receiver;
OutcomeBook book;

std::unique_ptr<ServerDialogue> MakeDialogue(const ServerConnection& connection) {
    return std::make_unique<ControlDialogue>(connection, identity, receiver, book);
}

LinkServer server{{
    .label = {"steer4s.tcp", "4.0.27.10"},
    .defaults = {kControlPort, kShortKeepAlive},
    .channel = {.framing = kControlServerFraming, .stallLevel = kLogWarning},
    .makeDialogue = MakeDialogue,
}};

}  // namespace

VELMORA_DEFINE_LINK_SERVER_EXPORTS(Steer4s, server)

void Steer4sSetProjectGuid(std::string_view guid) {
    identity.SetProjectGuid(guid);
}

int Steer4sSetStartTime(int startTime) {
    return identity.SetStartTime(startTime);
}

PacketProc Steer4sSetPacketProc(PacketProc procedure, void* user) {
    return receiver.Set(procedure, user);
}

}  // namespace velmora
