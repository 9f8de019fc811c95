// A small table of points behind a provider, and a client data set over it.
#pragma once

#include <gmock/gmock.h>

#include "platform/data/client_data_set.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/cp1251.h"

namespace velmora {

class Points : public testing::Test {
protected:
    Points() { points.SetProvider(provider); }

    static std::vector<int> Ids(TDataSet& dataSet) {
        std::vector<int> ids;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) ids.push_back(dataSet.FieldByName("ID").AsInteger());
        return ids;
    }

    static void Change(TDataSet& dataSet, int id, std::string_view field, const Variant& value) {
        ASSERT_TRUE(dataSet.Locate("ID", id));
        dataSet.Edit();
        dataSet.FieldByName(field).SetValue(value);
        dataSet.Post();
    }

    static void Add(TDataSet& dataSet, int id, const std::string& name) {
        dataSet.Append();
        dataSet.FieldByName("ID").SetValue(id);
        dataSet.FieldByName("NAME").SetValue(name);
        dataSet.Post();
    }

    static void Remove(TDataSet& dataSet, int id) {
        ASSERT_TRUE(dataSet.Locate("ID", id));
        dataSet.Delete();
    }

    std::shared_ptr<MemoryTable> table = std::make_shared<MemoryTable>(
        std::vector<FieldDef>{{.name = "ID", .required = true},
                              {.name = "NAME", .type = FieldType::String, .size = 8},
                              {.name = "NODE", .type = FieldType::SmallInt},
                              {.name = "LIMIT", .type = FieldType::Float}},
        std::vector{Record::Of({1, "жар"_cp, 2, 1.5}), Record::Of({2, "Ёмкость"_cp, Variant::Null(), -4.0}),
                    Record::Of({3, "it's", 0, Variant::Null()}), Record::Of({4, "ель"_cp, 2, 10.0})});
    std::shared_ptr<TDataSetProvider> provider =
        std::make_shared<TDataSetProvider>(table, ProviderOptions{.propagateChanges = true});
    TClientDataSet points;
};

}  // namespace velmora
