#include "drivers/common/shared_options.h"
#include "drivers/common/tcp_server.h"
#include "drivers/field/modbus/framing.h"
#include "drivers/field/modbusslave/slave_line.h"

namespace velmora::modbus {
namespace {

Received Receive(ServedClient& client, std::size_t count, int timeout) {
    const Received received = client.connection.Receive(count, timeout);
    if (received.status == IoStatus::Timeout) {
        client.log.Print(kLogWarning, "Session expired due to inactivity (%d ms)", timeout);
    }
    return received;
}

bool CheckHeader(const MbapHeader& header, const LineLog& log) {
    if (!header.IsModbus()) {
        LogPrintf(kLogError, "%sd: Invalid request Protocol ID (received %u, required 0)\n", log.Name(),
                  header.protocol);
        return false;
    }
    if (!header.HasValidLength()) log.Print(kLogError, "Invalid request length (%u bytes)", header.length);
    return header.HasValidLength();
}

class TcpSlave final : public SlaveLine {
public:
    explicit TcpSlave(const SlaveLineSetup& setup)
        : SlaveLine{setup},
          options_{setup.options},
          server_{setup.name, {"modbusslave.tcp", kSlaveVersion}, setup.options.port, [this](ServedClient& client) {
                      return Converse(client);
                  }} {}

    void Stop() override { server_.Stop(); }
    int State() const override { return server_.LineState(); }
    std::string ClientName(int client) const override { return server_.ClientName(client); }

    void SetOptions(const ModbusSlaveLineOptions& options) override {
        options_.Set(options);
        server_.SetPort(options.port);
    }

private:
    CloseCause Converse(ServedClient& client) {
        Bytes frame;
        IoStatus status = IoStatus::Ok;
        while (status == IoStatus::Ok) status = ServeRequest(client, frame);
        return CauseOf(status);
    }

    IoStatus ServeRequest(ServedClient& client, Bytes& frame) {
        const ModbusSlaveLineOptions options = options_.Get();
        const Received head = Receive(client, MbapHeader::kSize, options.keepAliveTimeout);
        if (!head.Ok()) return head.status;
        const MbapHeader header = DecodeMbapHeader(head.bytes);
        if (!CheckHeader(header, client.log)) return IoStatus::Error;
        const Received request = Receive(client, header.length, options.keepAliveTimeout);
        if (!request.Ok()) return request.status;
        const Answering answering = client.HeardRequest();

        ReplyBuffer buffer{};
        const std::optional<ByteView> reply = Units().Answer({client.slot, client.log}, request.bytes, buffer);
        if (!reply) return IoStatus::Error;
        if (!reply->empty()) {
            const IoStatus sent =
                client.connection.Send(EncodeTcpFrame(header.transaction, *reply, frame), options.writeTimeout);
            if (sent != IoStatus::Ok) return sent;
        }
        Units().CountExchange(*reply);
        return IoStatus::Ok;
    }

    SharedOptions<ModbusSlaveLineOptions> options_;
    TcpServer server_;
};

}  // namespace

std::shared_ptr<SlaveLine> StartTcpSlave(const SlaveLineSetup& setup) {
    return std::make_shared<TcpSlave>(setup);
}

}  // namespace velmora::modbus
