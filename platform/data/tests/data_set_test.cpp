#include "platform/data/data_link.h"
#include "platform/data/tests/points_fixture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

TEST_F(Points, FiltersSelectTheirRows) {
    const std::pair<std::string, std::vector<int>> cases[] = {
        {"", {1, 2, 3, 4}},
        {"NODE=0", {3}},
        {"node = null", {2}},
        {"(NODE IS NULL) OR (NODE=0)", {2, 3}},
        {"NOT (NODE IS NULL) AND NODE='2'", {1, 4}},
        {"NODE IS NOT NULL AND NOT NODE=2 OR ID=1", {1, 3}},
        {"NODE<>2", {2, 3}},
        {"[LIMIT]<=1.5", {1, 2}},
        {"LIMIT>-4 and LIMIT<10", {1}},
        {"ID>=NODE", {3, 4}},
        {"NAME='it''s'", {3}},
        {"NAME='ЖАР'"_cp, {}},
    };
    points.Open();
    points.SetFiltered(true);
    for (const auto& [filter, ids] : cases) {
        points.SetFilter(filter);
        EXPECT_EQ(Ids(points), ids) << filter;
    }
    points.SetFilter("NAME='ЖАР'"_cp, /*caseInsensitive=*/true);
    const std::string malformed[] = {"ID", "ID=", "(ID=1", "ID=1)", "NAME='a", "NO_SUCH=1", std::string(9999, '(')};
    for (const std::string& filter : malformed) EXPECT_THROW(points.SetFilter(filter), EDataSetError) << filter;
    EXPECT_THAT(Ids(points), ElementsAre(1));
}

TEST_F(Points, OrdersAreRussianAndStable) {
    points.Open();
    points.SetIndexFieldNames("NAME");
    EXPECT_THAT(Ids(points), ElementsAre(3, 4, 2, 1));
    points.AddIndex("BY_NODE", "NODE", {.descending = true});
    points.SetIndexName("by_node");
    EXPECT_THAT(Ids(points), ElementsAre(1, 4, 3, 2));
    EXPECT_EQ(points.IndexFieldNames(), "");
    EXPECT_THROW(points.AddIndex("BAD", "NODE; NO_SUCH"), EDataSetError);
}

TEST_F(Points, LocateAllGivesEveryRowOfTheKeyThatIsInSightAndFollowsEdits) {
    points.Open();
    const auto ids = [&](const std::vector<TBookmark>& rows) {
        std::vector<int> found;
        for (const TBookmark row : rows) {
            points.GotoBookmark(row);
            found.push_back(points.FieldByName("ID").AsInteger());
        }
        return found;
    };
    EXPECT_THAT(ids(points.LocateAll("NODE", 2)), ElementsAre(1, 4));
    Change(points, 4, "NODE", 3);
    EXPECT_THAT(ids(points.LocateAll("NODE", 2)), ElementsAre(1));
    points.SetFilter("ID>1");
    points.SetFiltered(true);
    EXPECT_THAT(ids(points.LocateAll("NODE", 3)), ElementsAre(4));
    EXPECT_THAT(points.LocateAll("NODE", 2), testing::IsEmpty()) << "row 1 is filtered out";
}

// A key's rows as its hash keeps them while they come and go one by one, against a scan of every row.
TEST_F(Points, LocateAllFollowsAKeyFromNoRowsToSeveralAndBack) {
    points.Open();
    const auto located = [&](int node) {
        std::vector<int> found;
        for (const TBookmark row : points.LocateAll("NODE", node)) {
            points.GotoBookmark(row);
            found.push_back(points.FieldByName("ID").AsInteger());
        }
        return found;
    };
    const auto scanned = [&](int node) {
        std::vector<int> found;
        for (points.First(); !points.Eof(); points.Next()) {
            if (!points.FieldByName("NODE").IsNull() && points.FieldByName("NODE").AsInteger() == node) {
                found.push_back(points.FieldByName("ID").AsInteger());
            }
        }
        return found;
    };
    EXPECT_THAT(located(7), testing::IsEmpty());
    const std::function<void()> steps[] = {
        [&] { Change(points, 3, "NODE", 7); },  // a key's first row
        [&] { Change(points, 1, "NODE", 7); },  // a second, before it
        [&] { Add(points, 5, "new"); },
        [&] { Change(points, 5, "NODE", 7); },  // a third, after them
        [&] { Remove(points, 1); },             // the first of three
        [&] { Change(points, 5, "NODE", 2); },  // back to one
        [&] { Remove(points, 3); },             // none
        [&] { Change(points, 4, "NODE", 7); },  // one again
        [&] { points.CancelUpdates(); },
    };
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        steps[step]();
        for (const int node : {0, 2, 3, 7})
            EXPECT_EQ(located(node), scanned(node)) << "step " << step << ", node " << node;
    }
}

TEST_F(Points, SearchesMatchWholeKeysUnlessToldOtherwise) {
    points.Open();
    EXPECT_FALSE(points.Locate("NAME", "ЕЛЬ"_cp));
    EXPECT_FALSE(points.Locate("ID", 1.4));
    EXPECT_TRUE(points.Locate("NODE;NAME", VarArray{2, "ЕЛЬ"_cp}, {.caseInsensitive = true}));
    EXPECT_EQ(points.RecNo(), 4);
    EXPECT_TRUE(points.Locate("NAME", "it", {.partialKey = true}));
    EXPECT_EQ(points.Lookup("NODE", Variant::Null(), "ID;LIMIT"), Variant(VarArray{2, -4.0}));
    EXPECT_TRUE(points.Lookup("ID", 9, "NAME").IsNull());
    EXPECT_EQ(points.RecNo(), 3);
}

// A single-row search finds the same row whether it passes over the rows (the first search of its fields since the
// rows were read or replaced) or uses their hash (the second, and those that follow), whatever changed in between.
TEST_F(Points, LocateFindsTheSameRowByAPassAndByTheHashAfterEveryKindOfChange) {
    int sign = -1;
    points.AddField({.name = "RANK"}, FieldKind::Calculated);
    points.OnCalcFields = [&](TDataSet& row) {
        row.FieldByName("RANK").SetValue(sign * row.FieldByName("ID").AsInteger());
    };
    std::unique_ptr<TClientDataSet> clone;
    const auto at = [&](int id) {
        for (points.First(); points.FieldByName("ID").AsInteger() != id; points.Next()) ASSERT_FALSE(points.Eof());
    };
    const auto edit = [&](int id, std::string_view field, const Variant& value) {
        at(id);
        points.Edit();
        points.FieldByName(field).SetValue(value);
        points.Post();
    };
    struct Case {
        const char* change;
        std::function<void()> make;
        const char* fields;
        Variant key;
        LocateOptions options;
        int id;  // 0 for none
    };
    const Case cases[] = {
        {"none", [] {}, "NODE", 2, {}, 1},
        {"none, a NULL key", [] {}, "NODE", Variant::Null(), {}, 2},
        {"none, zero beside NULL", [] {}, "NODE", 0, {}, 3},
        {"none, two fields and letter case", [] {}, "NODE;NAME", VarArray{2, "ЕЛЬ"_cp}, {.caseInsensitive = true}, 4},
        {"none, letter case kept", [] {}, "NODE;NAME", VarArray{2, "ЕЛЬ"_cp}, {}, 0},
        {"a row added", [&] { Add(points, 5, "new"); }, "NAME", "NEW", {.caseInsensitive = true}, 5},
        {"a key edited away", [&] { edit(1, "NODE", 3); }, "NODE", 2, {}, 4},
        {"a key edited in", [&] { edit(4, "NODE", 9); }, "NODE", 9, {}, 4},
        {"a key edited to NULL", [&] { edit(1, "NODE", Variant::Null()); }, "NODE", Variant::Null(), {}, 1},
        {"a row deleted",
         [&] {
             at(1);
             points.Delete();
         },
         "NODE",
         2,
         {},
         4},
        {"an edit cancelled",
         [&] {
             edit(1, "NODE", 3);
             points.CancelUpdates();
         },
         "NODE",
         3,
         {},
         0},
        {"filtered",
         [&] {
             points.SetFilter("ID>1");
             points.SetFiltered(true);
         },
         "NODE",
         2,
         {},
         4},
        {"sorted", [&] { points.SetIndexFieldNames("NAME"); }, "NODE", 2, {}, 4},
        {"calculated anew",
         [&] {
             sign = 1;
             points.RecalcFields();
         },
         "RANK",
         3,
         {},
         3},
        {"edited, searched in a clone",
         [&] {
             clone = std::make_unique<TClientDataSet>();
             clone->CloneCursor(points, /*reset=*/true);
             edit(4, "NODE", 7);
         },
         "NODE",
         7,
         {},
         4},
        {"applied",
         [&] {
             edit(4, "NODE", 5);
             points.ApplyUpdates();
         },
         "NODE",
         5,
         {},
         4},
    };
    const MemoryTable read = *table;
    for (const Case& item : cases) {
        // Searches of the key before the change: none; the pass; the pass and the one that builds the hash.
        for (const int before : {0, 1, 2}) {
            clone.reset();
            points.Close();
            *table = read;
            points.SetFiltered(false);
            points.SetIndexFieldNames("");
            sign = -1;
            points.Open();
            for (int search = 0; search < before; ++search) points.Locate(item.fields, item.key, item.options);
            item.make();
            TDataSet& searched = clone ? *clone : points;
            for (int search = 0; search < 2; ++search) {
                const bool found = searched.Locate(item.fields, item.key, item.options);
                EXPECT_EQ(found ? searched.FieldByName("ID").AsInteger() : 0, item.id)
                    << item.change << ", " << before << " searches before, search " << search;
            }
        }
    }
}

TEST_F(Points, FindNextMissesNoRowWhenTheWalkDeletes) {
    points.Open();
    points.SetFilter("ID<>3");
    for (bool found = points.FindFirst(); found; found = points.FindNext()) points.Delete();
    EXPECT_THAT(Ids(points), ElementsAre(3));
}

TEST_F(Points, FieldsConvertCutAndRefuse) {
    points.Open();
    TField& node = points.FieldByName("node");
    EXPECT_THROW(node.SetValue(1), EDataSetError);
    points.Edit();
    points.FieldByName("NAME").SetText("0123456789");
    EXPECT_EQ(points.FieldByName("NAME").NewValue(), Variant{"01234567"});
    EXPECT_EQ(points.FieldByName("NAME").OldValue(), Variant{"жар"_cp});
    EXPECT_TRUE(node.NewValue().IsEmpty());
    EXPECT_THROW(node.SetValue(40000), EDataSetError);
    EXPECT_THAT([&] { node.SetText("many"); },
                ThrowsMessage<EDataSetError>(StrEq("'many' не является допустимым значением поля \"NODE\""_cp)));
    node.SetText("");
    EXPECT_TRUE(node.IsNull());
    EXPECT_EQ(node.AsInteger(), 0);

    points.FieldByName("ID").Clear();
    EXPECT_THROW(points.Post(), EDataSetError);
    EXPECT_EQ(points.State(), TDataSetState::dsEdit);
    points.Cancel();
    EXPECT_EQ(node.AsInteger(), 2);
    EXPECT_EQ(points.ChangeCount(), 0);
}

TEST_F(Points, DeclaredFieldThatTheDataLacksIsLeftOutWhileOpen) {
    points.AddField({.name = "ID"});
    const TField& absent = points.AddField({.name = "NEWER", .required = true});
    points.Open();
    EXPECT_EQ(points.FindField("NEWER"), nullptr);
    EXPECT_EQ(points.FindField("NAME"), nullptr);
    Change(points, 1, "ID", 7);
    points.Close();
    EXPECT_EQ(points.FindField("NEWER"), &absent);
}

TEST_F(Points, CalculatedFieldsSortFilterAndAreNeverSent) {
    int sign = -1;
    TField& rank = points.AddField({.name = "RANK"}, FieldKind::Calculated);
    points.OnCalcFields = [&](TDataSet& row) { rank.SetValue(sign * row.FieldByName("ID").AsInteger()); };
    points.Open();
    TClientDataSet view;
    view.CloneCursor(points, /*reset=*/true);
    view.SetIndexFieldNames("RANK");
    EXPECT_THAT(Ids(view), ElementsAre(4, 3, 2, 1));

    sign = 1;
    points.RecalcFields();
    Change(view, 1, "RANK", 99);
    EXPECT_THAT(Ids(view), ElementsAre(2, 3, 4, 1));
    EXPECT_EQ(points.Lookup("RANK", 99, "ID"), Variant{1});
    EXPECT_EQ(points.ChangeCount(), 0);
}

TEST_F(Points, EditsOfOneRowInTwoClonesBothSurviveUnlessTheRowIsGone) {
    points.Open();
    TClientDataSet clone;
    clone.CloneCursor(points, /*reset=*/true);
    points.Edit();
    points.FieldByName("NODE").SetValue(5);
    Change(clone, 1, "NAME", "new");
    points.Post();
    EXPECT_EQ(clone.Lookup("ID", 1, "NAME;NODE"), Variant(VarArray{"new", 5}));

    points.Edit();
    Remove(clone, 1);
    EXPECT_THROW(points.Post(), EDataSetError);
}

class RecordingLink : public TDataLink {
public:
    std::vector<int> Window() const {
        std::vector<int> ids;
        for (int record = 0; record < RecordCount(); ++record) {
            const Peek peek{*this, record};
            ids.push_back(DataSet()->FieldByName("ID").AsInteger());
        }
        return ids;
    }

    std::vector<int> scrolls;

private:
    void DataSetScrolled(int distance) override { scrolls.push_back(distance); }
};

TEST_F(Points, LinkKeepsItsWindowAroundTheCursor) {
    TDataSource source{&points};
    RecordingLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(2);
    points.Open();
    link.MoveBy(1);
    link.MoveBy(9);
    EXPECT_THAT(link.scrolls, ElementsAre(0, 2));
    EXPECT_THAT(link.Window(), ElementsAre(3, 4));

    points.Prior();
    points.Insert();
    points.FieldByName("ID").SetValue(9);
    EXPECT_TRUE(link.Editing());
    EXPECT_THAT(link.Window(), ElementsAre(9, 3));
    points.Cancel();

    TClientDataSet clone;
    clone.CloneCursor(points, /*reset=*/true);
    Remove(clone, 4);
    EXPECT_THAT(link.Window(), ElementsAre(2, 3));
    EXPECT_EQ(link.ActiveRecord(), 1);
    points.Close();
    EXPECT_EQ(link.RecordCount(), 0);
}

}  // namespace
}  // namespace velmora
