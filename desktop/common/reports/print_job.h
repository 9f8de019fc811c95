// A print job that reaches the printer's queue only when it has ended well. Its pages go to a temporary PDF file,
// which the queue of the print system takes at the end: a job that is cancelled or fails midway leaves nothing
// there, and a queue that refuses the file (stopped accepting, removed meanwhile) fails the job with the print
// system's reason instead of being reported as printed. A printer set to print into a file is painted on directly.
//
//     TPrintJob job{ReportPrinter()};
//     job.Painter().drawText(...);
//     job.NewPage();
//     job.Finish();  // throws when the queue refuses the job; without it the job is dropped
#pragma once

#include <QPainter>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QPrinter;

namespace velmora {

// What is handed to the print system at the end of a job.
struct TSpoolTicket {
    std::string printer;  // the queue, without an instance name
    std::string title;
    std::string file;  // a PDF file, removed after the hand-over
    std::vector<std::pair<std::string, std::string>> options;
};

// Hands a finished job to the print system; false with the reason (CP1251) when it refuses the job. The program's own
// is the print system's client library; SetPrintSubmitter puts another in place and gives back the one before.
using TPrintSubmitter = std::function<bool(const TSpoolTicket& ticket, std::string& reason)>;
TPrintSubmitter SetPrintSubmitter(TPrintSubmitter submitter);

class TPrintJob {
public:
    // Begins the job on the printer with its page layout, resolution and document name.
    explicit TPrintJob(QPrinter& printer);
    // A job not finished is dropped.
    ~TPrintJob();
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;

    QPagedPaintDevice& Device();
    QPainter& Painter() { return painter_; }
    void NewPage();
    void Finish();

private:
    QPrinter& printer_;
    std::unique_ptr<QPrinter> spool_;  // none when the printer prints into its own file
    std::string spoolFile_;
    QPainter painter_;
    bool finished_ = false;
};

}  // namespace velmora
