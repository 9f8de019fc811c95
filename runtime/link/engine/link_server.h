// The engine of the five server drivers: a library's lines, and the loop of each connection.
// A driver adds its profile and a ServerDialogue, of which every connection gets its own.
#pragma once

#include <functional>
#include <memory>

#include "drivers/common/callback.h"
#include "drivers/common/line_table.h"
#include "runtime/link/drivers/line_options.h"
#include "runtime/link/engine/option_defaults.h"
#include "runtime/link/engine/packet_channel.h"

namespace velmora {

// A client's connection, as its dialogue sees it.
struct ServerConnection {
    int line = 0;
    int slot = 0;
    PacketChannel& channel;
    const Worker& worker;  // waking it brings an OnNewData
};

class ServerDialogue {
public:
    virtual ~ServerDialogue() = default;

    // The steps of a pass in their order. A pass comes at least once a second, and always ends with the last.
    virtual void OnPacket(ByteView packet) = 0;
    virtual void OnNewData() {}
    virtual void EndPass() {}
};

struct ServerProfile {
    ThreadLabel label;
    LineDefaults defaults;
    ChannelProfile channel;
    std::unique_ptr<ServerDialogue> (*makeDialogue)(const ServerConnection& connection);
};

// Its functions are the exports that all server drivers share.
class LinkServer {
public:
    explicit LinkServer(const ServerProfile& profile);

    int CreateLine(std::string_view name, const NodeServerLineOptions& options);
    int DeleteLine(int line);
    int CheckLineOptions(NodeServerLineOptions& options) const;
    int SetLineOptions(int line, const NodeServerLineOptions& options);
    int GetLineState(int line) const;
    std::string GetLineName(int line, int client) const;
    int SendNewData(int line) const;

private:
    class Line;

    const ServerProfile profile_;
    LineTable<Line> lines_;
};

// Hands a command to the task, and ends the conversation if that refuses it.
int DeliverCommand(const ServerConnection& connection, const Callback<PacketProc>& receiver, int type, ByteView packet);

// The procedures through which a task feeds its clients.
struct PacketSource {
    // Writes the driver's own fields into a packet that is about to leave, and logs it.
    using Stamp = std::function<void(std::span<std::byte> packet)>;

    // Fetches and sends one packet. False when the task has no further one; its failure ends the conversation.
    bool Push(const ServerConnection& connection, double& packetNo, bool allData, const Stamp& stamp) const;

    Callback<GetPacketProc> get;
    Callback<FreePacketProc> free;
};

// Replaces the beginning of a packet, as far as the packet goes.
template <PlainRecord Head>
void Overwrite(std::span<std::byte> packet, const Head& head) {
    std::ranges::copy(BytesOf(head).first(std::min(sizeof(Head), packet.size())), packet.begin());
}

}  // namespace velmora

#define VELMORA_DEFINE_LINK_SERVER_EXPORTS(Prefix, server)                                     \
    int Prefix##CreateLine(int, std::string_view name, const NodeServerLineOptions& options) { \
        return (server).CreateLine(name, options);                                             \
    }                                                                                          \
    int Prefix##DeleteLine(int line) {                                                         \
        return (server).DeleteLine(line);                                                      \
    }                                                                                          \
    int Prefix##CheckLineOptions(int, NodeServerLineOptions& options) {                        \
        return (server).CheckLineOptions(options);                                             \
    }                                                                                          \
    int Prefix##SetLineOptions(int line, const NodeServerLineOptions& options) {               \
        return (server).SetLineOptions(line, options);                                         \
    }                                                                                          \
    int Prefix##GetLineState(int line) {                                                       \
        return (server).GetLineState(line);                                                    \
    }                                                                                          \
    std::string Prefix##GetLineName(int line, int client) {                                    \
        return (server).GetLineName(line, client);                                             \
    }                                                                                          \
    VELMORA_DEFINE_LOG_EXPORTS(Prefix)
