// A row source for tests: a table in memory with a unique key and transactions that really roll back.
#pragma once

#include "platform/data/provider/data_set_provider.h"

namespace velmora {

class MemoryTable : public IRowSource {
public:
    // The first field is the key.
    MemoryTable(std::vector<FieldDef> fields, std::vector<Record> rows);

    const std::vector<Record>& Rows() const { return rows_; }

    std::vector<FieldDef> Fields() override { return fields_; }
    Params Parameters() override { return {}; }
    DataPacket Read(const RecordRequest&) override { return {.fields = fields_, .rows = rows_}; }
    // Gives the number of rows as COUNT.
    Params Execute(const RecordRequest&) override { return {{"COUNT", static_cast<int>(rows_.size())}}; }
    std::optional<Record> ReadRow(const Record& row) override;
    bool WriteRow(const RowChange& change) override;

    bool InTransaction() override { return saved_.has_value(); }
    void StartTransaction() override { saved_ = rows_; }
    void Commit() override { saved_.reset(); }
    void Rollback() override;

private:
    std::vector<Record>::iterator Find(const Record& row);

    std::vector<FieldDef> fields_;
    std::vector<Record> rows_;
    std::optional<std::vector<Record>> saved_;
};

}  // namespace velmora
