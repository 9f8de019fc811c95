#include "desktop/designer/inspector/object_inspector.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "desktop/common/messages/message_boxes.h"
#include "platform/base/collation.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kKindRole = Qt::UserRole + 1;
constexpr char kPathSeparator = '\\';

// The fonts that the font name rows offer.
void InstallFontNames() {
    SetScreenFontNamesSource([] {
        std::vector<std::string> names;
        for (const QString& family : QFontDatabase::families()) names.push_back(FromQt(family));
        return names;
    });
}

}  // namespace

// The edit link of a value cell: its text is the editor's value, a changed text is the editor's new value.
class TInspectorEditLink : public TVTCustomEditor {
public:
    TInspectorEditLink(TVelObjectInspector& inspector, QTreeWidgetItem& row, TVelPropertyEditor& editor)
        : inspector_{inspector}, row_{&row}, editor_{editor} {}

    bool enterPressed = false;

    std::string GetText() override { return TVTCustomEditor::GetText(); }
    void GetListItems(std::vector<std::string>& items) override {
        editor_.GetValues([&](const std::string& value) { items.push_back(value); });
        if ((editor_.GetAttributes() & attrSortList) != 0) {
            std::ranges::stable_sort(items, [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
        }
    }
    void NextValue(std::string& text) override {
        if (inspector_.IsReadOnly()) return;
        RunEdit();
        text = editor_.GetValue();
        inspector_.RefreshValues();
    }
    void ButtonClick() override { EditCurrent(); }
    void ListChosen() override { Commit(GetText()); }
    // The list's choice and the next value are each stored at once.
    bool WaitsToBeStored() override { return false; }
    std::optional<int> ListRowOf(const std::string& text) override {
        int row = -1;
        if (editor_.GetValueImageIndex(text, row)) return row;
        return std::nullopt;
    }
    // Under the value cell, right-aligned with it, at most eight rows high and at least as wide as the value area;
    // above the row when there is no room below.
    bool PlaceList(TCustomTreeEdit& /*edit*/, TTreeListBox& list) override {
        constexpr int kMostRows = 8;
        constexpr int kNarrowing = 4;
        const int count = list.count();
        QImage scratch{1, 1, QImage::Format_ARGB32};
        QPainter painter{&scratch};
        PainterCanvas canvas{painter, TRect::At({}, {1, 1})};
        int width = 0;
        for (int i = 0; i < count; ++i) {
            const std::string text = FromQt(list.item(i)->text());
            int itemWidth = canvas.TextWidth(text);
            editor_.MeasureValueWidth(text, canvas, itemWidth);
            width = std::max(width, itemWidth);
        }
        width += 2 * list.frameWidth();
        if (count > kMostRows) width += list.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int valueArea = inspector_.width() - TVelObjectInspector::kNameColumnWidth;
        if (width < valueArea) width = valueArea - kNarrowing;
        const int itemHeight = std::max(list.sizeHintForRow(0), list.fontMetrics().height());
        const int height = itemHeight * std::clamp(count, 1, kMostRows) + 2 * list.frameWidth();

        const QRect item = inspector_.visualItemRect(row_);
        const QRect cell{inspector_.columnViewportPosition(1), item.top(), inspector_.columnWidth(1), item.height()};
        QWidget& viewport = *inspector_.viewport();
        const int cellRight = cell.left() + cell.width();
        const int cellBottom = cell.top() + cell.height();
        const QScreen* const screen =
            viewport.screen() != nullptr ? viewport.screen() : QGuiApplication::primaryScreen();
        const QRect work = screen != nullptr ? screen->availableGeometry() : QRect{0, 0, 1024, 768};
        const QPoint below = viewport.mapToGlobal(QPoint{cellRight - width, cellBottom});
        int top = below.y();
        if (below.y() + height + 1 >= work.top() + work.height()) {
            top = viewport.mapToGlobal(QPoint{0, cellBottom - item.height() - height}).y();
        }
        list.setGeometry(below.x() + 1, top, width, height);
        return true;
    }
    bool DrawListItem(QPainter& painter, const QRect& rect, const std::string& text, bool selected) override {
        PainterCanvas canvas{painter, FromQt(rect)};
        canvas.font.color = FromQt(painter.pen().color());
        canvas.brush.color = selected ? clHighlight : clWindow;
        editor_.DrawValueText(text, canvas, FromQt(rect), selected);
        return true;
    }

    // Enter: the text is written and stays in the edit, selected, for the next change.
    void CommitInPlace() {
        enterPressed = true;
        if (IsModified()) Commit(GetText());
        enterPressed = false;
        if (Edit() != nullptr) Edit()->selectAll();
    }
    void EditCurrent() {
        if (inspector_.IsReadOnly()) return;
        editor_.SetInspector(&inspector_);
        RunEdit();
        ShowValue();
        inspector_.RefreshValues();
    }
    // A cell that holds nothing typed shows the value as it is now, so that a change made under it, as by Undo, is
    // neither hidden by the old text nor taken back by it when the cell is left.
    void ShowChangedValue() {
        TCustomTreeEdit* const edit = Edit();
        if (edit == nullptr || committing_ || !edit->isVisible() || edit->isModified() || edit->DroppedDown()) return;
        try {
            if (FromQt(edit->text()) == editor_.GetValue()) return;
        } catch (const std::exception&) {
            return;
        }
        const bool allSelected = edit->selectedText() == edit->text();
        ShowValue();
        if (allSelected) edit->selectAll();
    }
    // The value as the property has it now: bold when it is not the default.
    void ShowValue() {
        if (Edit() == nullptr) return;
        ApplyValueFont();
        Edit()->setText(ToQt(editor_.GetValue()));
    }

protected:
    bool PrepareControl() override {
        const TPropertyAttributes attributes = editor_.GetAttributes();
        const bool locked = inspector_.IsReadOnly();
        Edit()->setReadOnly(locked || (attributes & attrReadOnly) != 0);
        Edit()->setText(ToQt(editor_.GetValue()));
        ApplyValueFont();
        QPalette palette = Edit()->palette();
        // Selected text as anywhere else: only the inspector's current row takes the button face.
        for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, role, QApplication::palette().color(group, role));
            }
        }
        if (locked || (attributes & attrReadOnly) != 0)
            palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
        if ((attributes & attrDisplayReadOnly) != 0) palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        Edit()->setPalette(palette);
        if (!locked) {
            if ((attributes & attrValueList) != 0) {
                Edit()->SetButtonStyle(TTreeEditButton::DropDown);
            } else if ((attributes & attrDialog) != 0) {
                Edit()->SetButtonStyle(TTreeEditButton::Ellipsis);
            }
        }
        return true;
    }
    // With several components only Enter writes, whatever the text.
    bool IsModified() override {
        if (editor_.Count() > 1) return enterPressed;
        return GetText() != editor_.GetValue();
    }
    bool ApplyText(const std::string& text) override {
        Commit(text);
        return true;
    }

private:
    // While an editor writes, a change of the selection rebuilds the rows only afterwards.
    // A refresh asked for meanwhile runs when the outermost call is over.
    struct EditorCall {
        TVelObjectInspector& inspector;
        explicit EditorCall(TVelObjectInspector& i) : inspector{i} { ++inspector.editorCalls_; }
        ~EditorCall() {
            if (--inspector.editorCalls_ == 0 && std::exchange(inspector.refreshWanted_, false))
                inspector.RefreshValues();
        }
        EditorCall(const EditorCall&) = delete;
        EditorCall& operator=(const EditorCall&) = delete;
    };

    void RunEdit() {
        const EditorCall call{inspector_};
        editor_.Edit();
    }
    void Commit(const std::string& text) {
        if (inspector_.IsReadOnly()) {
            if (Edit() != nullptr) Edit()->setText(ToQt(editor_.GetValue()));
            return;
        }
        // The message about a refused text takes the focus from the edit, whose focus-out would write the same
        // text again and bring up the message a second time.
        if (committing_) return;
        const struct Committing {
            bool& flag;
            explicit Committing(bool& f) : flag{f} { flag = true; }
            ~Committing() { flag = false; }
        } committing{committing_};
        try {
            const EditorCall call{inspector_};
            editor_.SetInspector(&inspector_);
            editor_.SetValue(text);
        } catch (const std::exception& error) {
            ShowErrorMsg(error.what(), false);
        }
        if (Edit() != nullptr) {
            ShowValue();
            Edit()->selectAll();
        }
        inspector_.RefreshValues();
    }
    void ApplyValueFont() {
        QFont font = inspector_.font();
        font.setBold(!editor_.IsDefaultValue());
        Edit()->setFont(font);
    }

    TVelObjectInspector& inspector_;
    QTreeWidgetItem* row_;
    TVelPropertyEditor& editor_;
    bool committing_ = false;
};

namespace {

// Paints the value cells through their editors, and gives the inspector's edit link to the cells it edits.
class InspectorDelegate : public TTreeEditDelegate {
public:
    InspectorDelegate(TVelObjectInspector& inspector, Factory factory)
        : TTreeEditDelegate{inspector, std::move(factory)}, inspector_{inspector} {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QTreeWidgetItem* const row = inspector_.itemFromIndex(index);
        TVelPropertyEditor* const editor = inspector_.EditorOf(row);
        if (index.column() != 1 || editor == nullptr) return TTreeEditDelegate::paint(painter, option, index);
        // Rows awaiting their rebuild show the texts they last had.
        if (inspector_.RowsStale()) return TTreeEditDelegate::paint(painter, option, index);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->fillRect(option.rect, option.palette.color(QPalette::Base));
        PainterCanvas canvas{*painter, FromQt(option.rect)};
        const bool grey = inspector_.IsReadOnly() || (editor->GetAttributes() & attrReadOnly) != 0;
        canvas.font.color = grey ? clBtnShadow : clWindowText;
        canvas.font.style.Set(TFontStyle::fsBold, !editor->IsDefaultValue());
        canvas.brush.color = clWindow;
        try {
            const TRect cell = FromQt(option.rect);
            editor->DrawValue(
                canvas,
                {cell.left + 1, cell.top + (cell.Height() - canvas.TextHeight()) / 2 - 1, cell.right, cell.bottom},
                selected);
        } catch (const std::exception&) {
            // A value that can't be read paints nothing.
        }
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* const key = static_cast<QKeyEvent*>(event);
            auto* const edit = dynamic_cast<TCustomTreeEdit*>(object);
            auto* const link = dynamic_cast<TInspectorEditLink*>(Current());
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (link != nullptr && edit != nullptr && enter && !edit->DroppedDown()) {
                if (inspector_.IsReadOnly()) return true;
                // A value that can't be typed is given through its dialog, which Enter opens as the ellipsis does.
                const TPropertyAttributes attributes = inspector_.EditorOf(inspector_.currentItem())->GetAttributes();
                const bool dialogOnly = (attributes & (attrDialog | attrReadOnly)) == (attrDialog | attrReadOnly) &&
                                        (attributes & attrValueList) == 0;
                if (dialogOnly || key->modifiers().testFlag(Qt::ControlModifier)) {
                    link->EditCurrent();
                    return true;
                }
                link->CommitInPlace();
                return true;
            }
            // The keypad's plus and minus open and close a row with sub-properties; in any other row they are
            // typed, so that a negative number can be.
            const bool keypadSign = key->modifiers().testFlag(Qt::KeypadModifier) &&
                                    (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus);
            QTreeWidgetItem* const row = inspector_.currentItem();
            if (link != nullptr && edit != nullptr && keypadSign && !edit->DroppedDown() && row != nullptr &&
                row->childCount() > 0) {
                row->setExpanded(key->key() == Qt::Key_Plus);
                return true;
            }
            // Arrows and page keys move to another property: the cell's edit keeps them only with Ctrl alone.
            const bool moves = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
                               key->key() == Qt::Key_PageDown;
            const Qt::KeyboardModifiers held =
                key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
            if (link != nullptr && edit != nullptr && moves && !edit->DroppedDown() &&
                !held.testFlag(Qt::AltModifier) && held != Qt::ControlModifier) {
                QCoreApplication::sendEvent(&inspector_, key);
                return true;
            }
            if (link != nullptr && edit != nullptr && key->key() == Qt::Key_Escape && !edit->DroppedDown()) {
                link->ShowValue();
                edit->selectAll();
                return true;
            }
        }
        return TTreeEditDelegate::eventFilter(object, event);
    }

private:
    TVelObjectInspector& inspector_;
};

}  // namespace

TVelObjectInspector::TVelObjectInspector(QWidget* parent) : QTreeWidget{parent} {
    emptyText = "Нет выделенного элемента"_cp;
    InstallFontNames();
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    header()->setMinimumSectionSize(20);
    setColumnWidth(0, kNameColumnWidth);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setMouseTracking(true);
    // The current row stands out in the button-face colour, its text as any other's.
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, colours.color(group, QPalette::Button));
        colours.setColor(group, QPalette::HighlightedText, colours.color(group, QPalette::WindowText));
    }
    setPalette(colours);
    valueDelegate_ = new InspectorDelegate{*this, [this](const QModelIndex& index) -> std::unique_ptr<TVTCustomEditor> {
                                               QTreeWidgetItem* const row = itemFromIndex(index);
                                               TVelPropertyEditor* const editor = EditorOf(row);
                                               if (editor == nullptr || index.column() != 1) return nullptr;
                                               return std::make_unique<TInspectorEditLink>(*this, *row, *editor);
                                           }};
    setItemDelegate(valueDelegate_);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { RowChanged(current); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) {
        if (OnExpand) OnExpand(*row);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* row) {
        if (OnCollapse) OnCollapse(*row);
    });
}

TVelObjectInspector::~TVelObjectInspector() {
    clearing_ = true;
    QTreeWidget::clear();
    editors_.clear();
}

void TVelObjectInspector::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    if (columnWidth(0) == kNameColumnWidth && viewport()->width() > 2 * kNameColumnWidth)
        setColumnWidth(0, viewport()->width() / 2);
}

void TVelObjectInspector::SetDesigner(IVelDesigner* designer) {
    if (designer == designer_) return;
    ClearRows();
    components_.clear();
    designer_ = designer;
}

void TVelObjectInspector::UpdateComponents(const TComponentSelection& list) {
    const bool same = list.size() == components_.size() &&
                      std::ranges::all_of(components_, [&](TComponent* c) { return std::ranges::count(list, c) > 0; });
    if (same) return;
    components_ = list;
    if (editorCalls_ == 0) return Rebuild();
    QTimer::singleShot(0, this, [this] { Rebuild(); });
}

void TVelObjectInspector::Clear() {
    assigned_.clear();
    SetDesigner(nullptr);
}

bool TVelObjectInspector::IsReadOnly() const {
    return designer_ != nullptr && designer_->IsSourceReadOnly();
}

void TVelObjectInspector::ClearRows() {
    // What the user typed into the focused value cell is written before its row goes, as Enter would.
    if (!clearing_) CommitFocusedEdit();
    clearing_ = true;
    if (QTreeWidgetItem* const row = currentItem()) closePersistentEditor(row, 1);
    QTreeWidget::clear();
    editors_.clear();
    clearing_ = false;
}

// Only what was typed and not yet stored: a cell whose stored value has since changed under it, as by Undo, shows a
// text that is no longer the user's, and writing it would take the Undo back.
void TVelObjectInspector::CommitFocusedEdit() {
    TVTCustomEditor* const link = CurrentEdit();
    TCustomTreeEdit* const edit = link != nullptr ? link->Edit() : nullptr;
    if (edit == nullptr || !edit->isVisible() || !edit->hasFocus() || !edit->isModified()) return;
    link->EndEdit();
}

void TVelObjectInspector::Rebuild() {
    if (rebuildLocked_) {
        rebuildRefused_ = true;
        return;
    }
    rebuildRefused_ = false;
    ClearRows();
    FillProperties();
    viewport()->update();
}

void TVelObjectInspector::FillProperties() {
    std::vector<TPersistent*> objects{components_.begin(), components_.end()};
    GetComponentProperties(
        objects, designer_, [this](std::unique_ptr<TVelPropertyEditor> editor) { AddPropertyNode(std::move(editor)); },
        this);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* const row = topLevelItem(i);
        if ((EditorOf(row)->GetAttributes() & attrSubProperties) != 0) AddSubProperties(*row);
    }
}

QTreeWidgetItem* TVelObjectInspector::AddPropertyNode(std::unique_ptr<TVelPropertyEditor> editor,
                                                      QTreeWidgetItem* parent) {
    auto* const row = parent != nullptr ? new QTreeWidgetItem{parent} : new QTreeWidgetItem{this};
    row->setData(0, kKindRole, static_cast<int>(parent != nullptr ? RowKind::SubProperty : RowKind::Property));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    editor->SetInspector(this);
    editors_[row] = std::move(editor);
    UpdateRow(*row);
    return row;
}

QTreeWidgetItem* TVelObjectInspector::AddCategoryRow(std::string_view caption) {
    auto* const row = new QTreeWidgetItem{this};
    row->setData(0, kKindRole, static_cast<int>(RowKind::Category));
    row->setText(0, ToQt(caption));
    QFont bold = font();
    bold.setBold(true);
    row->setFont(0, bold);
    row->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
    row->setBackground(0, palette().button());
    row->setBackground(1, palette().button());
    return row;
}

void TVelObjectInspector::AddSubProperties(QTreeWidgetItem& row) {
    TVelPropertyEditor* const editor = EditorOf(&row);
    if (editor == nullptr) return;
    std::vector<QTreeWidgetItem*> children;
    editor->GetProperties([&](std::unique_ptr<TVelPropertyEditor> child) {
        children.push_back(AddPropertyNode(std::move(child), &row));
    });
    for (QTreeWidgetItem* const child : children) {
        if ((EditorOf(child)->GetAttributes() & attrSubProperties) != 0) AddSubProperties(*child);
    }
}

void TVelObjectInspector::UpdateRow(QTreeWidgetItem& row) {
    TVelPropertyEditor* const editor = EditorOf(&row);
    if (editor == nullptr) return;
    row.setText(0, ToQt(editor->GetName()));
    const bool grey = IsReadOnly();
    row.setForeground(0, palette().color(grey ? QPalette::Disabled : QPalette::Active, QPalette::Text));
    try {
        row.setText(1, ToQt(editor->GetVisualValue()));
    } catch (const std::exception&) {
        row.setText(1, {});
    }
    if (!editor->Hint().empty()) row.setToolTip(0, ToQt(editor->Hint()));
}

void TVelObjectInspector::RefreshValues() {
    if (editorCalls_ > 0) {
        refreshWanted_ = true;
        return;
    }
    if (RowsStale()) return;
    const std::function<void(QTreeWidgetItem&)> walk = [&](QTreeWidgetItem& row) {
        UpdateRow(row);
        for (int i = 0; i < row.childCount(); ++i) walk(*row.child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i) walk(*topLevelItem(i));
    if (auto* const link = dynamic_cast<TInspectorEditLink*>(CurrentEdit())) link->ShowChangedValue();
    viewport()->update();
}

void TVelObjectInspector::PostRebuildKeepPath() {
    if (rebuildPosted_) return;
    rebuildPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPosted_ = false;
        RefreshKeepPath();
    });
}

void TVelObjectInspector::SetRebuildLock(bool locked) {
    rebuildLocked_ = locked;
    // A rebuild refused while the lock was held is still owed to rows that may have lost their objects.
    if (!locked && std::exchange(rebuildRefused_, false)) PostRebuildKeepPath();
}

void TVelObjectInspector::RefreshKeepPath() {
    const std::string path = GetNodePath();
    Rebuild();
    SelectPath(path);
}

TVelPropertyEditor* TVelObjectInspector::EditorOf(const QTreeWidgetItem* row) const {
    const auto found = editors_.find(row);
    return found == editors_.end() ? nullptr : found->second.get();
}

TVelObjectInspector::RowKind TVelObjectInspector::KindOf(const QTreeWidgetItem* row) const {
    return row == nullptr ? RowKind::Property : static_cast<RowKind>(row->data(0, kKindRole).toInt());
}

QTreeWidgetItem* TVelObjectInspector::FindRow(std::string_view name) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (EqualsNoCase(FromQt(topLevelItem(i)->text(0)), name)) return topLevelItem(i);
    }
    return nullptr;
}

std::string TVelObjectInspector::GetNodePath() const {
    std::vector<std::string> names;
    for (const QTreeWidgetItem* row = currentItem(); row != nullptr; row = row->parent()) {
        names.insert(names.begin(), FromQt(row->text(0)));
    }
    return JoinTexts(names, std::string(1, kPathSeparator));
}

void TVelObjectInspector::SelectPath(std::string_view path) {
    if (path.empty()) return;
    QTreeWidgetItem* found = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(kPathSeparator, start), path.size());
        const std::string_view part = path.substr(start, end - start);
        QTreeWidgetItem* next = nullptr;
        const int count = found == nullptr ? topLevelItemCount() : found->childCount();
        for (int i = 0; i < count && next == nullptr; ++i) {
            QTreeWidgetItem* const row = found == nullptr ? topLevelItem(i) : found->child(i);
            if (EqualsNoCase(FromQt(row->text(0)), part)) next = row;
        }
        if (next == nullptr) break;
        if (next->childCount() > 0) next->setExpanded(true);
        found = next;
        start = end + 1;
    }
    if (found != nullptr) setCurrentItem(found);
    viewport()->update();
}

void TVelObjectInspector::RowChanged(QTreeWidgetItem* current) {
    if (clearing_ || current == nullptr) return;
    // The edit goes with its row: what was typed there is written when one component is shown, and dropped when
    // several are (the edit link decides), before anything typed next can reach it.
    if (TVTCustomEditor* const link = CurrentEdit(); link != nullptr && link->Edit() != nullptr &&
                                                     link->Edit()->isVisible() &&
                                                     itemFromIndex(link->Index()) != current) {
        TCustomTreeEdit* const edit = link->Edit();
        commitData(edit);
        closeEditor(edit, QAbstractItemDelegate::NoHint);
    }
    if (KindOf(current) == RowKind::Category) return;
    QTimer::singleShot(0, this, [this, row = current] {
        if (row == currentItem() && state() != QAbstractItemView::EditingState && EditorOf(row) != nullptr)
            EditRow(*row);
    });
}

void TVelObjectInspector::EditRow(QTreeWidgetItem& row) {
    setCurrentItem(&row);
    editItem(&row, 1);
}

TVTCustomEditor* TVelObjectInspector::CurrentEdit() const {
    return valueDelegate_->Current();
}

namespace {

constexpr int kBorderReach = 2;

}  // namespace

void TVelObjectInspector::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::LeftButton && std::abs(x - columnWidth(0)) <= kBorderReach) {
        columnResizing_ = true;
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TVelObjectInspector::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (columnResizing_) {
        setColumnWidth(0, std::max(x, header()->minimumSectionSize()));
        return;
    }
    viewport()->setCursor(std::abs(x - columnWidth(0)) <= kBorderReach ? Qt::SplitHCursor : Qt::ArrowCursor);
    QTreeWidget::mouseMoveEvent(event);
}

void TVelObjectInspector::mouseReleaseEvent(QMouseEvent* event) {
    if (std::exchange(columnResizing_, false)) return;
    QTreeWidget::mouseReleaseEvent(event);
}

void TVelObjectInspector::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    const int height = rowHeight(index);
    painter->fillRect(QRect{0, rect.top(), height, height}, palette().button());
    QTreeWidget::drawBranches(painter, rect, index);
}

void TVelObjectInspector::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QTreeWidget::drawRow(painter, option, index);
    const QRect& row = option.rect;
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(row.left() + row.height(), row.bottom(), row.right(), row.bottom());
    const int border = columnViewportPosition(1) - 1;
    painter->drawLine(border, row.top(), border, row.bottom());
    painter->restore();
}

void TVelObjectInspector::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() > 0 || emptyText.empty()) return;
    QPainter painter{viewport()};
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(4, 4, -4, -4), Qt::AlignHCenter | Qt::AlignTop, ToQt(emptyText));
}

}  // namespace velmora
