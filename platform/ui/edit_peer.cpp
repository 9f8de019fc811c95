#include "platform/ui/edit_peer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>

#include "platform/base/strings.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/controls/win_control.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kLongestLine = 32767;

Qt::Alignment AlignmentOf(const TCustomEdit& edit) {
    if (edit.Alignment() == TAlignment::taCenter) return Qt::AlignHCenter;
    return edit.Alignment() == TAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
}

template <class Editor>
class PeerOf : public EditPeer {
public:
    PeerOf(TCustomEdit& edit, QWidget& host) : edit_{edit}, editor_{new Editor{&host}} {
        editor_->setFocusPolicy(Qt::ClickFocus);
        editor_->setAcceptDrops(false);
        editor_->setAutoFillBackground(true);
    }

    ~PeerOf() override {
        if (!editor_) return;
        editor_->blockSignals(true);
        if (OnClosing) OnClosing();
        editor_->hide();
        editor_->deleteLater();
    }

    QWidget& Widget() const override { return *editor_; }

    void Sync() override {
        const TRect area = edit_.TextArea().Moved(edit_.ClientOrigin());
        const TRect seen = area.Intersection(edit_.VisibleClientArea()).Moved(-area.TopLeft());
        editor_->setGeometry(ToQt(area));
        // An empty mask would mean none, and a hidden widget would lose the focus.
        editor_->setMask(seen.Empty() ? QRect{-1, -1, 1, 1} : ToQt(seen));

        QPalette palette = editor_->palette();
        palette.setColor(QPalette::Base, ToQt(edit_.Color()));
        palette.setColor(QPalette::Text, ToQt(edit_.Font().Color()));
        editor_->setPalette(palette);
        editor_->setFont(ToQt(edit_.Font().Data()));
        editor_->setReadOnly(edit_.ReadOnly());
        editor_->show();
    }

    void Undo() override { editor_->undo(); }

protected:
    TCustomEdit& edit_;
    QPointer<Editor> editor_;
};

class LinePeer : public PeerOf<QLineEdit> {
public:
    LinePeer(TCustomEdit& edit, QWidget& host) : PeerOf{edit, host} {
        editor_->setFrame(false);
        QObject::connect(editor_, &QLineEdit::textEdited,
                         [&edit](const QString& text) { Guarded([&] { edit.TextEdited(FromQt(text)); }); });
    }

    void Sync() override {
        PeerOf::Sync();
        editor_->setAlignment(AlignmentOf(edit_));
        editor_->setEchoMode(edit_.Password() ? QLineEdit::Password : QLineEdit::Normal);
        const int limit = edit_.MaxLength() > 0 ? edit_.MaxLength() : kLongestLine;
        if (editor_->maxLength() != limit) editor_->setMaxLength(limit);
    }

    void SetText(std::string_view text) override { editor_->setText(ToQt(text)); }

    TTextSelection Selection() const override {
        if (!editor_->hasSelectedText()) return {editor_->cursorPosition(), 0};
        return {editor_->selectionStart(), editor_->selectionLength()};
    }

    void Select(TTextSelection selection) override {
        editor_->setCursorPosition(selection.start);
        editor_->cursorForward(true, selection.length);
    }

    void ReplaceSelection(std::string_view text) override { editor_->insert(ToQt(text)); }
    bool CanUndo() const override { return editor_->isUndoAvailable(); }

    void PlaceCaret(TPoint screenPoint) override {
        editor_->setCursorPosition(editor_->cursorPositionAt(editor_->mapFromGlobal(ToQt(screenPoint))));
    }
};

// Qt counts a line break as one character, and we as two.
class LinesPeer : public PeerOf<QPlainTextEdit> {
public:
    LinesPeer(TCustomEdit& edit, QWidget& host) : PeerOf{edit, host} {
        editor_->setFrameShape(QFrame::NoFrame);
        editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor_->document()->setDocumentMargin(1);
        QObject::connect(editor_, &QPlainTextEdit::textChanged, [this] { Guarded([this] { Edited(); }); });
    }

    QWidget& MouseWidget() const override { return *editor_->viewport(); }

    void Sync() override {
        const QSignalBlocker quiet{editor_};
        PeerOf::Sync();
        editor_->setLineWrapMode(edit_.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        QTextOption option = editor_->document()->defaultTextOption();
        if (option.alignment() == AlignmentOf(edit_)) return;
        option.setAlignment(AlignmentOf(edit_));
        editor_->document()->setDefaultTextOption(option);
    }

    void SetText(std::string_view text) override {
        const QSignalBlocker quiet{editor_};
        editor_->setPlainText(ToQt(text));
    }

    TTextSelection Selection() const override {
        const int start = OurPosition(editor_->textCursor().selectionStart());
        return {start, OurPosition(editor_->textCursor().selectionEnd()) - start};
    }

    void Select(TTextSelection selection) override {
        QTextCursor cursor = editor_->textCursor();
        cursor.setPosition(QtPosition(selection.start));
        cursor.setPosition(QtPosition(selection.start + selection.length), QTextCursor::KeepAnchor);
        editor_->setTextCursor(cursor);
    }

    void ReplaceSelection(std::string_view text) override { editor_->insertPlainText(ToQt(text)); }
    bool CanUndo() const override { return editor_->document()->isUndoAvailable(); }

    void PlaceCaret(TPoint screenPoint) override {
        editor_->setTextCursor(editor_->cursorForPosition(MouseWidget().mapFromGlobal(ToQt(screenPoint))));
    }

private:
    int OurPosition(int position) const {
        return position + static_cast<int>(editor_->toPlainText().left(position).count('\n'));
    }

    int QtPosition(int position) const {
        return static_cast<int>(ReplaceStr(edit_.Text().substr(0, position), kLineBreak, "\n").size());
    }

    void Edited() {
        const std::string text = ReplaceStr(FromQt(editor_->toPlainText()), "\n", kLineBreak);
        const bool tooLong = edit_.MaxLength() > 0 && std::ssize(text) > edit_.MaxLength();
        if (!tooLong || text.size() <= edit_.Text().size()) return edit_.TextEdited(text);
        SetText(edit_.Text());
        editor_->moveCursor(QTextCursor::End);
    }
};

}  // namespace

std::unique_ptr<EditPeer> MakeEditPeer(TCustomEdit& edit, QWidget& host) {
    if (edit.MultiLine()) return std::make_unique<LinesPeer>(edit, host);
    return std::make_unique<LinePeer>(edit, host);
}

}  // namespace velmora
