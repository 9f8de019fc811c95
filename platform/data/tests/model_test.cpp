// Random work on three clones, checked after every step against a model that recomputes everything from scratch.
#include <algorithm>
#include <array>
#include <map>
#include <random>

#include "platform/data/tests/points_fixture.h"

namespace velmora {
namespace {

struct ModelRow {
    std::optional<int> node;
    std::string name;

    bool operator==(const ModelRow&) const = default;
};

// IDs grow, so a map by ID is also in the order of arrival.
using ModelTable = std::map<int, ModelRow>;

struct ModelFilter {
    const char* text;
    bool (*accepts)(const ModelRow&);
};

struct ModelOrder {
    const char* fields;
    bool descending;
    bool (*less)(const ModelRow&, const ModelRow&);
};

constexpr ModelFilter kFilters[] = {
    {"", [](const ModelRow&) { return true; }},
    {"NODE>=2", [](const ModelRow& row) { return row.node >= 2; }},
    {"NODE=NULL OR NAME='b'", [](const ModelRow& row) { return !row.node || row.name == "b"; }},
};

constexpr ModelOrder kOrders[] = {
    {"", false, [](const ModelRow&, const ModelRow&) { return false; }},
    {"NAME", true, [](const ModelRow& a, const ModelRow& b) { return a.name > b.name; }},
    {"NODE;NAME", false,
     [](const ModelRow& a, const ModelRow& b) { return std::tie(a.node, a.name) < std::tie(b.node, b.name); }},
};

struct Clone {
    TClientDataSet dataSet;
    const ModelFilter* filter = kFilters;
    const ModelOrder* order = kOrders;

    int CurrentId() const { return dataSet.FieldByName("ID").AsInteger(); }
};

ModelRow RowOf(const Variant& node, const Variant& name) {
    return {.node = node.IsNull() ? std::nullopt : std::optional{node.AsInt()}, .name = name.AsString()};
}

class DataSetModel : public testing::TestWithParam<unsigned> {
protected:
    DataSetModel() {
        const auto provider = std::make_shared<TDataSetProvider>(table_);
        provider->BeforeUpdateRecord = [this](DeltaRow&, bool&) {
            if (rowsUntilRefusal_-- == 0) throw Exception("Refused");
        };
        clones_[0].dataSet.SetProvider(provider);
        clones_[0].dataSet.Open();
        for (Clone& clone : std::span{clones_}.subspan(1)) clone.dataSet.CloneCursor(clones_[0].dataSet, true);
    }

    void Step() {
        using Action = void (DataSetModel::*)(Clone&);
        constexpr Action kActions[] = {&DataSetModel::Insert,      &DataSetModel::Insert,      &DataSetModel::Insert,
                                       &DataSetModel::Modify,      &DataSetModel::Modify,      &DataSetModel::Delete,
                                       &DataSetModel::AbandonEdit, &DataSetModel::Refilter,    &DataSetModel::Reorder,
                                       &DataSetModel::Move,        &DataSetModel::UseBookmark, &DataSetModel::Locate,
                                       &DataSetModel::ApplyOrNot};
        Clone& actor = clones_[Below(clones_.size())];
        std::map<const Clone*, int> standing;
        for (const Clone& clone : clones_) standing[&clone] = clone.CurrentId();

        (this->*kActions[Below(std::size(kActions))])(actor);

        for (Clone& clone : clones_) {
            if (&clone != &actor && Sees(clone, standing[&clone])) {
                ASSERT_EQ(clone.CurrentId(), standing[&clone]);
            }
            CheckRows(clone);
        }
    }

private:
    std::size_t Below(std::size_t limit) { return random_() % limit; }

    bool Sees(const Clone& clone, int id) const { return rows_.contains(id) && clone.filter->accepts(rows_.at(id)); }

    std::vector<int> IdsIn(const Clone& clone) const {
        std::vector<int> ids;
        for (const auto& [id, row] : rows_) {
            if (Sees(clone, id)) ids.push_back(id);
        }
        std::ranges::stable_sort(ids, clone.order->less, [this](int id) { return rows_.at(id); });
        return ids;
    }

    void CheckRows(Clone& clone) {
        TDataSet& dataSet = clone.dataSet;
        const std::vector<int> ids = IdsIn(clone);
        ASSERT_EQ(dataSet.RecordCount(), std::ssize(ids));
        const int position = dataSet.RecNo();
        dataSet.First();
        for (const int id : ids) {
            ASSERT_EQ(clone.CurrentId(), id);
            ASSERT_EQ(RowOf(dataSet.FieldByName("NODE").Value(), dataSet.FieldByName("NAME").Value()), rows_.at(id));
            bookmarks_.try_emplace(id, dataSet.GetBookmark());
            dataSet.Next();
        }
        ASSERT_TRUE(dataSet.Eof());
        if (position > 0) dataSet.SetRecNo(position);
    }

    ModelRow WriteRandomValues(TDataSet& dataSet) {
        const Variant node = Below(4) == 0 ? Variant::Null() : Variant{static_cast<int>(Below(4))};
        const Variant name = std::string(1, static_cast<char>('a' + Below(3)));
        dataSet.FieldByName("NODE").SetValue(node);
        dataSet.FieldByName("NAME").SetValue(name);
        return RowOf(node, name);
    }

    void PostRow(Clone& clone, int id) {
        rows_[id] = WriteRandomValues(clone.dataSet);
        clone.dataSet.Post();
        if (Sees(clone, id)) {
            EXPECT_EQ(clone.CurrentId(), id);
        }
    }

    void Insert(Clone& clone) {
        clone.dataSet.Insert();
        clone.dataSet.FieldByName("ID").SetValue(++lastId_);
        PostRow(clone, lastId_);
    }

    void Modify(Clone& clone) {
        if (clone.dataSet.IsEmpty()) return;
        clone.dataSet.Edit();
        PostRow(clone, clone.CurrentId());
    }

    void Delete(Clone& clone) {
        if (clone.dataSet.IsEmpty()) return;
        const int position = clone.dataSet.RecNo();
        rows_.erase(clone.CurrentId());
        clone.dataSet.Delete();
        EXPECT_EQ(clone.dataSet.RecNo(), std::min(position, clone.dataSet.RecordCount()));
    }

    void AbandonEdit(Clone& clone) {
        clone.dataSet.Edit();
        WriteRandomValues(clone.dataSet);
        clone.dataSet.Cancel();
    }

    void Refilter(Clone& clone) {
        clone.filter = &kFilters[Below(std::size(kFilters))];
        clone.dataSet.SetFilter(clone.filter->text);
        clone.dataSet.SetFiltered(true);
    }

    void Reorder(Clone& clone) {
        const int current = clone.CurrentId();
        clone.order = &kOrders[Below(std::size(kOrders))];
        clone.dataSet.AddIndex("ORDER", clone.order->fields, {.descending = clone.order->descending});
        clone.dataSet.SetIndexName("ORDER");
        EXPECT_EQ(clone.CurrentId(), current);
    }

    void Move(Clone& clone) { clone.dataSet.MoveBy(static_cast<int>(Below(21)) - 10); }

    void UseBookmark(Clone& clone) {
        if (bookmarks_.empty()) return;
        const auto [id, bookmark] = *std::next(bookmarks_.begin(), static_cast<int>(Below(bookmarks_.size())));
        ASSERT_EQ(clone.dataSet.BookmarkValid(bookmark), Sees(clone, id));
        if (!Sees(clone, id)) return;
        clone.dataSet.GotoBookmark(bookmark);
        EXPECT_EQ(clone.CurrentId(), id);
    }

    void Locate(Clone& clone) {
        const auto node = static_cast<int>(Below(4));
        const std::vector<int> ids = IdsIn(clone);
        const auto first = std::ranges::find(ids, ModelRow{node, "b"}, [this](int id) { return rows_.at(id); });
        ASSERT_EQ(clone.dataSet.Locate("NODE;NAME", VarArray{node, "b"}), first != ids.end());
        if (first != ids.end()) {
            EXPECT_EQ(clone.CurrentId(), *first);
        }
    }

    void ApplyOrNot(Clone& clone) {
        const auto changes = static_cast<std::size_t>(clone.dataSet.ChangeCount());
        const std::size_t choice = Below(3);
        if (choice == 0) {
            clone.dataSet.CancelUpdates();
            rows_ = applied_;
        } else if (choice == 1 && changes > 0) {
            rowsUntilRefusal_ = static_cast<int>(Below(changes));
            EXPECT_THROW(clone.dataSet.ApplyUpdates(), EDBClient);
        } else {
            rowsUntilRefusal_ = -1;
            clone.dataSet.ApplyUpdates();
            applied_ = rows_;
        }
        ModelTable stored;
        for (const Record& row : table_->Rows()) stored[row[0].Integer()] = RowOf(row[1].ToVariant(), row[2].bytes);
        EXPECT_EQ(stored, applied_);
    }

    std::mt19937 random_{GetParam()};
    std::shared_ptr<MemoryTable> table_ = std::make_shared<MemoryTable>(
        std::vector<FieldDef>{{.name = "ID"}, {.name = "NODE"}, {.name = "NAME", .type = FieldType::String}},
        std::vector<Record>{});
    std::array<Clone, 3> clones_;
    ModelTable rows_;
    ModelTable applied_;
    std::map<int, TBookmark> bookmarks_;
    int lastId_ = 0;
    int rowsUntilRefusal_ = -1;
};

TEST_P(DataSetModel, ClonesAgreeWithANaiveModel) {
    for (int step = 0; step < 1500; ++step) {
        Step();
        ASSERT_FALSE(HasFailure()) << "at step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DataSetModel, testing::Values(1, 2, 3));

}  // namespace
}  // namespace velmora
