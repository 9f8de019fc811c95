// The client's side of opening a project and querying it: one request, then its whole reply.
// Every size that the server names is checked before it is used. A refusal or a broken reply throws ConfError.
#pragma once

#include <string_view>
#include <vector>

#include "core/records/conf_frame.h"
#include "runtime/admin/protocol/channel.h"

namespace velmora {

// The sizes of the fields are not negative and add up to the record size.
struct ConfReplyHead {
    ConfTableInfo info;
    std::vector<ConfFieldHead> fields;
};

class ConfClient {
public:
    explicit ConfClient(ConfChannel& channel) : channel_{channel} {}

    void OpenProject(std::string_view projectGuid);
    void CloseProject();

    // `command` is Table or Record, and `source` names what is read in messages. The caller then takes every record,
    // or all bytes of the one record of blobs, before it asks for anything else.
    ConfReplyHead Query(ConfCommand command, int tableNumber, std::string_view sql, std::string_view source);
    void ReceiveRecord(std::span<std::byte> record);
    void ReceiveBlobPiece(std::span<std::byte> piece);

private:
    void Exchange(ConfCommand command, ByteView request);
    [[noreturn]] void ThrowServerError(int length);
    void Receive(std::string_view state, std::span<std::byte> piece);

    ConfChannel& channel_;
};

}  // namespace velmora
