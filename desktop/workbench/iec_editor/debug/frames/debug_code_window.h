// The window in which the compiler shows its intermediate results while a diagnostic dump is switched on in the
// build: a tree or a text, shown modally, so that the compilation waits until the user closes it with Esc.
#pragma once

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "desktop/common/forms/base_forms.h"
#include "desktop/iec/compiler/compile.h"
#include "desktop/iec/compiler/diagnostics/compiler_dumps.h"

namespace velmora {

class TfmDebugCode : public TExtendedForm, public IDumpWindow {
public:
    explicit TfmDebugCode(QWidget* parent = nullptr);

    QTreeWidget& Tree() const { return *tree_; }
    QPlainTextEdit& Memo() const { return *memo_; }

    void ShowTree(std::string_view caption, const std::vector<TDumpItem>& items) override;
    void ShowText(std::string_view caption, const std::vector<std::string>& lines) override;
    // F12 in the tree: its items, a line each, into "ControlTree.txt" of the temporary folder; an error box when the
    // file cannot be written.
    void SaveTree();

protected:
    bool PreviewKey(QKeyEvent& key) override;

private:
    void Present(QWidget& shown, std::string_view caption);

    QTreeWidget* tree_;
    QPlainTextEdit* memo_;
    QListWidget* listView_;  // no dump fills it
};

// Made on first use, and kept until the program ends.
TfmDebugCode& GetDebugCodeForm();

// The events with the dump observer when a dump is switched on.
TCompileEvents WithCompilerDumps(TCompileEvents events);

}  // namespace velmora
