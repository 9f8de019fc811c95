// Builds the replies of a scripted configuration server, from values or from whole configuration records.
//     TableReply{{IntColumn("RECORD_NO"), IntColumn("IDNO")}}.Row({3, 17}).Frame()
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "platform/os/bytes.h"
#include "runtime/admin/loader/columns.h"

namespace velmora {

ConfFieldHead IntColumn(std::string_view name);
ConfFieldHead TextColumn(std::string_view name, int size = 128);

class TableReply {
public:
    using Value = std::variant<int, std::string_view>;

    explicit TableReply(std::vector<ConfFieldHead> columns) : columns_{std::move(columns)} {}
    explicit TableReply(const ConfTableDesc& table);  // with the columns of its records

    TableReply& Row(const std::vector<Value>& values);
    TableReply& Record(ByteView record);

    Bytes Frame() const;

private:
    std::vector<ConfFieldHead> columns_;
    ConfFieldMap recordFields_;
    Bytes rows_;
    int count_ = 0;
};

Bytes BlobReply(std::string_view column, ByteView blob);

// Of a project database that is ready for loading.
Bytes DatabaseInfoReply(std::string_view projectGuid, std::string_view version);

}  // namespace velmora
