#include "runtime/admin/protocol/client.h"

#include "core/log/log.h"
#include "runtime/admin/protocol/frames.h"

namespace velmora {
namespace {

void CheckInfo(const ConfTableInfo& info, ConfCommand command, std::string_view source) {
    if (info.fieldCount < 1) {
        ThrowConfError("Database error. Table %s header has no fields (%d)", source, info.fieldCount);
    }
    if (info.recordCount < 0) {
        ThrowConfError("Database error. Table %s record count is less then 0 (%d)", source, info.recordCount);
    }
    if (info.recordSize < 0) {
        ThrowConfError("Database error. Table %s record size is less then 0 (%d)", source, info.recordSize);
    }
    if (command != ConfCommand::Record && info.recordSize > kConfMaxRecordSize) {
        ThrowConfError("Database error. Table %s record size is too large (found %d, allowed %d)", source,
                       info.recordSize, kConfMaxRecordSize);
    }
    const std::int64_t headsSize = info.fieldCount * std::int64_t{sizeof(ConfFieldHead)};
    if (headsSize > kConfMaxHeadsSize) {
        ThrowConfError("Database error. Table %s header size is too large (found %d, allowed %d)", source, headsSize,
                       kConfMaxHeadsSize);
    }
}

void CheckFields(const ConfReplyHead& head, std::string_view source) {
    std::int64_t total = 0;
    bool negative = false;
    for (const ConfFieldHead& field : head.fields) {
        LogPrintf(kLogDebug, "Table %s field %s: type %d, size %d\n", source, field.name, field.type, field.size);
        total += field.size;
        negative |= field.size < 0;
    }
    if (negative || total != head.info.recordSize) {
        ThrowConfError("Database error. Table %s record size does not match header fields size", source);
    }
}

}  // namespace

void ConfClient::OpenProject(std::string_view projectGuid) {
    Exchange(ConfCommand::Open, ConfGuidRequest(ConfCommand::Open, projectGuid));
}

void ConfClient::CloseProject() {
    Exchange(ConfCommand::Close, ConfBareFrame(ConfCommand::Close));
}

ConfReplyHead ConfClient::Query(ConfCommand command, int tableNumber, std::string_view sql, std::string_view source) {
    LogPrintf(kLogDebug, "Executing SQL query \"%s\"\n", sql);
    Exchange(command, ConfQueryRequest(command, tableNumber, sql));

    ConfReplyHead head;
    Receive("TABLEINFO", WritableBytesOf(head.info));
    LogPrintf(kLogDebug, "%s: field count %d, record count %d, record size %d\n", source, head.info.fieldCount,
              head.info.recordCount, head.info.recordSize);
    CheckInfo(head.info, command, source);

    head.fields.resize(static_cast<std::size_t>(head.info.fieldCount));
    Receive("TABLEHEAD", std::as_writable_bytes(std::span{head.fields}));
    CheckFields(head, source);
    return head;
}

void ConfClient::ReceiveRecord(std::span<std::byte> record) {
    Receive("RECORD", record);
}

void ConfClient::ReceiveBlobPiece(std::span<std::byte> piece) {
    Receive("BLOB", piece);
}

void ConfClient::Exchange(ConfCommand command, ByteView request) {
    channel_.Send(request);
    ConfFrame reply;
    Receive("RESULT", WritableBytesOf(reply));
    if (reply.IsError()) ThrowServerError(reply.length);
    if (reply.command != command) ThrowConfError("Unexpected reply %d from the project server", reply.command);
}

void ConfClient::ThrowServerError(int length) {
    if (length < 0 || length > kConfMaxTextSize) {
        ThrowConfError("Project server error string is too large (%d bytes)", length);
    }
    FixedText<kConfMaxTextSize> text;
    Receive("ERRORSTRING", WritableBytesOf(text).first(static_cast<std::size_t>(length)));
    throw ConfError{text.Str()};
}

void ConfClient::Receive(std::string_view state, std::span<std::byte> piece) {
    channel_.Receive(piece);
    TraceConfStep("REPLY", "REPLY", state);
}

}  // namespace velmora
