#include "desktop/workbench/shell/frames/inspector_frame.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/designer/editor/component_container.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/workbench/shell/shell_icons.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/components/class_info.h"
#include "platform/components/component.h"
#include "platform/controls/control.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kDropDownCount = 22;
constexpr int kItemHeight = 17;
constexpr std::string_view kNameSeparator = "  ";  // between an entry's name and its class

// An entry's name in bold and its class after it, in the regular font.
void DrawEntry(QPainter& painter, QRect place, const QString& text, const QFont& font, const QColor& color) {
    const qsizetype split = text.indexOf(ToQt(kNameSeparator));
    const QString name = split < 0 ? text : text.left(split + 2);
    QFont bold = font;
    bold.setBold(true);
    painter.save();
    painter.setPen(color);
    painter.setFont(bold);
    painter.drawText(place, Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (split >= 0) {
        place.setLeft(place.left() + QFontMetrics{bold}.horizontalAdvance(name));
        painter.setFont(font);
        painter.drawText(place, Qt::AlignVCenter | Qt::TextSingleLine, text.mid(split + 2));
    }
    painter.restore();
}

class ObjectEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        const QString text = look.text;
        look.text.clear();
        look.widget->style()->drawControl(QStyle::CE_ItemViewItem, &look, painter, look.widget);
        DrawEntry(*painter, look.rect.adjusted(1, 0, 0, 0), text, look.font,
                  look.palette.color(look.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::min(QFontMetrics{option.font}.height() + 4, kItemHeight));
        return size;
    }
};

// The selector draws its shown entry as its list does, and says when its list closes.
class ObjectBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnCloseUp;

    void hidePopup() override {
        const bool shown = view() != nullptr && view()->isVisible();
        QComboBox::hidePopup();
        if (shown && OnCloseUp) OnCloseUp();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QStylePainter painter{this};
        QStyleOptionComboBox look;
        initStyleOption(&look);
        const QString text = look.currentText;
        look.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, look);
        painter.drawControl(QStyle::CE_ComboBoxLabel, look);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &look, QStyle::SC_ComboBoxEditField, this);
        DrawEntry(painter, field.adjusted(1, 0, 0, 0), text, font(), palette().color(QPalette::Text));
    }
};

std::string EntryName(const QString& text) {
    const qsizetype split = text.indexOf(ToQt(kNameSeparator));
    return FromQt(split < 0 ? text : text.left(split));
}

}  // namespace

TEmptyTextTree::TEmptyTextTree(std::string_view emptyText, QWidget* parent)
    : QTreeWidget{parent}, emptyText_{ToQt(emptyText)} {}

void TEmptyTextTree::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() > 0 || emptyText_.isEmpty()) return;
    QPainter painter{viewport()};
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(4, 5, -4, -4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     emptyText_);
}

TfrObjectInspector::TfrObjectInspector(QWidget* parent)
    : QWidget{parent},
      objects_{new ObjectBox{this}},
      pages_{new QTabWidget{this}},
      propertiesPage_{new QWidget},
      actionsPage_{new QWidget},
      categories_{new Action{this, "По &категориям"_cp, "По категориям|Группировка свойств по категориям"_cp}},
      alpha_{new Action{this, "По &алфавиту"_cp, "По алфавиту|Отображение свойств по алфавиту"_cp}},
      sort_{new Action{this, "&Сортировка"_cp}} {
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    objects_->setObjectName("cbObjects");
    objects_->setMaxVisibleItems(kDropDownCount);
    objects_->setItemDelegate(new ObjectEntryDelegate{objects_});
    objects_->addItem("(none)");
    layout->addWidget(objects_);
    pages_->setObjectName("PageControl1");
    layout->addWidget(pages_, 1);

    for (Action* const action : {categories_, alpha_}) action->setCheckable(true);
    categories_->setIcon(ShellPicture("sort_categories"));
    alpha_->setIcon(ShellPicture("sort_alpha"));
    categories_->setChecked(true);
    categories_->OnExecute = [this] { SetSortMode(kSortByCategories); };
    alpha_->OnExecute = [this] { SetSortMode(kSortAlphabetically); };
    sort_->OnExecute = [] {};
    alpha_->OnUpdate = [this](Action& self) { self.setChecked(GetSortMode() == kSortAlphabetically); };
    categories_->OnUpdate = [this](Action& self) { self.setChecked(GetSortMode() != kSortAlphabetically); };

    auto* const propertiesLayout = new QVBoxLayout{propertiesPage_};
    propertiesLayout->setContentsMargins(0, 0, 0, 0);
    auto* const sortBar = new QToolBar{propertiesPage_};
    sortBar->setObjectName("TBXToolbar2");
    sortBar->addAction(categories_);
    sortBar->addAction(alpha_);
    propertiesLayout->addWidget(sortBar);
    auto* const actionsLayout = new QVBoxLayout{actionsPage_};
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    auto* const actionBar = new QToolBar{actionsPage_};
    actionBar->setObjectName("TBXToolbar1");
    actionsLayout->addWidget(actionBar);
    pages_->addTab(propertiesPage_, ShellPicture("properties"), ToQt("Свойства"_cp));
    pages_->addTab(actionsPage_, ShellPicture("actions"), ToQt("Действия"_cp));

    Connect(objects_, &QComboBox::activated, this, [this] {
        if (!syncing_) ObjectChosen();
    });
    // A list closed with no entry chosen chooses nothing: everything is deselected. A choice of an entry comes with
    // its own activation.
    static_cast<ObjectBox*>(objects_)->OnCloseUp = [this] {
        if (!syncing_ && objects_->currentIndex() < 0) ObjectChosen();
    };
}

TfrObjectInspector::~TfrObjectInspector() {
    // The selector outlives this part of the frame while the widgets are torn down.
    static_cast<ObjectBox*>(objects_)->OnCloseUp = nullptr;
}

void TfrObjectInspector::DoGetObjects(TObjectList& list) {
    if (OnGetObjects) OnGetObjects(*this, list);
}

void TfrObjectInspector::DoGetSelection(TObjectList& list) {
    if (OnGetSelection) OnGetSelection(*this, list);
}

namespace {

void SortByName(TComponentSelection& components) {
    std::ranges::sort(components, [](TComponent* a, TComponent* b) { return CompareText(a->Name(), b->Name()) < 0; });
}

}  // namespace

TComponentSelection TfrObjectInspector::ComponentsOf(const TObjectList& list) {
    TComponentSelection components;
    for (TObject* const object : list) {
        if (auto* const component = dynamic_cast<TComponent*>(object)) components.push_back(component);
    }
    return components;
}

void TfrObjectInspector::SelectInDesigner(TVelDesigner& designer, const TComponentSelection& selection) {
    {
        const TVelDesigner::SelectionChangeLock quiet{designer};
        designer.SetSelection(selection);
    }
    designer.UpdateDots();
}

TComponentSelection TfrObjectInspector::OfferedObjects(TVelDesigner* designer,
                                                       const std::function<bool(TComponent&)>& alsoOffered) {
    if (designer == nullptr || designer->Root() == nullptr) {
        TObjectList hosted;
        DoGetObjects(hosted);
        return ComponentsOf(hosted);
    }
    TComponent* const root = designer->Root();
    TComponentSelection objects{root};
    for (TComponent* const component : root->Components()) {
        auto* const control = dynamic_cast<TControl*>(component);
        if (control != nullptr && (IsDesignHelperControl(*control) || IsComponentContainer(*control))) continue;
        if (ToolOf<IVelDesignTool>(component) != nullptr || (alsoOffered && alsoOffered(*component))) {
            objects.push_back(component);
        }
    }
    return objects;
}

TComponentSelection TfrObjectInspector::SelectedObjects(TVelDesigner* designer) {
    TComponentSelection selection;
    if (designer != nullptr) {
        designer->GetSelectionTo(selection);
    } else {
        TObjectList hosted;
        DoGetSelection(hosted);
        selection = ComponentsOf(hosted);
    }
    SortByName(selection);
    return selection;
}

bool TfrObjectInspector::FillObjectBox(TComponentSelection& objects) {
    std::vector<std::pair<TComponent*, std::string>> offered;
    offered.reserve(objects.size());
    for (TComponent* const component : objects) offered.emplace_back(component, component->Name());
    SortByName(objects);
    if (offeredFilled_ && offered == offered_) return false;
    offered_ = std::move(offered);
    offeredFilled_ = true;
    const QSignalBlocker quiet{*objects_};
    objects_->clear();
    for (TComponent* const component : objects) {
        objects_->addItem(
            ToQt(Format("%s%s%s", component->Name(), kNameSeparator, GetClassCaption(component->Class()))),
            QVariant::fromValue(static_cast<void*>(static_cast<TObject*>(component))));
    }
    // Filling picks the first entry; which one is shown is the selection's business.
    objects_->setCurrentIndex(-1);
    return true;
}

void TfrObjectInspector::SyncObjectCombo(const TObjectList& list) {
    const bool before = std::exchange(syncing_, true);
    try {
        int wanted = -1;
        if (list.size() == 1) {
            if (const auto* const component = dynamic_cast<const TComponent*>(list.front())) {
                const std::string name = ToLower(component->Name());
                for (int index = 0; index < objects_->count(); ++index) {
                    if (ToLower(EntryName(objects_->itemText(index))) == name) {
                        wanted = index;
                        break;
                    }
                }
            }
        }
        if (objects_->currentIndex() != wanted) objects_->setCurrentIndex(wanted);
    } catch (...) {
        syncing_ = before;
        throw;
    }
    syncing_ = before;
}

void TfrObjectInspector::ObjectChosen() {
    selection_.clear();
    try {
        SetSelection(selection_);
        const int index = objects_->currentIndex();
        if (index >= 0) {
            auto* const object = static_cast<TObject*>(objects_->itemData(index).value<void*>());
            if (auto* const control = dynamic_cast<TControl*>(object)) control->Show();
            if (object != nullptr) selection_.push_back(object);
        }
        SetSelection(selection_);
        ShowObjects(selection_, true);
        SelectionChanged();
    } catch (...) {
        selection_.clear();
        throw;
    }
    selection_.clear();
}

void TfrObjectInspector::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    UpdateAllActions();
    FillPopup(menu);
    QMenu* const sort = menu.addMenu(sort_->text());
    sort->menuAction()->setEnabled(sort_->isEnabled());
    sort->menuAction()->setVisible(sort_->isVisible());
    sort->addAction(categories_);
    sort->addAction(alpha_);
    menu.exec(event->globalPos());
}

TfrObjectInspectorNone::TfrObjectInspectorNone(QWidget* parent)
    : TfrObjectInspector{parent}, properties_{new TEmptyTextTree{"Нет свойств для отображения"_cp}} {
    setObjectName("NoInspector");
    properties_->setHeaderHidden(true);
    properties_->setColumnCount(0);
    properties_->setEnabled(false);
    PropertiesPage().layout()->addWidget(properties_);
    cbObjects().setEnabled(false);
    for (Action* const action : {&aProps_Categories(), &aProps_Alpha()}) {
        action->OnUpdate = [](Action& self) { self.setEnabled(false); };
        action->setEnabled(false);
    }
    PageControl().setTabVisible(1, false);
}

}  // namespace velmora
