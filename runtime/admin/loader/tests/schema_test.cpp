// The scripted server makes its replies from the loader's own field maps, so here they meet the real database.
#include "runtime/admin/loader/queries.h"
#include "server/sql/tests/test_database.h"

namespace velmora {
namespace {

ConfFieldType FieldTypeOf(SqlType type) {
    switch (type) {
        case SqlType::SmallInt: return ConfFieldType::Int16;
        case SqlType::Integer: return ConfFieldType::Int32;
        case SqlType::Double: return ConfFieldType::Double;
        case SqlType::Text: return ConfFieldType::Text;
        case SqlType::TextBlob:
        case SqlType::BinaryBlob: return ConfFieldType::Blob;
        default: return ConfFieldType::Other;
    }
}

class ProjectSchema : public TestDatabase<DB_TYPE_PROJECT> {
protected:
    void ExpectColumn(const ConfQuery& query, std::string_view name, ConfFieldType type) {
        const SqlStatement statement{transaction, ConfQueryTexts{}.Expand(query, {})};
        const auto column = std::ranges::find(statement.Columns(), name, &SqlColumn::name);
        ASSERT_NE(column, statement.Columns().end()) << query.key << ' ' << name;
        EXPECT_EQ(FieldTypeOf(column->type), type) << query.key << ' ' << name;
    }
};

TEST_F(ProjectSchema, HasEveryColumnThatTheLoaderWants) {
    for (const ConfTableQueries& queries : TableQueries()) {
        for (const ConfField& field : RecordFields(ConfTable(queries.table))) {
            ExpectColumn(queries.updated, field.name, field.type);
        }
        if (queries.deleted.Exists()) ExpectColumn(queries.deleted, "RECORD_NO", ConfFieldType::Int32);
        if (queries.blobs.Exists()) ExpectColumn(queries.blobs, queries.blobColumn, ConfFieldType::Blob);
    }
    ExpectColumn(kDBaseInfoQuery, "METADATA_VERSION", ConfFieldType::Text);
    ExpectColumn(kTableSizesQuery, "MAX_ROWS", ConfFieldType::Int32);
    ExpectColumn(kLastApplyQuery, "APPLY_GUID", ConfFieldType::Text);
    ExpectColumn(kCheckApplyQuery, "APPLY_ID", ConfFieldType::Int32);
    ExpectColumn(kLastIdnosQuery, "TABLE_IDNO", ConfFieldType::Int32);
    ExpectColumn(kTimeZoneQuery, "TZ_SOURCE", ConfFieldType::Int16);
}

}  // namespace
}  // namespace velmora
