#include "desktop/common/reports/wait_print_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "desktop/common/reports/report.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr std::int64_t kRefreshMilliseconds = 100;
constexpr std::size_t kShortestDocument = 11;
constexpr int kStartAnywayMilliseconds = 500;

std::int64_t Ticks() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string PrinterText() {
    const QString name = PrinterInstalled() ? ReportPrinter().printerName() : QString{};
    return "на\r"_cp + (name.isEmpty() ? std::string{"<Нет принтера>"_cp} : FromQt(name));
}

}  // namespace

TWaitPrintForm::TWaitPrintForm(QWidget* parent)
    : TExtendedForm{parent},
      Action{"Вывод на печать"_cp},
      Target{PrinterText()},
      label_{new QLabel},
      cancel_{new QPushButton{ToQt("Отмена"_cp)}} {
    setWindowTitle(ToQt("Печать"_cp));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    label_->setAlignment(Qt::AlignHCenter);
    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(label_, 1, Qt::AlignHCenter);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SetCancelButton(cancel_);  // Esc cancels the job too
    connect(cancel_, &QPushButton::clicked, this, [this] { ++cancelCount_; });
}

// The job starts once the window has shown its texts: a window is painted only when it is on the screen, which
// comes after it is shown. Should no paint come (a window manager that keeps it hidden), the job starts anyway.
void TWaitPrintForm::showEvent(QShowEvent* event) {
    TExtendedForm::showEvent(event);
    if (started_) return;
    label_->installEventFilter(this);
    QTimer::singleShot(kStartAnywayMilliseconds, this, [this] { Start(); });
}

bool TWaitPrintForm::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = TExtendedForm::eventFilter(watched, event);
    if (watched == label_ && event->type() == QEvent::Paint) QTimer::singleShot(0, this, [this] { Start(); });
    return handled;
}

void TWaitPrintForm::Start() {
    if (std::exchange(started_, true)) return;
    label_->removeEventFilter(this);
    Run();
}

// Whatever happens, the window may close afterwards, and does.
void TWaitPrintForm::Run() {
    repaint();
    const bool done = Guarded([this] { Execute(); });
    canClose_ = true;
    QTimer::singleShot(0, this, [this, done] {
        if (done) return SetModalResult(TModalResult::mrOk);
        close();
    });
}

void TWaitPrintForm::PageProgress(int page, int pageCount) {
    State = Format("Страница %d из %d"_cp, page, pageCount);
    UpdateState(false);
}

void TWaitPrintForm::PercentProgress(int percent) {
    const std::string state = Format("Выполнено %d%%"_cp, percent);
    const std::int64_t now = Ticks();
    const bool due = std::abs(now - lastUpdate_) > kRefreshMilliseconds;
    if (!due && state == State) return;
    State = state;
    lastUpdate_ = now;
    UpdateState(false);
}

void TWaitPrintForm::UpdateState(bool resize) {
    std::string document = Document;
    const auto fill = [&] {
        label_->setText(ToQt(Format("%s\r%s\r%s\r%s", Action, document, Target, State)).replace('\r', '\n'));
        label_->adjustSize();
    };
    fill();
    const int screenWidth = screen() != nullptr ? screen()->availableGeometry().width() : 1024;
    const int room = screenWidth - 3 * std::max(label_->x(), 8);
    while (document.size() >= kShortestDocument && label_->width() > room) {
        document = document.substr(0, document.size() - 4) + "...";
        fill();
    }
    if (resize) adjustSize();
    repaint();
    QApplication::processEvents();
    if (cancelCount_ > 0) Abort();
}

}  // namespace velmora
