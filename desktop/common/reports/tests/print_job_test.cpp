#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QPrinter>

#include "desktop/common/reports/print_job.h"
#include "desktop/common/reports/report.h"
#include "desktop/common/reports/report_progress.h"
#include "desktop/common/reports/wait_print_form.h"
#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

class Lines : public TtrDataSet {
public:
    int count = 0;
    int at = 0;
    std::function<void(int row)> onRow;
    void First() override { at = 0; }
    void Next() override { ++at; }
    bool Eof() override { return at >= count; }
    int RecordCount() override { return count; }
    void InitColumns(TtrColumns& columns) override {
        auto column = std::make_unique<TtrColumn>();
        column->Title = "Name";
        column->Width = 100;
        columns.push_back(std::move(column));
    }
    void GetCellText(int, TtrColumn&, std::string& text) override {
        if (onRow) onRow(at);
        text = std::to_string(at);
    }
};

struct Handed {
    TSpoolTicket ticket;
    std::string content;
};

// The program's printer stands for a queue of the print system; what reaches the queue is kept. The spool files go
// to a folder of the test's own, where no other program's print comes and goes.
class PrintJobs : public testing::Test, public UiTestBed {
protected:
    PrintJobs() {
        ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
        previous = SetPrintSubmitter([this](const TSpoolTicket& ticket, std::string& reason) {
            handed.push_back({ticket, ReadWholeFile(ticket.file).value_or("")});
            reason = refusal;
            return refusal.empty();
        });
        lines.count = 300;
        report.SetDataSet(&lines);
        report.PrintTitle = "Журнал"_cp;
        report.OnError = [this](TtrReport&, const std::string& message) { errors.push_back(message); };
    }
    ~PrintJobs() override {
        SetPrintSubmitter(previous);
        ReportPrinter().setOutputFormat(QPrinter::NativeFormat);
    }

    static int SpoolFiles() { return static_cast<int>(QDir::temp().entryList({"velmora-print-*"}).size()); }

    ScratchFolder temporary;
    ScopedVariable temporaryFolder{"TMPDIR", temporary.Path().string()};
    TPrintSubmitter previous;
    std::vector<Handed> handed;
    std::string refusal;
    Lines lines;
    TtrReport report;
    std::vector<std::string> errors;
};

TEST_F(PrintJobs, TheQueueGetsTheWholeJobOnceAndACancelledOneNotAtAll) {
    int pages = 0;
    report.OnPrintPage = [&](TtrReport&, int, int count) { pages = count; };
    ASSERT_TRUE(report.Print());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].ticket.title, reinterpret_cast<const char*>(u8"Журнал"));  // in the print system's UTF-8
    EXPECT_TRUE(handed[0].content.starts_with("%PDF"));
    ASSERT_GT(pages, 2);
    int pageObjects = 0;
    for (std::size_t at = 0; (at = handed[0].content.find("/Type /Page\n", at)) != std::string::npos; ++at) {
        ++pageObjects;
    }
    EXPECT_EQ(pageObjects, pages);
    EXPECT_NE(std::ranges::find(handed[0].ticket.options, std::pair<std::string, std::string>{"sides", "one-sided"}),
              handed[0].ticket.options.end());

    report.OnPrintPage = [](TtrReport&, int page, int) {
        if (page == 2) Abort();  // Cancel in the progress window
    };
    EXPECT_FALSE(report.Print());
    EXPECT_EQ(report.LastResult(), TtrResult::Cancelled);
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(SpoolFiles(), 0);
}

// The progress window of a print counts its pages, as the print has them.
TEST_F(PrintJobs, ThePrintWindowShowsThePage) {
    std::string state;
    lines.onRow = [&](int row) {
        if (row != 200) return;
        if (auto* window = dynamic_cast<TWaitPrintForm*>(QApplication::activeModalWidget())) state = window->State;
    };
    std::string error;
    EXPECT_TRUE(PrintReportWithProgress(report, "Журнал"_cp, error)) << error;
    EXPECT_TRUE(state.starts_with("Страница "_cp)) << state;
}

// An export's window says so, and names the table and the file.
TEST_F(PrintJobs, TheExportWindowNamesTheTableAndTheFile) {
    const ScratchFolder folder;
    const std::string file = (folder / "journal.txt").string();
    report.Header.Text = "Журнал"_cp;
    std::string caption, texts;
    lines.onRow = [&](int row) {
        if (row != 200) return;
        if (auto* window = dynamic_cast<TWaitPrintForm*>(QApplication::activeModalWidget())) {
            caption = FromQt(window->windowTitle());
            texts = window->Action + "|" + window->Document + "|" + window->Target + "|" + window->State.substr(0, 10);
        }
    };
    std::string error;
    EXPECT_TRUE(ExportReportWithProgress(report, file, error)) << error;
    EXPECT_EQ(caption, "Экспорт"_cp);
    EXPECT_EQ(texts, "Экспорт в файл|Журнал|в\r"_cp + file + "|Выполнено "_cp);
}

// A job that fails on the way answers its reason, and Cancel in the window no reason at all; neither leaves a box.
TEST_F(PrintJobs, TheWindowTellsAFailureFromACancel) {
    const auto window = [] { return dynamic_cast<TWaitPrintForm*>(QApplication::activeModalWidget()); };
    lines.onRow = [](int row) {
        if (row == 100) throw Exception{"Запись повреждена"_cp};
    };
    std::string error;
    EXPECT_FALSE(PrintReportWithProgress(report, "Журнал"_cp, error));
    EXPECT_NE(error.find("Запись повреждена"_cp), std::string::npos) << error;
    lines.onRow = [&](int row) {
        if (row == 100 && window() != nullptr) window()->CancelButton().click();
    };
    EXPECT_FALSE(PrintReportWithProgress(report, "Журнал"_cp, error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_TRUE(handed.empty());
}

// Whatever a job throws, the report's handlers are its own again once the window has closed.
TEST_F(PrintJobs, AJobThatThrowsGivesTheReportItsHandlersBack) {
    lines.onRow = [](int row) {
        if (row == 100) throw 42;
    };
    std::string error;
    EXPECT_FALSE(PrintReportWithProgress(report, "Журнал"_cp, error));
    ASSERT_TRUE(report.OnError);
    report.OnError(report, "после печати"_cp);
    EXPECT_EQ(errors, std::vector<std::string>{"после печати"_cp});
}

TEST_F(PrintJobs, AQueueThatRefusesTheJobFailsThePrintWithItsReason) {
    refusal = "The printer or class does not exist.";
    EXPECT_FALSE(report.Print());
    EXPECT_EQ(report.LastResult(), TtrResult::Failed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("The printer or class does not exist"), std::string::npos);
    EXPECT_NE(errors[0].find("не принял задание"_cp), std::string::npos);
    EXPECT_FALSE(errors[0].ends_with('.')) << "the box that shows it adds the full stop";
}

}  // namespace
}  // namespace velmora
