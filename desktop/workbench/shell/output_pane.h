// The pane of the workbench's messages: configuration check, compilers, the virtual machine's log. A line may have a
// source, which Enter, Space or a double click on the line shows.
#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/format.h"

namespace velmora {

class TOutputSource {
public:
    virtual ~TOutputSource() = default;
    // Brings the user to the place the line is about.
    virtual void Show() = 0;
};

class TOutputFrame : public QPlainTextEdit {
public:
    explicit TOutputFrame(QWidget* parent = nullptr);

    void Clear();
    // The pane takes the source, which may be null. Returns the line's index.
    int Add(std::string_view text, std::unique_ptr<TOutputSource> source = nullptr);
    int Count() const { return static_cast<int>(sources_.size()); }
    std::string Line(int index) const;
    // Runs the line's source; a source that fails leaves everything as it is.
    void ShowSource(int line);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::vector<std::unique_ptr<TOutputSource>> sources_;
};

// The pane of the main window, reached through these; set by the window while it exists. `show` makes the panel
// visible and tells whether it was.
struct OutputPaneHost {
    TOutputFrame* frame = nullptr;
    std::function<bool()> show;
};
void SetOutputPaneHost(OutputPaneHost host);

bool OutputShow(bool clear);
void OutputClear();
int OutputAdd(std::string_view text);
int OutputAddSource(std::string_view text, std::unique_ptr<TOutputSource> source);
template <class... Args>
void OutputAddFmt(std::string_view format, const Args&... args) {
    OutputAdd(Format(format, args...));
}
template <class... Args>
void OutputAddFmtSource(std::unique_ptr<TOutputSource> source, std::string_view format, const Args&... args) {
    OutputAddSource(Format(format, args...), std::move(source));
}

// The virtual machine's log: one line with its line breaks as blanks; levels up to information show the pane.
int VmLogCallback(int level, std::string_view text);
// The machine's log into the pane down to its debug lines, which carry a program's run-time errors; the dump of
// every point it loads stays out.
void InstallVmLog();
void RemoveVmLog();

}  // namespace velmora
