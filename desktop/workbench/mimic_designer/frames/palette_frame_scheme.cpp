#include "desktop/workbench/mimic_designer/frames/palette_frame_scheme.h"

#include <QApplication>
#include <QKeyEvent>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/workbench/mimic_designer/windows/scheme_menus.h"
#include "desktop/workbench/mimic_designer/windows/scheme_window.h"
#include "platform/base/collation.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// The pages in the order they show; the element families add their entries to them by caption.
const std::string_view kPages[] = {
    "Стандартные элементы"_cp, "Панели и рамки"_cp,   "Динамические элементы"_cp, "Элементы управления"_cp,
    "Индикаторы"_cp,           "Тренды и события"_cp, "Трехмерные объекты"_cp,
};

constexpr int kSchemeElementKind = 1;
constexpr int kPageImage = 4;
constexpr int kOpenPageImage = 5;
constexpr int kSelectNoneImage = 2000;  // apart from the palette's and the variable list's indexes

// The picture of each entry, by its caption; the tanks have none.
const std::pair<std::string_view, int> kEntryImages[] = {
    {"Прямоугольник"_cp, 20},
    {"Эллипс"_cp, 21},
    {"Дуга"_cp, 22},
    {"Сектор"_cp, 23},
    {"Многоугольник"_cp, 24},
    {"Линия"_cp, 25},
    {"Полигон"_cp, 26},
    {"Изображение"_cp, 14},
    {"Текст"_cp, 15},
    {"Панель с заголовком"_cp, 16},
    {"Панель"_cp, 17},
    {"Рамка"_cp, 13},
    {"Панель с закладками"_cp, 18},
    {"Просмотр значения"_cp, 29},
    {"Анимация"_cp, 30},
    {"Звуковое сообщение"_cp, 31},
    {"Действие"_cp, 43},
    {"Кнопка"_cp, 6},
    {"Кнопка с фиксацией"_cp, 7},
    {"Переключатель"_cp, 8},
    {"Флажок"_cp, 9},
    {"Больше-меньше"_cp, 10},
    {"Ползунок"_cp, 11},
    {"Строка ввода"_cp, 12},
    {"Контекстное меню"_cp, 19},
    {"Зона реагирования"_cp, 40},
    {"Индикатор горизонтальный"_cp, 32},
    {"Индикатор вертикальный"_cp, 33},
    {"Индикатор прямоугольный"_cp, 35},
    {"Индикатор угловой"_cp, 36},
    {"Индикатор круглый"_cp, 34},
    {"Тренд оперативный"_cp, 27},
    {"Тренд архивный"_cp, 28},
    {"События оперативные"_cp, 41},
    {"События архивные"_cp, 42},
    {"Отвод трубы"_cp, 37},
    {"Пересечение труб"_cp, 38},
    {"Труба"_cp, 39},
};

int EntryImage(std::string_view caption) {
    for (const auto& [known, image] : kEntryImages) {
        if (known == caption) return image;
    }
    return -1;
}

// Normal and selected pictures of a node: a page closed or open, an entry its own in both.
QIcon NodeIcon(int normal, int selected) {
    QIcon icon = ElementImage(normal);
    if (selected != normal) {
        for (const QSize& size : ElementImage(selected).availableSizes())
            icon.addPixmap(ElementImage(selected).pixmap(size), QIcon::Selected);
    }
    return icon;
}

}  // namespace

TfrElementPaletteScheme::TfrElementPaletteScheme(QWidget* parent) : TfrElementPalette{parent} {
    vtPalette().installEventFilter(this);
    vtPalette().setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&vtPalette(), &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        SchemeMenus().ElementsPopup().popup(vtPalette().viewport()->mapToGlobal(point));
    });
    // The button stays down while no element is chosen.
    btSelectNone().setCheckable(true);
    btSelectNone().setIcon(SchemeMenus().Picture(kSelectNoneImage, "select_none"));
    btSelectNone().setChecked(true);
    connect(&btSelectNone(), &QToolButton::clicked, this, [this] { SelectNone(); });
    connect(&vtPalette(), &QTreeWidget::currentItemChanged, this,
            [this] { btSelectNone().setChecked(FocusedElement() == nullptr); });
    link_.Channel = kShellChannel;
    link_.OnNotify = [this](DesignEvent code, const TDesignNotifyRec& data) {
        if (code == DesignEvent::SelectPaletteItem) SelectEntryByNumber(data.value.AsInt());
        if (code == DesignEvent::DesignerActivated) AttachEditor(TfmCustomSchemeDesigner::OfDesigner(data.designer));
    };
    GetNotifyCenter().AddLink(link_);
    FillPalette();
}

TfrElementPaletteScheme::~TfrElementPaletteScheme() {
    GetNotifyCenter().RemoveLink(link_);
    disconnect(editorGone_);
    SetDesigner(nullptr);
}

void TfrElementPaletteScheme::FillPalette() {
    if (built_) return;
    built_ = true;
    TElements& pages = Elements();
    for (const std::string_view caption : kPages) pages.GetPageByName(caption, kSchemeElementKind);
    AddShapePaletteItems(pages);
    AddControlPaletteItems(pages);
    AddViewPaletteItems(pages);
    AddIndicatorPaletteItems(pages);
    AddRangePaletteItems(pages);
    AddTankPaletteItems(pages);
    pages.GetPageByName("Динамические элементы"_cp, kSchemeElementKind)
        .AddItem(std::make_unique<TMsAnimationElementItem>());
    TElementPage& controls = pages.GetPageByName("Элементы управления"_cp, kSchemeElementKind);
    controls.AddItem(std::make_unique<TMsEditElementItem>());
    controls.AddItem(std::make_unique<TMsContextMenuElementItem>());
    vtPalette().clear();
    for (int index = 0; index < pages.GetCount(); ++index) {
        TElementPage& page = pages.GetPage(index);
        page.Sort();
        QTreeWidgetItem& group = AddGroup(page.caption);
        group.setIcon(0, NodeIcon(kPageImage, kOpenPageImage));
        for (int item = 0; item < page.GetCount(); ++item) {
            TElementItem& entry = page.GetItem(item);
            entry.imageIndex = entry.selectedIndex = EntryImage(entry.Caption());
            AddElement(group, entry).setIcon(0, NodeIcon(entry.imageIndex, entry.selectedIndex));
        }
    }
    vtPalette().expandAll();
}

void TfrElementPaletteScheme::AttachEditor(TfmCustomSchemeDesigner* window) {
    if (window == editor_.data()) return;
    if (Designer() != nullptr) Designer()->CancelDrag();
    SelectNone();
    disconnect(editorGone_);
    editor_ = window;
    if (window != nullptr) {
        editorGone_ = connect(window, &QObject::destroyed, this, [this] {
            SetDesigner(nullptr);
            editor_ = nullptr;
        });
        SetDesigner(&window->Designer());
    } else {
        SetDesigner(nullptr);
    }
}

bool TfrElementPaletteScheme::SelectEntryByNumber(int number) {
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator node{&vtPalette()}; *node != nullptr; ++node) {
        TElementItem* const element = ElementOf(*node);
        if (element != nullptr && element->elementType == number) found = *node;
    }
    if (found == nullptr) return false;
    vtPalette().setCurrentItem(found);
    return true;
}

void TfrElementPaletteScheme::SelectNone() {
    ResetSelection();
    btSelectNone().setChecked(true);
}

bool TfrElementPaletteScheme::CanInsert() {
    TElementItem* const element = FocusedElement();
    return element != nullptr && editor_ && editor_->Scheme() != nullptr &&
           element->kind == static_cast<TElementItemKind>(kSchemeElementKind) && element->elementClass != nullptr;
}

void TfrElementPaletteScheme::Insert() {
    if (!CanInsert()) return;
    TElementItem* const element = FocusedElement();
    TfmCustomSchemeDesigner* const window = editor_.data();
    SetDesignerElement(element);
    NotifyDesignEvent(kEveryChannel, DesignEvent::InsertPaletteItem, window->Scheme(), &window->Designer(), nullptr,
                      Variant{element->elementType});
    SelectNone();
}

TDataTreeSource* TfrElementPaletteScheme::GetDataSource() {
    return editor_ ? editor_->GetDataSource() : nullptr;
}

TDataTreeItem* TfrElementPaletteScheme::GetSelectedItem(int flags) {
    if (!editor_) return nullptr;
    if ((flags & IDataTreeView::kFocusedOnly) != 0 && !isAncestorOf(QApplication::focusWidget())) return nullptr;
    return editor_->GetSelectedItem(flags & ~IDataTreeView::kFocusedOnly);
}

bool TfrElementPaletteScheme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &vtPalette() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            try {
                Insert();
            } catch (const std::exception& error) {
                ShowUnexpectedError(error);
            }
            return true;
        }
    }
    return TfrElementPalette::eventFilter(watched, event);
}

}  // namespace velmora
