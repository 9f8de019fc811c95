// A report source over a data set: one column per field, the records in the data set's order. The data set is
// opened for the report and left as it was found: closed again, or back on the record that was current, with its
// linked controls working again.
#pragma once

#include <functional>
#include <optional>

#include "desktop/common/reports/report.h"
#include "platform/data/data_set.h"

namespace velmora {

struct TtrDBColumn : TtrColumn {
    int FieldIndex = 0;
    std::string FieldName;
};

class TtrCustomDBDataSet : public TtrDataSet {
public:
    // May change the text of a cell.
    std::function<void(TtrCustomDBDataSet& sender, TDataSet& dataSet, const std::string& fieldName, std::string& value)>
        OnGetColumnCell;

    virtual TDataSet* GetDataSet() { return nullptr; }

    void BeginReport() override;
    void EndReport() override;
    void First() override;
    void Next() override;
    bool Eof() override;
    int RecordCount() override;
    void InitColumns(TtrColumns& columns) override;
    void GetCellText(int columnIndex, TtrColumn& column, std::string& text) override;

private:
    bool wasActive_ = false;
    std::optional<TBookmark> bookmark_;
};

// Over a data set given to it.
class TtrDBDataSet : public TtrCustomDBDataSet {
public:
    TDataSet* Source = nullptr;
    TDataSet* GetDataSet() override { return Source; }
};

}  // namespace velmora
