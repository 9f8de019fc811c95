// tableprint's figures: a SELECT of a million rows through its session beside a bare read of the same query by the
// row source, and a hundred thousand rows to PDF beside the same to CSV, with the program's memory at its peak.
#include <sys/resource.h>

#include <QGuiApplication>

#include "bench/archive-viewers/figures.h"
#include "desktop/common/reports/data_set_source.h"
#include "desktop/common/reports/report.h"
#include "desktop/viewers/tableprint/text/table_session.h"
#include "platform/data/sql/query_source.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "tests/support/sandbox.h"

namespace velmora::bench {
namespace {

constexpr int kRows = 1'000'000;
constexpr int kPrintedRows = 100'000;
constexpr int kRuns = 3;
constexpr double kMegabyte = 1024.0 * 1024;

void CreateTable(const ConnectionOptions& options) {
    SqlConnection database;
    database.Create(options);
    SqlTransaction transaction{database, TransactionMode::ReadWrite};
    SqlStatement::ExecuteVerbatim(transaction,
                                  "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, TIME_STAMP DOUBLE PRECISION, "
                                  "N_VALUE DOUBLE PRECISION, STATUS INTEGER, NAME VARCHAR(20))");
    transaction.Commit();
    transaction.Start();
    SqlStatement::ExecuteVerbatim(transaction,
                                  "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(kRows) +
                                      ") DO BEGIN INSERT INTO T VALUES (:I, 46000 + :I / 86400.0, :I * 0.25, "
                                      "BIN_AND(:I, 255), 'point ' || :I); I = I + 1; END END");
    transaction.Commit();
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024 / kMegabyte;
}

}  // namespace

void MeasureTablePrint(Report& report) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "archive-viewers_bench";
    char* argv[] = {name, nullptr};
    QGuiApplication application{argc, argv};
    PrepareEngine();
    const ScratchFolder folder;
    const ConnectionOptions options{.database = (folder / "bench.fdb").native()};
    CreateTable(options);

    TableSession session;
    session.Connect(options);

    // The rows of a report: a hundred thousand, to CSV and to PDF.
    session.Execute("SELECT * FROM T WHERE ID < " + std::to_string(kPrintedRows));
    TtrDBDataSet rows;
    rows.Source = &session.Data();
    TtrReport printout;
    printout.SetDataSet(&rows);
    printout.Header.Text = "T";
    const std::string csv = (folder / "t.csv").native(), pdf = (folder / "t.pdf").native();
    const Seconds toCsv = MedianTime(kRuns, [&] { Keep(printout.ExportToFile(csv)); });
    const Seconds toPdf = MedianTime(kRuns, [&] { Keep(printout.ExportToFile(pdf)); });
    report.Ratio("100,000 rows to PDF", toPdf, "the same to CSV", toCsv, 3.0);
    report.AtMost("memory at its peak, with the PDF written", PeakMegabytes(), 300, "MB");

    // A million rows: tableprint's statement against the bare read of its row source.
    const std::string query = "SELECT * FROM T";
    const Seconds shown = MedianTime(kRuns, [&] {
        session.Execute(query);
        Keep(session.Data().RecordCount());
    });
    session.Disconnect();
    SqlConnection database{options};
    SqlTransaction transaction{database};
    QuerySource source{transaction, query};
    const Seconds bare = MedianTime(kRuns, [&] {
        transaction.Start(TransactionMode::ReadOnly);
        Keep(source.Read({}).rows.size());
        transaction.Rollback();
    });
    report.Ratio("SELECT of 1,000,000 rows in tableprint", shown, "a bare read of its row source", bare, 1.5);
}

}  // namespace velmora::bench
