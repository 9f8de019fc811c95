#include "platform/data/tests/points_fixture.h"

namespace velmora {
namespace {

using testing::ElementsAre;

TEST_F(Points, LogIsMergedPerRowAndCarriesOnlyWhatChanged) {
    std::vector<RowChange> seen;
    provider->BeforeUpdateRecord = [&](DeltaRow& row, bool&) { seen.push_back(row.Change()); };
    points.Open();
    Change(points, 2, "NODE", 9);
    Change(points, 1, "NODE", Variant::Null());
    Change(points, 3, "NAME", "other");
    Change(points, 3, "NAME", "it's");
    Add(points, 5, "gone");
    Remove(points, 5);
    Remove(points, 2);
    points.ApplyUpdates();

    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].oldValues, Record::Of({1, "жар"_cp, 2, 1.5}));
    EXPECT_EQ(seen[0].newValues, Record::Of({{}, {}, Variant::Null(), {}}));
    EXPECT_EQ(seen[1].kind, UpdateKind::Delete);
    EXPECT_EQ(seen[1].oldValues[2], kNullCell);
    EXPECT_EQ(points.ChangeCount(), 0);
}

TEST_F(Points, RefusedApplyChangesNothingOnEitherSide) {
    provider->BeforeUpdateRecord = [](DeltaRow& row, bool&) {
        if (row.Kind() == UpdateKind::Insert) row.SetNewValue("NODE", 77);
        if (row.CurrentValue("NAME") == Variant{"bad"}) throw Exception("No such name");
    };
    int applied = 0;
    points.AfterApplyUpdates = [&](TDataSet&) { ++applied; };
    const std::vector<Record> before = table->Rows();
    points.Open();
    Add(points, 5, "new");
    Remove(points, 2);
    Change(points, 1, "NAME", "bad");

    EXPECT_THAT([&] { points.ApplyUpdates(); }, testing::ThrowsMessage<EDBClient>("No such name"));
    EXPECT_EQ(table->Rows(), before);
    EXPECT_EQ(points.ChangeCount(), 3);
    EXPECT_TRUE(points.Lookup("ID", 5, "NODE").IsNull());
    EXPECT_EQ(applied, 0);

    Change(points, 1, "NAME", "good");
    points.ApplyUpdates();
    EXPECT_EQ(points.Lookup("ID", 5, "NODE"), Variant{77});
    EXPECT_EQ(table->Rows().back(), Record::Of({5, "new", 77, Variant::Null()}));
    EXPECT_EQ(applied, 1);
}

TEST_F(Points, RowThatAnotherClientDeletedFailsUnlessTheErrorIsIgnored) {
    TClientDataSet other;
    other.SetProvider(provider);
    other.Open();
    points.Open();
    Remove(other, 1);
    Change(other, 2, "NODE", 8);
    other.ApplyUpdates();

    EXPECT_THROW(points.RefreshRecord(), EDataSetError);
    Remove(points, 1);
    points.RefreshRecord();
    EXPECT_EQ(points.FieldByName("NODE").AsInteger(), 8);
    EXPECT_THAT([&] { points.ApplyUpdates(); }, testing::ThrowsMessage<EDBClient>(kRecordNotFoundText));
    provider->OnUpdateError = [](const DeltaRow&, const std::exception&) { return UpdateErrorResponse::Ignore; };
    points.ApplyUpdates();
    EXPECT_EQ(points.ChangeCount(), 0);
}

TEST_F(Points, UnloggedChangesAreNeitherAppliedNorCancelled) {
    int fired = 0;
    points.BeforeApplyUpdates = [&](TDataSet&) { ++fired; };
    const std::vector<Record> before = table->Rows();
    points.Open();
    Change(points, 1, "NAME", "logged");
    points.SetLogChanges(false);
    Change(points, 1, "NODE", 6);
    Remove(points, 2);
    points.SetLogChanges(true);
    points.CancelUpdates();
    points.ApplyUpdates();

    EXPECT_THAT(Ids(points), ElementsAre(1, 3, 4));
    EXPECT_EQ(points.Lookup("ID", 1, "NAME;NODE"), Variant(VarArray{"жар"_cp, 6}));
    EXPECT_EQ(table->Rows(), before);
    EXPECT_EQ(fired, 1);
}

TEST_F(Points, ProviderEnforcesItsOptionsAndColumnsAgainstAForgedPacket) {
    TDataSetProvider guarded{table, {.disableDeletes = true}};
    const RowChange removal{.kind = UpdateKind::Delete, .oldValues = Record::Of({1})};
    EXPECT_TRUE(guarded.ApplyUpdates({.fields = {{.name = "ID"}}, .rows = {removal}}).error);
    EXPECT_THROW(guarded.ApplyUpdates({.fields = {{.name = "ID=1; --"}}}), EDataSetError);
    EXPECT_THROW(guarded.GetRecords({.commandText = "SELECT 1"}), EDataSetError);
    EXPECT_EQ(table->Rows().size(), 4U);
    EXPECT_FALSE(table->InTransaction());
}

}  // namespace
}  // namespace velmora
