#include "drivers/common/tcp_client.h"
#include "drivers/field/modbus/framing.h"
#include "drivers/field/modbusmaster/transport.h"

namespace velmora::modbus {
namespace {

class TcpTransport final : public Transport {
public:
    TcpTransport(LineLog& log, int stop, const ModbusLineOptions& options)
        : log_{log}, client_{log, stop}, options_{options} {}

    bool IsOpen() const override { return client_.IsConnected(); }
    void Open() override { client_.Connect(options_.port, options_.connectTimeout); }
    void Close() override { client_.Close(); }

    void SetOptions(const ModbusLineOptions& options) override {
        if (options.port != options_.port) Close();
        options_ = options;
    }

    Transaction Exchange(ByteView message) override {
        Transaction transaction;
        // Servers drop connections that stay idle, as between the writes of a line that polls nothing. The request
        // then goes out on a new connection, not into the one that is gone.
        if (IsOpen() && !DropLeftOver()) Reconnect();
        if (!IsOpen()) log_.Debug("Unable to send data. No connection");
        for (int attempt = 0; IsOpen() && attempt < options_.serial.retryCount; ++attempt) {
            Attempt(message, transaction);
            if (transaction.outcome != Transaction::Outcome::Silent) break;
        }
        return transaction;
    }

private:
    struct Response {
        IoStatus status = IoStatus::Ok;  // Timeout only between frames; within one it is an Error
        std::uint16_t transaction = 0;
        ByteView message{};
    };

    void Attempt(ByteView message, Transaction& transaction) {
        DropLeftOver();
        const ByteView frame = EncodeTcpFrame(++transactionId_, message, sent_);
        const IoStatus sent = client_.Connection().Send(frame, options_.writeTimeout);
        if (sent != IoStatus::Ok) return Abandon(sent, transaction);

        const auto start = Deadline::Clock::now();
        const Deadline deadline = Deadline::FromTimeout(options_.readTimeout);
        do {
            const Response response = ReceiveResponse();
            if (response.status == IoStatus::Timeout) {
                ++transaction.timeouts;
                return;
            }
            if (response.status != IoStatus::Ok) return Abandon(response.status, transaction);
            if (response.transaction == transactionId_) {
                transaction.outcome = Transaction::Outcome::Answered;
                transaction.answer = response.message;
                transaction.responseTime = TimeSince(start);
                return;
            }
            log_.Debug("Old response Transaction ID (received %u, required %u), response dropped", response.transaction,
                       transactionId_);
        } while (!deadline.Passed());
    }

    // What came after an answer, beyond the length that its header gave, would be read as the head of the next.
    // False when the server has closed the connection meanwhile.
    bool DropLeftOver() {
        TcpConnection& connection = client_.Connection();
        Received left = connection.ReceiveSome(0);
        for (; left.Ok() && !left.bytes.empty(); left = connection.ReceiveSome(0)) {
            log_.Rejected("Invalid response data dropped (%d bytes)", left.bytes.size());
        }
        return left.status != IoStatus::Closed && left.status != IoStatus::Error;
    }

    void Reconnect() {
        client_.Close(CloseCause::Peer);
        Open();
    }

    Response ReceiveResponse() {
        const Received head = Receive(MbapHeader::kSize);
        if (head.status == IoStatus::Timeout && head.bytes.empty()) return {.status = head.status};
        if (!head.Ok()) return CutShort("MBAP", head, MbapHeader::kSize);

        const MbapHeader header = DecodeMbapHeader(head.bytes);
        if (!header.IsModbus()) {
            log_.Print(kLogError, "Invalid response Protocol ID (received %u, required 0)", header.protocol);
            return {.status = IoStatus::Error};
        }
        if (!header.HasValidLength()) {
            log_.Print(kLogError, "Invalid response length (%u bytes)", header.length);
            return {.status = IoStatus::Error};
        }
        const Received body = Receive(header.length);
        if (!body.Ok()) return CutShort("PDU", body, header.length);
        return {.transaction = header.transaction, .message = body.bytes};
    }

    Received Receive(std::size_t count) {
        const Received received = client_.Connection().Receive(count, options_.readTimeout);
        if (received.status == IoStatus::Timeout) log_.Debug("Receive timeout");
        return received;
    }

    // After half a frame there is no telling where the next one starts.
    Response CutShort(std::string_view part, const Received& received, std::size_t expected) const {
        if (received.status != IoStatus::Timeout) return {.status = received.status};
        log_.Print(kLogError, "%s read timeout (received %d, expected %d)", part, received.bytes.size(), expected);
        return {.status = IoStatus::Error};
    }

    void Abandon(IoStatus failure, Transaction& transaction) {
        client_.Close(CauseOf(failure));
        transaction.outcome = OutcomeOfFailure(failure);
    }

    LineLog& log_;
    TcpClient client_;
    ModbusLineOptions options_;
    std::uint16_t transactionId_ = 0;
    Bytes sent_;
};

}  // namespace

std::unique_ptr<Transport> MakeTcpTransport(LineLog& log, int stop, const ModbusLineOptions& options) {
    return std::make_unique<TcpTransport>(log, stop, options);
}

}  // namespace velmora::modbus
