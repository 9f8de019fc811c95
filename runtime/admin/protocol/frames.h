// The requests and replies of the configuration service as bytes, for its clients and for the server.
// The records themselves are in core/records/conf_frame.h.
#pragma once

#include <span>
#include <string_view>

#include "core/records/conf_frame.h"
#include "platform/os/bytes.h"

namespace velmora {

// A request without a body, or an acknowledgement.
Bytes ConfBareFrame(ConfCommand command);

Bytes ConfGuidRequest(ConfCommand command, std::string_view projectGuid);
Bytes ConfQueryRequest(ConfCommand command, int tableNumber, std::string_view sql);

// A list or a change notice.
Bytes ConfTextReply(ConfCommand command, std::string_view text);

// The text is put on one line and cut to fit kConfMaxTextSize.
Bytes ConfErrorReply(ConfCommand command, std::string_view text);

// A table or blob reply up to its records, which the caller appends.
Bytes ConfTableReplyHead(ConfCommand command, std::span<const ConfFieldHead> fields, int recordCount);

}  // namespace velmora
