// The base of the progress windows shown while a report or another document is printed or exported. The job runs
// when the window is first shown; the window shows the action, the document, the printer and the page or percentage,
// and Cancel stops the job at its next progress call without a message. Closing the window does nothing until the
// job is over.
//
//     class ExportProgress : public TWaitPrintForm {
//         void Execute() override { report.ExportToFile(file); }
//     };
#pragma once

#include <QLabel>
#include <QPushButton>
#include <string>

#include "desktop/common/forms/base_forms.h"

namespace velmora {

class TWaitPrintForm : public TExtendedForm {
public:
    explicit TWaitPrintForm(QWidget* parent = nullptr);

    std::string Action;
    std::string Document;
    std::string Target;  // "на\r" and the printer
    std::string State;
    int CancelCount() const { return cancelCount_; }
    bool CanClose() const { return canClose_; }

    virtual void Execute() {}
    virtual void PageProgress(int page, int pageCount);
    virtual void PercentProgress(int percent);
    // Shows the texts; with `resize` the window takes their size. Processes pending input, and raises the silent
    // abort when Cancel has been pressed.
    virtual void UpdateState(bool resize);

    QLabel& StateLabel() { return *label_; }
    QPushButton& CancelButton() { return *cancel_; }

    bool CloseQuery() override { return canClose_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Start();
    void Run();

    QLabel* label_;
    QPushButton* cancel_;
    int cancelCount_ = 0;
    bool canClose_ = false;
    bool started_ = false;
    std::int64_t lastUpdate_ = 0;
};

}  // namespace velmora
