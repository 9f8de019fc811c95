// A node as the configuration service sees it: a bare socket. A reply that does not come in time throws.
#pragma once

#include "platform/base/exception.h"
#include "platform/os/io/socket.h"
#include "runtime/admin/protocol/frames.h"
#include "tests/support/wait_until.h"

namespace velmora {

class BareNode {
public:
    struct Table {
        ConfTableInfo info;
        std::vector<ConfFieldHead> fields{};
        Bytes records{};
    };

    // `from` is the address that the server sees the node at.
    explicit BareNode(IpAddress from = kAnyAddress) {
        Check(socket_.Connect({kLoopbackAddress, kConfServerPort}, {kPatience}, from));
    }

    void Send(ByteView request) const { Check(socket_.WriteAll(request, {kPatience}).status); }

    Bytes Receive(std::size_t size) const {
        Bytes bytes(size);
        if (size > 0) Check(socket_.ReadExactly(bytes, {2 * kPatience}).status);
        return bytes;
    }

    template <class Record>
    Record Receive() const {
        return ByteReader{Receive(sizeof(Record))}.Read<Record>();
    }

    // The body of a frame that must have this command.
    std::string ReceiveText(ConfCommand command) const {
        const auto frame = Receive<ConfFrame>();
        std::string text{AsText(Receive(frame.length))};
        if (frame.command != command) throw Exception{"an unexpected reply: " + text};
        return text;
    }

    // For Open and Watch.
    void Ask(ConfCommand command, std::string_view projectGuid) const {
        Send(ConfGuidRequest(command, projectGuid));
        ReceiveText(command);
    }

    Table Query(std::string_view sql, ConfCommand command = ConfCommand::Table) const {
        Send(ConfQueryRequest(command, 0, sql));
        if (Receive<ConfFrame>().IsError()) throw Exception{"the query was refused"};
        Table table{Receive<ConfTableInfo>()};
        for (int i = 0; i < table.info.fieldCount; ++i) table.fields.push_back(Receive<ConfFieldHead>());
        table.records = Receive(static_cast<std::size_t>(table.info.recordCount) * table.info.recordSize);
        return table;
    }

    bool IsDroppedWithoutReply() const {
        std::byte reply[1];
        const IoStatus status = socket_.ReadSome(reply, {kPatience}).status;
        return status == IoStatus::Closed || status == IoStatus::Error;
    }

private:
    static void Check(IoStatus status) {
        if (status != IoStatus::Ok) throw Exception{"the configuration service does not answer"};
    }

    StreamSocket socket_;
};

}  // namespace velmora
