#include "desktop/workbench/shell/output_pane.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

#include "core/log/log.h"
#include "platform/base/strings.h"
#include "platform/ui/qt_values.h"
#include "runtime/plcvm/lib/log_hooks.h"

namespace velmora {
namespace {

OutputPaneHost& Host() {
    static OutputPaneHost host;
    return host;
}

constexpr int kShownLevels = 7;  // information and more severe

}  // namespace

TOutputFrame::TOutputFrame(QWidget* parent) : QPlainTextEdit{parent} {
    setObjectName("OutputMemo");
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TOutputFrame::Clear() {
    sources_.clear();
    clear();
    repaint();
}

int TOutputFrame::Add(std::string_view text, std::unique_ptr<TOutputSource> source) {
    // A text of several lines keeps its source on its first one, and every later line its own.
    const int line = Count();
    appendPlainText(ToQt(text));
    sources_.push_back(std::move(source));
    sources_.resize(std::max<std::size_t>(sources_.size(), document()->blockCount()));
    return line;
}

std::string TOutputFrame::Line(int index) const {
    return FromQt(document()->findBlockByNumber(index).text());
}

void TOutputFrame::ShowSource(int line) {
    if (line < 0 || line >= Count() || sources_[line] == nullptr) return;
    try {
        sources_[line]->Show();
    } catch (...) {  // a line whose place has gone shows nothing
    }
}

void TOutputFrame::showEvent(QShowEvent* event) {
    // A pane that opens scrolls to its cursor, which follows the newest line to its end; the messages are shown from
    // where they begin, not from the end of a line wider than the pane.
    QPlainTextEdit::showEvent(event);
    if (!textCursor().hasSelection()) horizontalScrollBar()->setValue(0);
}

void TOutputFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        ShowSource(textCursor().blockNumber());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TOutputFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    ShowSource(cursorForPosition(event->position().toPoint()).blockNumber());
}

void SetOutputPaneHost(OutputPaneHost host) {
    Host() = std::move(host);
}

bool OutputShow(bool clear) {
    if (clear) OutputClear();
    return Host().show ? Host().show() : false;
}

void OutputClear() {
    if (Host().frame != nullptr) Host().frame->Clear();
}

int OutputAdd(std::string_view text) {
    return OutputAddSource(text, nullptr);
}

int OutputAddSource(std::string_view text, std::unique_ptr<TOutputSource> source) {
    return Host().frame != nullptr ? Host().frame->Add(text, std::move(source)) : -1;
}

int VmLogCallback(int level, std::string_view text) {
    OutputAdd(ReplaceLineBreaks(text));
    if (level <= kShownLevels) OutputShow(false);
    return 0;
}

void InstallVmLog() {
    VmSetLogLevel(kLogDebug);
    VmSetLogProc(VmLogCallback);
}

void RemoveVmLog() {
    VmSetLogProc(nullptr);
}

}  // namespace velmora
