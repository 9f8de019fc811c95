#include <gtest/gtest.h>
#include <QFontMetrics>

#include "desktop/common/reports/data_set_source.h"
#include "desktop/common/reports/export_filters.h"
#include "platform/data/client_data_set.h"
#include "platform/data/field.h"
#include "platform/data/provider/data_set_provider.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/files.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

class DataSetSource : public testing::Test, public UiTestBed {
protected:
    DataSetSource() {
        const auto table = std::make_shared<MemoryTable>(
            std::vector<FieldDef>{{.name = "ID"}, {.name = "NAME", .type = FieldType::String, .size = 20}},
            std::vector<Record>{Record::Of({1, "Pump  "}), Record::Of({2, "Valve"}), Record::Of({3, "Tank"})});
        data.SetProvider(std::make_shared<TDataSetProvider>(table));
        source.Source = &data;
        report.SetDataSet(&source);
    }

    std::string Export() {
        const std::string file = (folder / "out.txt").string();
        EXPECT_TRUE(report.ExportToFile(file));
        return ReadWholeFile(file).value_or("");
    }

    ScratchFolder folder;
    TClientDataSet data;
    TtrDBDataSet source;
    TtrReport report;
};

TEST_F(DataSetSource, AClosedDataSetIsClosedAgainAndTrailingBlanksGo) {
    EXPECT_EQ(Export(), "ID\tNAME\r\n1\tPump\r\n2\tValve\r\n3\tTank\r\n");
    EXPECT_FALSE(data.Active());
    EXPECT_FALSE(data.ControlsDisabled());
}

TEST_F(DataSetSource, AColumnIsAsWideAsTheDigitsOfItsFieldsDisplayWidth) {
    data.Open();
    Export();
    ASSERT_EQ(report.Columns().size(), 2u);
    const TField* const name = data.FindField("NAME");
    ASSERT_NE(name, nullptr);
    const int digit = QFontMetrics{report.Font}.horizontalAdvance(QChar{'0'});
    EXPECT_EQ(report.Columns()[1]->Width, name->DisplayWidth * digit + 4);
}

TEST_F(DataSetSource, AnOpenDataSetReturnsToItsRecord) {
    data.Open();
    data.Next();
    source.OnGetColumnCell = [](TtrCustomDBDataSet&, TDataSet&, const std::string& field, std::string& value) {
        if (field == "ID") value = "#" + value;
    };
    EXPECT_EQ(Export(), "ID\tNAME\r\n#1\tPump\r\n#2\tValve\r\n#3\tTank\r\n");
    ASSERT_TRUE(data.Active());
    EXPECT_EQ(data.RecNo(), 2);
    EXPECT_FALSE(data.ControlsDisabled());
}

}  // namespace
}  // namespace velmora
