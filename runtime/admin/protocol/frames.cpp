#include "runtime/admin/protocol/frames.h"

#include "core/text/strings.h"

namespace velmora {
namespace {

Bytes FrameHead(ConfCommand command, std::size_t length) {
    Bytes frame;
    ByteWriter{frame}.Write(ConfFrame{command, static_cast<std::int32_t>(length)});
    return frame;
}

}  // namespace

Bytes ConfBareFrame(ConfCommand command) {
    return FrameHead(command, 0);
}

Bytes ConfGuidRequest(ConfCommand command, std::string_view projectGuid) {
    Bytes frame = FrameHead(command, sizeof(ConfProjectGuid));
    ByteWriter{frame}.Write(ConfProjectGuid{projectGuid});
    return frame;
}

Bytes ConfQueryRequest(ConfCommand command, int tableNumber, std::string_view sql) {
    Bytes frame = FrameHead(command, sql.size());
    ByteWriter{frame}.I32Le(tableNumber).Text(sql);
    return frame;
}

Bytes ConfTextReply(ConfCommand command, std::string_view text) {
    Bytes frame = FrameHead(command, text.size() + 1);
    ByteWriter{frame}.Text(text).U8(0);
    return frame;
}

Bytes ConfErrorReply(ConfCommand command, std::string_view text) {
    const std::string line = StrRemoveLineBreaks(text, ' ').substr(0, kConfMaxTextSize - 1);
    return ConfTextReply(ConfCommand{Underlying(command) | kConfErrorBit}, line);
}

Bytes ConfTableReplyHead(ConfCommand command, std::span<const ConfFieldHead> fields, int recordCount) {
    ConfTableInfo info{.fieldCount = static_cast<std::int32_t>(fields.size()), .recordCount = recordCount};
    for (const ConfFieldHead& field : fields) info.recordSize += field.size;
    Bytes frame = FrameHead(command, sizeof(info) + fields.size_bytes());
    ByteWriter{frame}.Write(info).Append(std::as_bytes(fields));
    return frame;
}

}  // namespace velmora
