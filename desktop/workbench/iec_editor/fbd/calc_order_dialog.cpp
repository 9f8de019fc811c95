#include "desktop/workbench/iec_editor/fbd/calc_order_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/iec/fbd/exec_elements.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/units/unit_template.h"
#include "desktop/workbench/iec_editor/declarations/element_images.h"
#include "desktop/workbench/iec_editor/fbd/exec_values.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

enum Column { kIndex, kName, kElement };
constexpr int kDragDistance = 10;

std::string_view KindWord(TUnitClass unitKind) {
    switch (unitKind) {
        case ucFunction: return "функции"_cp;
        case ucBlock: return "блока"_cp;
        default: return "программы"_cp;
    }
}

Action* MakeAction(QWidget* owner, std::string_view caption, std::vector<TShortCut> keys = {}) {
    auto* const action = new Action{owner, caption};
    if (!keys.empty()) action->SetShortCuts(std::move(keys));
    return action;
}

// A call without a unit shows the picture of an unknown library.
QIcon ElementPictureOf(TIecExecElement& element) {
    switch (element.ElementKind()) {
        case FbdElementKind::Label: return ElementImage(ElementPicture::Label);
        case FbdElementKind::Goto: return ElementImage(ElementPicture::Jump);
        case FbdElementKind::Return: return ElementImage(ElementPicture::Return);
        case FbdElementKind::Function:
        case FbdElementKind::Block: {
            const TCustomUnitTemplate* const callee = static_cast<TIecUnitElement&>(element).Template();
            return UnitImage(element.ElementKind() == FbdElementKind::Block ? ucBlock : ucFunction,
                             callee != nullptr ? callee->UnitKind() : ukNone);
        }
        default: return {};
    }
}

}  // namespace

std::string TfmCalcOrderDlg::Description(TIecExecElement& element) {
    switch (element.ElementKind()) {
        case FbdElementKind::Label: {
            const std::string& name = static_cast<TIecLabelElement&>(element).LabelName();
            return name.empty() ? "Метка"_cp : name;
        }
        case FbdElementKind::Goto: return "Goto " + static_cast<TIecGotoElement&>(element).LabelName();
        case FbdElementKind::Return: return "Return";
        case FbdElementKind::Function: {
            const std::string name = static_cast<TIecFunctionElement&>(element).GetFnName();
            return name.empty() ? "Функция"_cp : name;
        }
        case FbdElementKind::Block: {
            auto& block = static_cast<TIecBlockElement&>(element);
            const std::string name = block.GetFnName();
            if (!block.BlockVarName().empty()) return block.BlockVarName() + ": " + name;
            return name.empty() ? "Блок"_cp : name;
        }
        default: return {};
    }
}

TfmCalcOrderDlg::TfmCalcOrderDlg(QWidget* parent)
    : TCustomBrowseDialog{parent},
      list_{new QTreeWidget},
      userRadio_{new QRadioButton},
      autoRadio_{new QRadioButton},
      userOrder_{MakeAction(this, "&Ручная настройка"_cp)},
      autoOrder_{MakeAction(this, "&Автоматический выбор"_cp)},
      up_{MakeAction(this, "&Вверх"_cp, {{TKey::Up, {TShift::ssCtrl}}})},
      down_{MakeAction(this, "В&низ"_cp, {{TKey::Down, {TShift::ssCtrl}}})},
      showSrc_{MakeAction(this, "Показать &элемент"_cp)},
      find_{MakeAction(this, "&Найти..."_cp, {{static_cast<TKey>('F'), {TShift::ssCtrl}}})},
      findAgain_{MakeAction(this, "Найти &далее"_cp, {{TKey::F3, {}}})},
      findBack_{MakeAction(this, "Найти &ранее"_cp, {{TKey::F3, {TShift::ssShift}}})} {
    list_->setObjectName("lvElements");
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHeaderLabels({ToQt("Индекс"_cp), ToQt("Имя"_cp), ToQt("Элемент"_cp)});
    list_->header()->setSectionsClickable(false);
    list_->setColumnWidth(kIndex, 60);
    list_->setColumnWidth(kName, 145);
    list_->setColumnWidth(kElement, 140);
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    userRadio_->setText(userOrder_->text());
    autoRadio_->setText(autoOrder_->text());
    userOrder_->OnExecute = [this] { SetUserOrder(true); };
    autoOrder_->OnExecute = [this] { SetUserOrder(false); };
    connect(userRadio_, &QRadioButton::clicked, this, [this] { userOrder_->Execute(); });
    connect(autoRadio_, &QRadioButton::clicked, this, [this] { autoOrder_->Execute(); });
    up_->OnExecute = [this] {
        if (CanMoveUp()) MoveRow(SelectedRow(), SelectedRow() - 1);
    };
    down_->OnExecute = [this] {
        if (CanMoveDown()) MoveRow(SelectedRow(), SelectedRow() + 1);
    };
    showSrc_->OnExecute = [this] { ShowElement(); };
    auto* const finder = new TFindReplace;
    finder->OnFind = [this](const std::string& text, bool, TFindOptions options, int& found) {
        if (FindText(text, !options.Has(TFindOption::frDown))) found = 0;
    };
    connect(this, &QObject::destroyed, [finder] { finder->Free(); });
    find_->OnExecute = [finder] { finder->ShowFindDialog(); };
    findAgain_->OnExecute = [finder] { finder->FindNext(true); };
    findBack_->OnExecute = [finder] { finder->FindNext(false); };
    for (Action* const action : {up_, down_, showSrc_, find_, findAgain_, findBack_}) addAction(action);
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowElement(); });
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        for (Action* const action : {showSrc_, up_, down_, find_, findAgain_}) menu.addAction(action);
        menu.exec(list_->viewport()->mapToGlobal(at));
    });
    disconnect(&OkButton(), nullptr, nullptr, nullptr);
    connect(&OkButton(), &QPushButton::clicked, this, [this] { Confirm(); });

    auto* const layout = new QVBoxLayout{&Panel()};
    layout->setContentsMargins(0, 0, 0, 0);
    auto* const modes = new QHBoxLayout;
    modes->addWidget(autoRadio_);
    modes->addWidget(userRadio_);
    modes->addStretch(1);
    layout->addLayout(modes);
    auto* const body = new QHBoxLayout;
    body->addWidget(list_, 1);
    auto* const buttons = new QVBoxLayout;
    for (Action* const action : {up_, down_, showSrc_}) {
        // A button shows the caption alone; the key is the action's, as its menu shows it.
        auto* const button = new QPushButton{action->text().section('\t', 0, 0)};
        connect(button, &QPushButton::clicked, action, [action] { action->Execute(); });
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    resize(520, 420);
}

TfmCalcOrderDlg::~TfmCalcOrderDlg() {
    if (shown_ && diagram_ != nullptr) MarkCurrentByIndex(*diagram_, -1);
}

void TfmCalcOrderDlg::Setup(const std::vector<TIecExecElement*>& elements, TUnitClass unitKind,
                            std::string_view unitName, TCalcOrderApply apply, bool userOrder,
                            std::string_view preselect) {
    elements_ = elements;
    apply_ = std::move(apply);
    diagram_ = elements_.empty() ? nullptr : FindFbdContainer(elements_.front());
    setWindowTitle(ToQt(Format("Порядок исполнения для %s"_cp, std::string{KindWord(unitKind)})));
    SetTitle(Format("Настройте порядок исполнения для %s \"%s\" вручную или включите режим автоматического выбора."_cp,
                    std::string{KindWord(unitKind)}, std::string{unitName}));
    std::ranges::stable_sort(elements_, {}, &TIecExecElement::ExecIndex);
    list_->clear();
    for (std::size_t row = 0; row < elements_.size(); ++row) {
        list_->addTopLevelItem(new QTreeWidgetItem);
        FillRow(static_cast<int>(row));
    }
    SetUserOrder(userOrder);
    SelectRow(0);
    if (!preselect.empty()) {
        for (int row = 0; row < list_->topLevelItemCount(); ++row) {
            if (EqualsNoCase(FromQt(list_->topLevelItem(row)->text(kName)), preselect)) {
                SelectRow(row);
                list_->setFocus();
                break;
            }
        }
    }
}

void TfmCalcOrderDlg::FillRow(int row) {
    QTreeWidgetItem* const item = list_->topLevelItem(row);
    TIecExecElement* const element = elements_[static_cast<std::size_t>(row)];
    item->setText(kIndex, QString::number(row + 1));
    item->setText(kName, ToQt(Description(*element)));
    item->setText(kElement, ToQt(element->Name()));
    item->setIcon(kIndex, ElementPictureOf(*element));
}

bool TfmCalcOrderDlg::UserOrder() const {
    return userRadio_->isChecked();
}

void TfmCalcOrderDlg::SetUserOrder(bool userOrder) {
    userRadio_->setChecked(userOrder);
    autoRadio_->setChecked(!userOrder);
    userOrder_->setCheckable(true);
    autoOrder_->setCheckable(true);
    userOrder_->setChecked(userOrder);
    autoOrder_->setChecked(!userOrder);
    UpdateLook();
    UpdateActions();
}

void TfmCalcOrderDlg::UpdateLook() {
    QPalette look = list_->palette();
    look.setColor(QPalette::Text, palette().color(UserOrder() ? QPalette::WindowText : QPalette::PlaceholderText));
    list_->setPalette(look);
}

int TfmCalcOrderDlg::SelectedRow() const {
    QTreeWidgetItem* const current = list_->currentItem();
    return current != nullptr ? list_->indexOfTopLevelItem(current) : -1;
}

void TfmCalcOrderDlg::SelectRow(int row) {
    if (row < 0 || row >= list_->topLevelItemCount()) return;
    QTreeWidgetItem* const item = list_->topLevelItem(row);
    list_->setCurrentItem(item);
    list_->scrollToItem(item);
    UpdateActions();
}

bool TfmCalcOrderDlg::CanMoveUp() const {
    return UserOrder() && SelectedRow() > 0;
}

bool TfmCalcOrderDlg::CanMoveDown() const {
    const int row = SelectedRow();
    return UserOrder() && row >= 0 && row < list_->topLevelItemCount() - 1;
}

void TfmCalcOrderDlg::MoveRow(int from, int to) {
    const int count = list_->topLevelItemCount();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
    TIecExecElement* const moved = elements_[static_cast<std::size_t>(from)];
    elements_.erase(elements_.begin() + from);
    elements_.insert(elements_.begin() + to, moved);
    for (int row = std::min(from, to); row <= std::max(from, to); ++row) FillRow(row);
    SelectRow(to);
    list_->setFocus();
}

bool TfmCalcOrderDlg::CanShowElement() const {
    return SelectedRow() >= 0 && diagram_ != nullptr;
}

void TfmCalcOrderDlg::ShowElement() {
    if (!CanShowElement()) return;
    const std::string name = FromQt(list_->currentItem()->text(kElement));
    shown_ = true;
    if (TIecExecElement* const element = MarkCurrentByName(*diagram_, name)) ShowElementInEditor(*element);
}

bool TfmCalcOrderDlg::FindText(std::string_view text, bool backward) {
    const int count = list_->topLevelItemCount();
    const int start = SelectedRow();
    for (int step = 1; step <= count; ++step) {
        const int row = backward ? start - step : start + step;
        if (row < 0 || row >= count) return false;
        const QTreeWidgetItem* const item = list_->topLevelItem(row);
        for (int column = kIndex; column <= kElement; ++column) {
            if (MatchText(text, FromQt(item->text(column)), false)) {
                SelectRow(row);
                list_->setFocus();
                return true;
            }
        }
    }
    return false;
}

void TfmCalcOrderDlg::UpdateActions() {
    up_->setEnabled(CanMoveUp());
    down_->setEnabled(CanMoveDown());
    showSrc_->setEnabled(CanShowElement());
    const bool selected = SelectedRow() >= 0;
    for (Action* const action : {find_, findAgain_, findBack_}) action->setEnabled(selected);
}

void TfmCalcOrderDlg::Confirm() {
    if (apply_) {
        const std::vector<TIecExecElement*> ordered = UserOrder() ? elements_ : std::vector<TIecExecElement*>{};
        apply_(*this, ordered, UserOrder());
    }
    SetModalResult(TModalResult::mrOk);
}

bool TfmCalcOrderDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* const key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            (key->key() == Qt::Key_Up ? up_ : down_)->OnExecute();
            return true;
        }
    }
    if (watched == list_->viewport()) {
        const auto rowAt = [this](const QMouseEvent* mouse) {
            QTreeWidgetItem* const item = list_->itemAt(mouse->position().toPoint());
            return item != nullptr ? list_->indexOfTopLevelItem(item) : -1;
        };
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* const mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton) break;
                dragRow_ = UserOrder() ? rowAt(mouse) : -1;
                dragStart_ = mouse->position().toPoint();
                break;
            }
            case QEvent::MouseButtonRelease: {
                const auto* const mouse = static_cast<QMouseEvent*>(event);
                const int target = rowAt(mouse);
                const bool dragged = (mouse->position().toPoint() - dragStart_).manhattanLength() >= kDragDistance;
                if (dragRow_ >= 0 && dragged && UserOrder() && target >= 0) MoveRow(dragRow_, target);
                dragRow_ = -1;
                break;
            }
            default: break;
        }
    }
    return TCustomBrowseDialog::eventFilter(watched, event);
}

bool ShowCalcOrderDlg(std::vector<TIecExecElement*>& elements, TUnitClass unitKind, std::string_view unitName,
                      TCalcOrderApply apply, bool& userOrder, std::string_view preselect) {
    TfmCalcOrderDlg dialog;
    dialog.Setup(elements, unitKind, unitName, std::move(apply), userOrder, preselect);
    if (ShowModalForm(dialog) != TModalResult::mrOk) return false;
    userOrder = dialog.UserOrder();
    if (userOrder) elements = dialog.Elements();
    return true;
}

}  // namespace velmora
