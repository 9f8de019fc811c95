#include "desktop/workbench/iec_editor/debug/frames/debug_code_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "desktop/common/messages/message_boxes.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr QSize kWindowSize{640, 520};

void AddItems(QTreeWidgetItem& parent, const std::vector<TDumpItem>& items) {
    for (const TDumpItem& item : items) {
        auto* const entry = new QTreeWidgetItem{&parent, QStringList{ToQt(item.text)}};
        AddItems(*entry, item.children);
    }
}

// The lines of a tree widget's items, each indented by a tab for its level.
void CollectLines(const QTreeWidgetItem& item, int level, std::string& text) {
    for (int i = 0; i < item.childCount(); ++i) {
        const QTreeWidgetItem& child = *item.child(i);
        text += std::string(static_cast<std::size_t>(level), '\t') + FromQt(child.text(0)) + "\r\n";
        CollectLines(child, level + 1, text);
    }
}

}  // namespace

TfmDebugCode::TfmDebugCode(QWidget* parent)
    : TExtendedForm{parent}, tree_{new QTreeWidget}, memo_{new QPlainTextEdit}, listView_{new QListWidget} {
    setObjectName("fmDebugCode");
    setWindowTitle("fmDebugCode");
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    tree_->setObjectName("Tree");
    tree_->setHeaderHidden(true);
    memo_->setObjectName("Memo");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font{"Courier New"};
    font.setStyleHint(QFont::Monospace);
    memo_->setFont(font);
    listView_->setObjectName("ListView");
    for (QWidget* const control : std::initializer_list<QWidget*>{tree_, memo_, listView_}) {
        layout->addWidget(control);
        control->hide();
    }
    SetKeyPreview(true);
    resize(kWindowSize);
}

bool TfmDebugCode::PreviewKey(QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key.key() == Qt::Key_A && modifiers == Qt::ControlModifier) {
        memo_->selectAll();
        return true;
    }
    if (key.key() == Qt::Key_F12 && tree_->hasFocus()) {
        SaveTree();
        return true;
    }
    return TExtendedForm::PreviewKey(key);
}

void TfmDebugCode::SaveTree() {
    std::string text;
    CollectLines(*tree_->invisibleRootItem(), 0, text);
    const std::filesystem::path file = TemporaryFolder() / "ControlTree.txt";
    if (!ReplaceFile(file, text)) ShowErrorFmt("Не удается записать файл %s"_cp, FromUtf8(file.string()));
}

void TfmDebugCode::Present(QWidget& shown, std::string_view caption) {
    setWindowTitle(ToQt(caption));
    for (QWidget* const control : std::initializer_list<QWidget*>{tree_, memo_, listView_})
        control->setVisible(control == &shown);
    shown.setFocus();
    ShowModal();
}

void TfmDebugCode::ShowTree(std::string_view caption, const std::vector<TDumpItem>& items) {
    tree_->clear();
    AddItems(*tree_->invisibleRootItem(), items);
    tree_->expandAll();
    Present(*tree_, caption);
}

void TfmDebugCode::ShowText(std::string_view caption, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    memo_->setPlainText(ToQt(text));
    Present(*memo_, caption);
}

TfmDebugCode& GetDebugCodeForm() {
    static QPointer<TfmDebugCode> form;
    if (form == nullptr) {
        // Owned by the application, so it goes with it.
        form = new TfmDebugCode;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
    }
    return *form;
}

TCompileEvents WithCompilerDumps(TCompileEvents events) {
    if (CompilerDumpSwitches().none()) return events;
    static TDumpObserver* const observer = [] {
        struct Window : IDumpWindow {
            void ShowTree(std::string_view caption, const std::vector<TDumpItem>& items) override {
                GetDebugCodeForm().ShowTree(caption, items);
            }
            void ShowText(std::string_view caption, const std::vector<std::string>& lines) override {
                GetDebugCodeForm().ShowText(caption, lines);
            }
        };
        static Window window;
        static TDumpObserver dumps{window};
        return &dumps;
    }();
    events.observer = observer;
    return events;
}

}  // namespace velmora
