#include "desktop/workbench/shell/frames/palette_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/designer/editor/designer.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "desktop/workbench/shell/shell_icons.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kElementRole = Qt::UserRole + 1;
constexpr int kCaptionRole = Qt::UserRole + 2;
constexpr int kPaletteChange = 80;  // the unit notice of an armed element
constexpr int kElementArmed = 5;
constexpr int kNoElementArmed = 6;
constexpr std::string_view kEmptyPalette = "Нет элементов для отображения"_cp;

}  // namespace

TPaletteTree::TPaletteTree(QWidget* parent) : QTreeWidget{parent} {
    setHeaderHidden(true);
    setDragEnabled(false);
}

void TPaletteTree::keyPressEvent(QKeyEvent* event) {
    if (OnKey && OnKey(*event)) return;
    QTreeWidget::keyPressEvent(event);
}

void TPaletteTree::mousePressEvent(QMouseEvent* event) {
    if (OnPress && OnPress(*event)) return;
    QTreeWidget::mousePressEvent(event);
}

void TPaletteTree::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnPress && OnPress(*event)) return;
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TPaletteTree::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() > 0) return;
    QPainter painter{viewport()};
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(4, 5, -4, -4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     ToQt(kEmptyPalette));
}

TfrElementPalette::TfrElementPalette(QWidget* parent)
    : QWidget{parent}, selectNone_{new QToolButton}, tree_{new TPaletteTree}, find_{NewOwned<TFindReplace>()} {
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    auto* const bar = new QToolBar{this};
    bar->setObjectName("TBXToolbar");
    selectNone_->setObjectName("btSelectNone");
    bar->addWidget(selectNone_);
    layout->addWidget(bar);
    tree_->setObjectName("vtPalette");
    layout->addWidget(tree_, 1);
    tree_->OnPress = [this](QMouseEvent& event) { return Press(event); };
    tree_->OnKey = [this](QKeyEvent& event) {
        const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
        if (!enter || tree_->IsEditing()) return false;
        InsertSelected();
        return true;
    };
    find_->OnFind = [this](const std::string& text, bool, TFindOptions options, int& found) {
        found = FindText(text, options);
    };
    Connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { SelectionChange(); });
}

TfrElementPalette::~TfrElementPalette() {
    SetDesigner(nullptr);
    // The tree is freed with the widget's children, after this frame is gone: the current row it clears then must
    // not reach the frame.
    tree_->disconnect(this);
}

QTreeWidgetItem& TfrElementPalette::AddGroup(std::string_view caption) {
    auto* const node = new QTreeWidgetItem{tree_};
    node->setData(0, kCaptionRole, ToQt(caption.substr(0, TElementItem::kCaptionLimit)));
    UpdateCaption(node);
    return *node;
}

QTreeWidgetItem& TfrElementPalette::AddElement(QTreeWidgetItem& group, TElementItem& element) {
    auto* const node = new QTreeWidgetItem{&group};
    node->setData(0, kCaptionRole, ToQt(element.Caption()));
    node->setData(0, kElementRole, QVariant::fromValue(static_cast<void*>(&element)));
    UpdateCaption(node);
    return *node;
}

TElementItem* TfrElementPalette::ElementOf(const QTreeWidgetItem* node) {
    return node != nullptr ? static_cast<TElementItem*>(node->data(0, kElementRole).value<void*>()) : nullptr;
}

TElementItem* TfrElementPalette::FocusedElement() const {
    return ElementOf(tree_->currentItem());
}

void TfrElementPalette::UpdateCaption(QTreeWidgetItem* node) {
    if (node == nullptr) return;
    const QString caption = node->data(0, kCaptionRole).toString();
    const bool marked = sticky_ && stickyElement_ != nullptr && ElementOf(node) == stickyElement_;
    node->setText(0, marked ? "+ " + caption : caption);
}

void TfrElementPalette::Loaded() {
    tree_->setUpdatesEnabled(false);
    try {
        FillPalette();
    } catch (...) {
        tree_->setUpdatesEnabled(true);
        throw;
    }
    tree_->setUpdatesEnabled(true);
}

void TfrElementPalette::SetDesigner(TVelDesigner* designer) {
    if (designer == designer_) return;
    if (designer_ != nullptr) designer_->OnEndCreate = nullptr;
    designer_ = designer;
    if (designer_ != nullptr) designer_->OnEndCreate = [this](TVelDesigner&) { DesignerInserted(); };
}

void TfrElementPalette::SetDesignerElement(TElementItem* element) {
    if (designer_ == nullptr) return;
    designer_->SetCreationItem(element);
    GetUnitNotifyCenter().Notify(nullptr, nullptr, kPaletteChange,
                                 element != nullptr ? kElementArmed : kNoElementArmed);
}

void TfrElementPalette::SelectionChange() {
    SetDesignerElement(FocusedElement());
    SetSticky(false);
}

void TfrElementPalette::SetSticky(bool sticky) {
    TElementItem* const focused = FocusedElement();
    if (sticky && focused == nullptr) return;
    sticky_ = sticky;
    stickyElement_ = sticky ? focused : nullptr;
    for (QTreeWidgetItemIterator node{tree_}; *node != nullptr; ++node) UpdateCaption(*node);
}

void TfrElementPalette::DesignerInserted() {
    if (!sticky_) ResetSelection();
}

void TfrElementPalette::ResetSelection() {
    SetSticky(false);
    SetDesignerElement(nullptr);
    QTreeWidgetItem* const node = tree_->currentItem();
    if (node != nullptr && ElementOf(node) != nullptr && node->parent() != nullptr) {
        const bool autoScroll = tree_->hasAutoScroll();
        tree_->setAutoScroll(false);
        const QSignalBlocker quiet{tree_};
        tree_->setCurrentItem(node->parent());
        tree_->setAutoScroll(autoScroll);
    }
    update();
}

bool TfrElementPalette::Press(QMouseEvent& event) {
    QTreeWidgetItem* const node = tree_->itemAt(event.position().toPoint());
    if (node == nullptr) return false;
    if (node != tree_->currentItem()) {
        const QSignalBlocker quiet{tree_};
        tree_->setCurrentItem(node);
        SelectionChange();
    }
    if (event.button() != Qt::LeftButton) return true;
    if (event.modifiers() & Qt::ShiftModifier) {
        SetSticky(!sticky_);
        return true;
    }
    if (event.type() == QEvent::MouseButtonDblClick) {
        InsertSelected();
        return true;
    }
    // Only an element of a draggable kind is dragged; any other click leaves no drag behind.
    TElementItem* const element = FocusedElement();
    const bool draggable = element != nullptr && draggableKinds_.contains(static_cast<int>(element->kind));
    dragged_ = draggable ? element : nullptr;
    return false;
}

int TfrElementPalette::FindText(const std::string& text, TFindOptions options) {
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator node{tree_}; *node != nullptr; ++node) nodes.push_back(*node);
    const auto at = std::ranges::find(nodes, tree_->currentItem());
    const std::ptrdiff_t focused = at != nodes.end() ? at - nodes.begin() : -1;
    const bool down = options.Has(TFindOption::frDown);
    const bool matchCase = options.Has(TFindOption::frMatchCase);
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(nodes.size());
    // Without a focused node a search down starts at the top and one up at the bottom.
    const std::ptrdiff_t step = down ? 1 : -1;
    for (std::ptrdiff_t index = focused < 0 ? (down ? 0 : count - 1) : focused + step; index >= 0 && index < count;
         index += step) {
        QTreeWidgetItem* const node = nodes[static_cast<std::size_t>(index)];
        if (!MatchText(text, FromQt(node->data(0, kCaptionRole).toString()), matchCase)) continue;
        tree_->setCurrentItem(node);
        tree_->scrollToItem(node);
        return 0;
    }
    return -1;
}

bool TfrElementPalette::IsActive() {
    return tree_->hasFocus() && !tree_->IsEditing();
}

bool TfrElementPalette::HandlesCommand(TCommonActionType command) {
    using enum TCommonActionType;
    return command == Print || command == PropsDlg || command == Help || command == Find || command == FindNext ||
           command == FindPrev;
}

bool TfrElementPalette::CanExecuteCommand(TCommonActionType command) {
    using enum TCommonActionType;
    return command == Find || command == FindNext || command == FindPrev;
}

void TfrElementPalette::ExecuteCommand(TCommonActionType command) {
    using enum TCommonActionType;
    if (command == Find) {
        find_->ShowFindDialog();
    } else if (command == FindNext || command == FindPrev) {
        find_->FindNext(command == FindNext);
    }
}

TfrElementPaletteNone::TfrElementPaletteNone(QWidget* parent) : TfrElementPalette{parent} {
    setObjectName("NoTools");
    btSelectNone().setIcon(ShellPicture("select_none"));
    btSelectNone().setEnabled(false);
}

}  // namespace velmora
