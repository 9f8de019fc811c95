// In-place editing of one cell of any QTreeView: a borderless edit over the cell, optionally with a drop-down list
// or an ellipsis button at its right end. A descendant of TVTCustomEditor says per cell whether it is editable, which
// button it gets, which values the list offers and how a new text is stored; TTreeEditDelegate puts it on a view.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class TVTCustomEditor;

enum class TTreeEditButton : std::uint8_t { None = 0, DropDown = 1, Ellipsis = 2, DropDownList = 3 };

// The drop-down list: a frameless pop-up that finds an entry by the first letters typed.
class TTreeListBox : public QListWidget {
public:
    static constexpr std::chrono::milliseconds kSearchPause{2000};
    static constexpr int kSearchLimit = 32;

    explicit TTreeListBox(TVTCustomEditor*& editor);
    std::function<void(bool accept)> onClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString searchText_;
    std::chrono::steady_clock::time_point lastKey_{};
};

// The edit control over the cell.
class TCustomTreeEdit : public QLineEdit {
public:
    TCustomTreeEdit(TVTCustomEditor& editor, QWidget* parent);
    ~TCustomTreeEdit() override;

    TTreeEditButton ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(TTreeEditButton style);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count) { dropDownCount_ = count; }
    bool DroppedDown() const { return list_ != nullptr && list_->isVisible(); }
    TTreeListBox* ListBox() const { return list_; }
    QRect ButtonRect() const;
    // Not read-only and the editor lets the text be typed.
    bool CanEdit() const;
    void DropDown();
    void CloseUp(bool accept);
    void Detach() { editor_ = nullptr; }
    // While the editor's button action runs (a dialog, as a rule) the edit stays open whatever has the focus.
    bool ButtonActionActive() const { return buttonActionActive_; }
    void RunButtonAction();
    // The cursor is over the edit: the button is drawn hot.
    bool Hot() const { return hot_; }
    void SetHot(bool hot);
    // Where the cell's text starts in the tree, so that the edited text stays in its place.
    static int TextMargin(const QWidget& tree);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    void KeepTypedMark();
    bool IsListStyle() const {
        return buttonStyle_ == TTreeEditButton::DropDown || buttonStyle_ == TTreeEditButton::DropDownList;
    }
    void PositionList();
    void PassToTree(QKeyEvent* event, bool withModifiers = false);

    TVTCustomEditor* editor_;
    TTreeEditButton buttonStyle_ = TTreeEditButton::None;
    int dropDownCount_ = 0;
    TTreeListBox* list_ = nullptr;
    bool pressed_ = false;
    bool tracking_ = false;   // the button was pressed and the mouse is still down
    bool listMouse_ = false;  // the mouse, still down, went on into the open list, which follows it
    bool buttonActionActive_ = false;
    bool hot_ = false;
};

// The edit link of one cell.
class TVTCustomEditor {
public:
    TVTCustomEditor() = default;
    virtual ~TVTCustomEditor();
    TVTCustomEditor(const TVTCustomEditor&) = delete;
    TVTCustomEditor& operator=(const TVTCustomEditor&) = delete;

    std::function<void(bool& readOnly)> OnGetReadOnly;

    // False: the cell is not edited.
    bool PrepareEdit(QTreeView& tree, const QModelIndex& index, QWidget* parent);
    bool BeginEdit();
    // Stores the text when it changed.
    bool EndEdit();
    // Never stores anything.
    bool CancelEdit();

    TCustomTreeEdit* Edit() const { return edit_; }
    QTreeView* Tree() const { return tree_; }
    const QModelIndex& Index() const { return index_; }
    const std::string& OldText() const { return oldText_; }
    bool Busy() const { return busy_; }
    bool DoGetReadOnly();

    virtual std::string GetText();
    virtual bool CanEditText() { return true; }
    virtual void GetListItems(std::vector<std::string>& /*items*/) {}
    virtual void NextValue(std::string& /*text*/) {}
    virtual void ButtonClick() {}
    // After the list closed with a choice, which is now the edit's text.
    virtual void ListChosen() {}
    // Whether a text that the list or a double click put into the edit still waits to be stored, as typing does. A
    // button that puts a text there without storing it marks the edit modified itself.
    virtual bool WaitsToBeStored() { return IsModified(); }
    // The row of the list that a text stands for, when the editor can tell better than by the entries' texts.
    virtual std::optional<int> ListRowOf(const std::string& /*text*/) { return std::nullopt; }
    // Sizes and places the open list; false leaves that to the edit.
    virtual bool PlaceList(TCustomTreeEdit& /*edit*/, TTreeListBox& /*list*/) { return false; }
    // Draws one entry of the list; false leaves it to the list.
    virtual bool DrawListItem(QPainter& /*painter*/, const QRect& /*rect*/, const std::string& /*text*/,
                              bool /*selected*/) {
        return false;
    }

protected:
    virtual bool ApplyText(const std::string& /*text*/) { return false; }
    // Sets the edit up for the cell; false leaves it alone. Nothing is editable here.
    virtual bool PrepareControl() { return false; }
    virtual bool IsModified() { return GetText() != oldText_; }
    virtual void AfterCancel() {}
    // Mode 0: not edited; 1: read-only edit; 2: editable. A read-only cell gets no button.
    bool SetupEdit(bool readOnly, int mode, TTreeEditButton button);

private:
    void HideEdit(bool hadFocus = false);

    QPointer<TCustomTreeEdit> edit_;
    QPointer<QTreeView> tree_;
    QModelIndex index_;
    std::string oldText_;
    bool busy_ = false;
};

// Puts a new edit link of the factory's making on each cell that the view edits.
class TTreeEditDelegate : public QStyledItemDelegate {
public:
    using Factory = std::function<std::unique_ptr<TVTCustomEditor>(const QModelIndex& index)>;
    TTreeEditDelegate(QTreeView& tree, Factory factory);

    TVTCustomEditor* Current() const { return current_.get(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QTreeView& tree_;
    Factory factory_;
    mutable std::unique_ptr<TVTCustomEditor> current_;
    // The link of the last closed editor: it may still be on the stack when its editor goes.
    mutable std::unique_ptr<TVTCustomEditor> retired_;
};

}  // namespace velmora
