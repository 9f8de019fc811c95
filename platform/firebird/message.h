// Private to this folder: the parameters or the current row of a statement, in the layout of the client library.
#pragma once

#include <ibase.h>

#include <string>
#include <vector>

#include "platform/firebird/value.h"

namespace velmora {

// The handles through which blobs are read and written.
struct BlobAccess {
    isc_db_handle* database;
    isc_tr_handle* transaction;
};

class SqlMessage {
public:
    enum class Direction { Parameters, Results };

    SqlMessage(isc_stmt_handle& statement, Direction direction);

    XSQLDA* Descriptor() { return reinterpret_cast<XSQLDA*>(descriptor_.data()); }
    std::size_t Size() const { return slots_.size(); }

    SqlColumn Describe(std::size_t index) const;
    SqlValue Read(std::size_t index, BlobAccess blobs) const;

    // Sends the value in its own type and leaves the conversion to the engine.
    void Write(std::size_t index, const SqlValue& value, BlobAccess blobs);

private:
    struct Slot {
        XSQLVAR declared;
        std::vector<char> data;
        short nullFlag = 0;
    };

    void Reserve(short count);
    XSQLVAR& Variable(std::size_t index);
    void Store(std::size_t index, short type, const void* data, std::size_t size);

    std::vector<char> descriptor_;
    std::vector<Slot> slots_;
};

}  // namespace velmora
