#include "desktop/designer/inspector/tree_edit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "desktop/designer/properties/editor_buttons.h"
#include "platform/controls/services/beep.h"
#include "platform/controls/services/timer.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

bool IsTyping(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace) return true;
    if (event.modifiers().testFlag(Qt::ControlModifier)) return event.key() == Qt::Key_V || event.key() == Qt::Key_X;
    const QString text = event.text();
    return !text.isEmpty() && text.front().unicode() >= ' ';
}

bool CtrlAlone(const QKeyEvent& event) {
    return (event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
}

}  // namespace

// The list

namespace {

// Lets the editor draw the entries, such as colour swatches.
class ListItemPainter : public QStyledItemDelegate {
public:
    ListItemPainter(TVTCustomEditor*& editor, QObject* parent) : QStyledItemDelegate{parent}, editor_{editor} {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        if (editor_ != nullptr &&
            editor_->DrawListItem(*painter, option.rect, FromQt(index.data().toString()), selected))
            return;
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    TVTCustomEditor*& editor_;
};

}  // namespace

TTreeListBox::TTreeListBox(TVTCustomEditor*& editor) : QListWidget{nullptr} {
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // it is made as wide as its entries
    setItemDelegate(new ListItemPainter{editor, this});
}

void TTreeListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape) {
        searchText_.clear();
        if (event->key() == Qt::Key_Backspace) return;
        return QListWidget::keyPressEvent(event);
    }
    const QString text = event->text();
    if (text.isEmpty() || text.front().unicode() < ' ') return QListWidget::keyPressEvent(event);
    const auto now = timers::Now();
    if (now - lastKey_ > kSearchPause) searchText_.clear();
    lastKey_ = now;
    if (searchText_.size() < kSearchLimit) searchText_ += text;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text().startsWith(searchText_, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            break;
        }
    }
}

void TTreeListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (onClose) onClose(rect().contains(event->position().toPoint()));
}

// The edit

TCustomTreeEdit::TCustomTreeEdit(TVTCustomEditor& editor, QWidget* parent) : QLineEdit{parent}, editor_{&editor} {
    setFrame(false);
    setAutoFillBackground(true);
    setMouseTracking(true);  // the button takes the arrow cursor
}

TCustomTreeEdit::~TCustomTreeEdit() {
    delete list_;
}

void TCustomTreeEdit::SetButtonStyle(TTreeEditButton style) {
    buttonStyle_ = style;
    constexpr int kButtonGap = 4;
    const QWidget* const tree = editor_ != nullptr ? editor_->Tree() : nullptr;
    setTextMargins(tree != nullptr ? TextMargin(*tree) : 0, 0,
                   style == TTreeEditButton::None ? 0 : ButtonRect().width() + kButtonGap, 0);
    update();
}

int TCustomTreeEdit::TextMargin(const QWidget& tree) {
    // The margin the item views put before a cell's text.
    return tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
}

void TCustomTreeEdit::SetHot(bool hot) {
    if (hot == hot_) return;
    hot_ = hot;
    if (buttonStyle_ != TTreeEditButton::None) update(ButtonRect());
}

QRect TCustomTreeEdit::ButtonRect() const {
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {width() - side, 0, side, height()};
}

bool TCustomTreeEdit::CanEdit() const {
    return !isReadOnly() && editor_ != nullptr && editor_->CanEditText();
}

void TCustomTreeEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (buttonStyle_ == TTreeEditButton::None) return;
    QPainter painter{this};
    const QRect area = ButtonRect();
    painter.translate(area.topLeft());
    PainterCanvas canvas{painter, TRect::At({}, {area.width(), area.height()})};
    const TRect button = TRect::At({}, {area.width(), area.height()});
    if (buttonStyle_ == TTreeEditButton::Ellipsis) {
        DrawEllipsisButton(canvas, button, pressed_, hot_);
    } else {
        DrawComboButton(canvas, button, pressed_, hot_);
    }
}

void TCustomTreeEdit::PassToTree(QKeyEvent* event, bool withModifiers) {
    QTreeView* const tree = editor_ != nullptr ? editor_->Tree() : nullptr;
    if (tree == nullptr) return;
    QKeyEvent passed{QEvent::KeyPress, event->key(), withModifiers ? event->modifiers() : Qt::NoModifier};
    QCoreApplication::sendEvent(tree, &passed);
}

void TCustomTreeEdit::keyPressEvent(QKeyEvent* event) {
    // The cell keeps no history of its own: the text goes back only by Escape.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) return;
    if (!CanEdit() && IsTyping(*event)) {
        Beep();
        return;
    }
    // What the cell can't use of Insert and Delete is the tree's: it adds and removes rows with them.
    const bool shifted = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
    if ((event->key() == Qt::Key_Insert && (!CanEdit() || shifted)) || (event->key() == Qt::Key_Delete && !CanEdit())) {
        return PassToTree(event, true);
    }
    if (event->key() == Qt::Key_Insert) return;  // a plain Insert means nothing to the text, nor to the tree here
    QLineEdit::keyPressEvent(event);
}

void TCustomTreeEdit::mousePressEvent(QMouseEvent* event) {
    if (buttonStyle_ != TTreeEditButton::None && ButtonRect().contains(event->position().toPoint())) {
        if (DroppedDown()) return CloseUp(false);
        pressed_ = true;
        tracking_ = true;
        update();
        if (IsListStyle()) DropDown();
        return;
    }
    if (DroppedDown()) CloseUp(false);
    QLineEdit::mousePressEvent(event);
}

void TCustomTreeEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    const bool overButton = buttonStyle_ != TTreeEditButton::None && ButtonRect().contains(event->position().toPoint());
    setCursor(overButton ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (tracking_) {
        if (DroppedDown() && list_->geometry().contains(global)) {
            // From here the list has the mouse, as though it had been pressed there.
            tracking_ = false;
            pressed_ = false;
            listMouse_ = true;
        } else if (const bool inside = ButtonRect().contains(event->position().toPoint()); inside != pressed_) {
            pressed_ = inside;
        }
        update();
    }
    if (listMouse_ && DroppedDown()) {
        if (QListWidgetItem* const item = list_->itemAt(list_->viewport()->mapFromGlobal(global))) {
            list_->setCurrentItem(item);
        }
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TCustomTreeEdit::mouseReleaseEvent(QMouseEvent* event) {
    tracking_ = false;
    if (std::exchange(listMouse_, false) && DroppedDown()) {
        pressed_ = false;
        return CloseUp(list_->rect().contains(list_->mapFromGlobal(event->globalPosition().toPoint())));
    }
    const bool wasPressed = std::exchange(pressed_, false);
    update();
    if (wasPressed && buttonStyle_ == TTreeEditButton::Ellipsis && ButtonRect().contains(event->position().toPoint()) &&
        editor_ != nullptr) {
        RunButtonAction();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TCustomTreeEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (buttonStyle_ != TTreeEditButton::None && ButtonRect().contains(event->position().toPoint())) return;
    if (editor_ == nullptr) return;
    if (buttonStyle_ == TTreeEditButton::Ellipsis) return RunButtonAction();
    if (IsListStyle() && !DroppedDown()) {
        if (buttonActionActive_) return;
        // The next value may come from a dialog, which takes the focus as a button's does.
        const QPointer<TCustomTreeEdit> self{this};
        std::string value = FromQt(text());
        const std::string before = value;
        buttonActionActive_ = true;
        editor_->NextValue(value);
        if (!self) return;
        buttonActionActive_ = false;
        if (value != before) {
            setText(ToQt(value));
            selectAll();
            KeepTypedMark();
        }
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void TCustomTreeEdit::RunButtonAction() {
    if (editor_ == nullptr || buttonActionActive_) return;
    const QPointer<TCustomTreeEdit> self{this};
    buttonActionActive_ = true;
    editor_->ButtonClick();
    if (self) buttonActionActive_ = false;
}

// Setting the text clears the mark of typing; a text given by the list or a double click that is not stored yet is
// held as typing is, so that Undo never reaches the view under it.
void TCustomTreeEdit::KeepTypedMark() {
    if (editor_ != nullptr) setModified(editor_->WaitsToBeStored());
}

void TCustomTreeEdit::focusOutEvent(QFocusEvent* event) {
    if (DroppedDown()) CloseUp(false);
    QLineEdit::focusOutEvent(event);
}

void TCustomTreeEdit::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu{createStandardContextMenu()};
    const bool editable = CanEdit();
    for (QAction* const action : menu->actions()) {
        const QString name = action->objectName();
        if (name == "edit-undo" || name == "edit-redo") action->setEnabled(false);
        if (!editable && (name == "edit-cut" || name == "edit-paste" || name == "edit-delete"))
            action->setEnabled(false);
    }
    menu->exec(event->globalPos());
}

bool TCustomTreeEdit::event(QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) SetHot(event->type() == QEvent::Enter);
    // With no history of its own the cell claims no undo key: the window's Undo takes it, as it takes the menu's.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* const key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* const key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers().testFlag(Qt::AltModifier);
        if (IsListStyle() && alt && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            if (DroppedDown()) {
                CloseUp(true);
            } else {
                DropDown();
            }
            return true;
        }
        if (DroppedDown()) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                CloseUp(true);
            } else if (key->key() == Qt::Key_Escape) {
                CloseUp(false);
            } else {
                QCoreApplication::sendEvent(list_, key);
            }
            return true;
        }
        const bool moves = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
                           key->key() == Qt::Key_PageDown;
        if (moves) {
            // Only Ctrl alone moves in the tree; a plain arrow must not end the edit by moving the row.
            if (CtrlAlone(*key)) PassToTree(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TCustomTreeEdit::DropDown() {
    if (!IsListStyle() || DroppedDown() || editor_ == nullptr) return;
    if (list_ == nullptr) {
        list_ = new TTreeListBox{editor_};
        list_->onClose = [this](bool accept) { CloseUp(accept); };
    }
    list_->setFont(font());
    list_->clear();
    std::vector<std::string> items;
    editor_->GetListItems(items);
    for (const std::string& item : items) list_->addItem(ToQt(item));
    if (const std::optional<int> row = editor_->ListRowOf(FromQt(text())); row && *row >= 0 && *row < list_->count()) {
        list_->setCurrentRow(*row);
    } else if (const QList<QListWidgetItem*> same = list_->findItems(text(), Qt::MatchFixedString); !same.isEmpty()) {
        list_->setCurrentItem(same.front());
    }
    if (!editor_->PlaceList(*this, *list_)) PositionList();
    list_->show();
    update();
    setFocus();
}

void TCustomTreeEdit::PositionList() {
    const QScreen* const screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect{0, 0, 1024, 768};
    const int itemHeight = std::max(list_->sizeHintForRow(0), fontMetrics().height());
    const int count = list_->count();
    int width = 100;
    if (count > 0) {
        width = 0;
        for (int row = 0; row < count; ++row)
            width = std::max(width, fontMetrics().horizontalAdvance(list_->item(row)->text()));
        width += 6;
        // The view sets the entries' texts in from their edges by more than that.
        width = std::max(width, list_->sizeHintForColumn(0));
    }
    int rows = dropDownCount_ > 0 ? dropDownCount_ : std::max(1, work.height() / 3 / std::max(itemHeight, 1));
    rows = count == 0 ? 1 : std::min(rows, count);
    // That is the room inside: the frame and a vertical scroll bar come on top.
    const int outside = 2 * list_->frameWidth() + (rows < count ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    width = std::max(width + outside, this->width());
    const int height = rows * itemHeight + 2 * list_->frameWidth();
    const QPoint corner = mapToGlobal(QPoint{this->width() - width, this->height()});
    int top = corner.y();
    if (top + height > work.bottom()) top = mapToGlobal(QPoint{0, 0}).y() - height;
    list_->setGeometry(corner.x(), top, width, height);
}

void TCustomTreeEdit::CloseUp(bool accept) {
    if (!DroppedDown()) return;
    list_->hide();
    update();
    if (accept && list_->currentItem() != nullptr) {
        setText(list_->currentItem()->text());
        selectAll();
        const QPointer<TCustomTreeEdit> self{this};
        if (editor_ != nullptr) editor_->ListChosen();
        if (self) KeepTypedMark();
    }
}

// The edit link

TVTCustomEditor::~TVTCustomEditor() {
    if (edit_) edit_->Detach();
}

bool TVTCustomEditor::DoGetReadOnly() {
    bool readOnly = false;
    if (OnGetReadOnly) OnGetReadOnly(readOnly);
    return readOnly;
}

std::string TVTCustomEditor::GetText() {
    return edit_ ? FromQt(edit_->text()) : std::string{};
}

bool TVTCustomEditor::SetupEdit(bool readOnly, int mode, TTreeEditButton button) {
    if (mode != 0) edit_->SetButtonStyle(readOnly ? TTreeEditButton::None : button);
    edit_->setReadOnly(readOnly || mode != 2);
    return mode != 0;
}

bool TVTCustomEditor::PrepareEdit(QTreeView& tree, const QModelIndex& index, QWidget* parent) {
    if (busy_) return false;
    tree_ = &tree;
    index_ = index;
    delete edit_.data();
    edit_ = new TCustomTreeEdit{*this, parent};
    edit_->setFont(tree.font());
    edit_->setText(index.data(Qt::EditRole).toString());
    if (PrepareControl()) return true;
    delete edit_.data();
    return false;
}

bool TVTCustomEditor::BeginEdit() {
    if (busy_ || !edit_) return false;
    edit_->show();
    edit_->SetHot(edit_->rect().contains(edit_->mapFromGlobal(QCursor::pos())));
    edit_->selectAll();
    edit_->setFocus();
    oldText_ = GetText();
    return true;
}

bool TVTCustomEditor::EndEdit() {
    if (busy_) return false;
    busy_ = true;
    // A message about the text takes the focus while it is open, and the window has it back only later: the keys
    // belong to the tree all the same, or they would go to whatever control comes next in the window.
    const bool hadFocus = edit_ && edit_->hasFocus();
    if (IsModified()) ApplyText(GetText());
    HideEdit(hadFocus);
    busy_ = false;
    return true;
}

bool TVTCustomEditor::CancelEdit() {
    if (busy_) return false;
    busy_ = true;
    HideEdit();
    busy_ = false;
    AfterCancel();
    return true;
}

void TVTCustomEditor::HideEdit(bool hadFocus) {
    if (!edit_ || !edit_->isVisible()) return;
    hadFocus = hadFocus || edit_->hasFocus();
    edit_->CloseUp(false);
    edit_->hide();
    if (hadFocus && tree_) tree_->setFocus();
}

// The delegate

TTreeEditDelegate::TTreeEditDelegate(QTreeView& tree, Factory factory)
    : QStyledItemDelegate{&tree}, tree_{tree}, factory_{std::move(factory)} {}

QWidget* TTreeEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                         const QModelIndex& index) const {
    std::unique_ptr<TVTCustomEditor> link = factory_ ? factory_(index) : nullptr;
    if (!link || !link->PrepareEdit(tree_, index, parent)) return nullptr;
    retired_.reset();
    current_ = std::move(link);
    return current_->Edit();
}

void TTreeEditDelegate::setEditorData(QWidget* /*editor*/, const QModelIndex& /*index*/) const {
    if (current_ && current_->OldText().empty() && current_->Edit() != nullptr && !current_->Edit()->isVisible())
        current_->BeginEdit();
}

void TTreeEditDelegate::setModelData(QWidget* /*editor*/, QAbstractItemModel* /*model*/,
                                     const QModelIndex& /*index*/) const {
    if (current_) current_->EndEdit();
}

void TTreeEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& /*index*/) const {
    editor->setGeometry(option.rect.adjusted(0, 0, -1, 0));
    if (auto* const edit = dynamic_cast<TCustomTreeEdit*>(editor)) edit->SetButtonStyle(edit->ButtonStyle());
}

void TTreeEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (current_ && current_->Edit() == editor) retired_ = std::move(current_);
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool TTreeEditDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* const edit = dynamic_cast<TCustomTreeEdit*>(object);
    if (edit != nullptr && event->type() == QEvent::FocusOut) {
        if (edit->DroppedDown()) edit->CloseUp(false);
        // The dialog of a button action takes the focus: the edit must outlive it to receive its result.
        if (edit->ButtonActionActive() || !edit->isVisible()) return false;
    }
    if (edit == nullptr || !current_ || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    auto* const key = static_cast<QKeyEvent*>(event);
    if (edit->DroppedDown()) return false;  // the edit hands the keys to its list
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (key->modifiers().testFlag(Qt::ControlModifier) && edit->ButtonStyle() == TTreeEditButton::Ellipsis) {
                edit->RunButtonAction();
                return true;
            }
            emit commitData(edit);
            emit closeEditor(edit, NoHint);
            return true;
        case Qt::Key_Escape:
            current_->CancelEdit();
            emit closeEditor(edit, NoHint);
            return true;
        default: return QStyledItemDelegate::eventFilter(object, event);
    }
}

}  // namespace velmora
