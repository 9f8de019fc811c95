#include "desktop/workbench/shell/frames/palette_frame.h"

#include <QApplication>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include "desktop/designer/editor/designer.h"
#include "desktop/iec/model/editing/notifications.h"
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
    : QWidget{parent}, selectNone_{new QToolButton}, tree_{new TPaletteTree} {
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
    Connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { SelectionChange(); });
}

TfrElementPalette::~TfrElementPalette() {
    SetDesigner(nullptr);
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
    TElementItem* const element = FocusedElement();
    if (element != nullptr && draggableKinds_.contains(static_cast<int>(element->kind))) dragged_ = element;
    return false;
}

int TfrElementPalette::FindText(const std::string& text, bool forward) {
    const QString wanted = ToQt(text);
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator node{tree_}; *node != nullptr; ++node) nodes.append(*node);
    const qsizetype start = nodes.indexOf(tree_->currentItem());
    for (qsizetype step = 1; step <= nodes.size(); ++step) {
        const qsizetype index = ((forward ? start + step : start - step) % nodes.size() + nodes.size()) % nodes.size();
        if (nodes[index]->data(0, kCaptionRole).toString().contains(wanted, Qt::CaseInsensitive)) {
            tree_->setCurrentItem(nodes[index]);
            return 0;
        }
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
        bool accepted = false;
        const QString text = QInputDialog::getText(this, ToQt("Найти"_cp), ToQt("&Найти:"_cp), QLineEdit::Normal,
                                                   ToQt(lastFind_), &accepted);
        if (!accepted) return;
        lastFind_ = FromQt(text);
        FindText(lastFind_, true);
    } else if (command == FindNext || command == FindPrev) {
        if (!lastFind_.empty()) FindText(lastFind_, command == FindNext);
    }
}

TfrElementPaletteNone::TfrElementPaletteNone(QWidget* parent) : TfrElementPalette{parent} {
    setObjectName("NoTools");
    btSelectNone().setEnabled(false);
}

}  // namespace velmora
