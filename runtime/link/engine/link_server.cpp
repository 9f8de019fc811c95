#include "runtime/link/engine/link_server.h"

#include "drivers/common/shared_options.h"
#include "drivers/common/tcp_server.h"

namespace velmora {
namespace {

constexpr int kMaxServerLines = 2;

}  // namespace

class LinkServer::Line {
public:
    Line(const ServerProfile& profile, int index, std::string_view name, const NodeServerLineOptions& options)
        : profile_{profile},
          index_{index},
          name_{name},
          options_{options},
          server_{name, profile.label, options.port, [this](ServedClient& client) { return Converse(client); }} {}

    const std::string& Name() const { return name_; }
    const TcpServer& Server() const { return server_; }
    void Stop() { server_.Stop(); }

    void SetOptions(const NodeServerLineOptions& options) {
        options_.Set(options);
        server_.SetPort(options.port);
    }

private:
    CloseCause Converse(ServedClient& client) const {
        PacketChannel channel{client.connection, client.log, client.worker, profile_.channel};
        const auto dialogue = profile_.makeDialogue({index_, client.slot, channel, client.worker});
        while (channel.IsAlive()) {
            const NodeServerLineOptions options = options_.Get();
            channel.SetTimeouts(options.writeTimeout, options.keepAliveTimeout);
            if (const ByteView packet = channel.Await(); !packet.empty()) {
                const Answering answering = client.HeardRequest();
                dialogue->OnPacket(packet);
            }
            if (channel.IsAlive() && client.worker.TakeWake()) dialogue->OnNewData();
            if (channel.IsAlive()) dialogue->EndPass();
        }
        return channel.End().cause;
    }

    const ServerProfile& profile_;
    const int index_;
    const std::string name_;
    SharedOptions<NodeServerLineOptions> options_;
    TcpServer server_;
};

LinkServer::LinkServer(const ServerProfile& profile) : profile_{profile}, lines_{kMaxServerLines} {}

int LinkServer::CreateLine(std::string_view name, const NodeServerLineOptions& options) {
    name = CutLineName(name);
    return lines_.Create([&](const Line& line) { return line.Name() == name; },
                         [&](int index) { return std::make_shared<Line>(profile_, index, name, options); });
}

int LinkServer::DeleteLine(int line) {
    return lines_.Delete(line);
}

int LinkServer::CheckLineOptions(NodeServerLineOptions& options) const {
    profile_.defaults.Fill(options);
    return 0;
}

int LinkServer::SetLineOptions(int line, const NodeServerLineOptions& options) {
    return lines_.With(line, [&](Line& found) { found.SetOptions(options); });
}

int LinkServer::GetLineState(int line) const {
    return lines_.With(line, [](const Line& found) { return found.Server().LineState(); });
}

std::string LinkServer::GetLineName(int line, int client) const {
    std::string name;
    lines_.With(line, [&](const Line& found) { name = found.Server().ClientName(client); });
    return name;
}

int LinkServer::SendNewData(int line) const {
    return lines_.With(line, [](const Line& found) { found.Server().WakeClients(); });
}

int DeliverCommand(const ServerConnection& connection, const Callback<PacketProc>& receiver, int type,
                   ByteView packet) {
    connection.channel.Log().Debug("Received packet %d - DIRECT command", type);
    const auto receive = receiver.Get();
    const int result = receive ? receive(connection.line, connection.slot, packet) : 0;
    if (result < 0) connection.channel.Discard(CloseCause::PacketError);
    return result;
}

bool PacketSource::Push(const ServerConnection& connection, double& packetNo, bool allData, const Stamp& stamp) const {
    const auto fetch = get.Get();
    std::byte* packet = nullptr;
    const int size = fetch ? fetch(connection.line, connection.slot, &packetNo, &packet, allData) : 0;
    if (size < 0) connection.channel.Drop();
    if (size <= 0) return false;
    if (packet == nullptr) return true;

    const std::span<std::byte> bytes{packet, static_cast<std::size_t>(size)};
    stamp(bytes);
    connection.channel.Send(bytes);
    if (const auto release = free.Get()) release(connection.line, connection.slot, packet);
    return true;
}

}  // namespace velmora
