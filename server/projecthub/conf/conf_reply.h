// The result of a node's query in the binary layout of the configuration service, and the service's two reply forms.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "core/records/conf_frame.h"
#include "platform/firebird/statement.h"
#include "platform/os/bytes.h"

namespace velmora {

// The text is the whole of what the node is told.
class EConfRefusal : public Exception {
public:
    using Exception::Exception;
};

struct ConfTable {
    int RecordSize() const;

    std::vector<ConfFieldHead> fields{};
    int recordCount = 0;
    Bytes records{};
};

// The columns that the node is not to see; they go as NULL.
using WithheldColumns = std::function<bool(const SqlColumn& column)>;

// Both take a query that has been executed, and throw EConfRefusal for one that does not fit a reply.
// Every row, without its blobs. Throws EAbort once `stop` is readable.
ConfTable EncodeRows(SqlStatement& query, int stop, const WithheldColumns& withheld);
// One record: the blobs of the first row.
ConfTable EncodeBlobs(SqlStatement& query, const WithheldColumns& withheld);

// The older commands have a status word where the newer ones have a length.
Bytes ConfTableHeadFor(ConfCommand command, const ConfTable& table);
Bytes ConfErrorFor(ConfCommand command, std::string_view text);

}  // namespace velmora
