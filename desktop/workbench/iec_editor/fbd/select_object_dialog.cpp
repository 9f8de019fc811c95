#include "desktop/workbench/iec_editor/fbd/select_object_dialog.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <vector>

#include "desktop/iec/fbd/exec_elements.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/declarations/constant.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/iec_editor/declarations/element_images.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "platform/base/collation.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kCodeRole = Qt::UserRole;

struct TKindTexts {
    std::string_view caption;
    std::string_view title;
    std::string_view label;
};

const TKindTexts kTexts[] = {
    {"Выбор переменной"_cp, "Выберите переменную из списка ниже:"_cp, "&Переменная:"_cp},
    {"Выбор константы"_cp, "Выберите константу из списка ниже:"_cp, "&Константа:"_cp},
    {"Выбор переменной для блока"_cp, "Выберите переменную для блока из списка ниже:"_cp, "&Переменная:"_cp},
    {"Выбор функции"_cp, "Выберите функцию из списка ниже:"_cp, "&Функция:"_cp},
    {"Выбор блока"_cp, "Выберите блок из представленного ниже списка:"_cp, "&Блок:"_cp},
    {"Выбор метки"_cp, "Выберите метку из представленного ниже списка:"_cp, "&Метка:"_cp},
};

// The group nodes' captions, and the class that each entry code stands for.
struct TGroupRow {
    SelectNode group;
    std::string_view caption;
    int declarationClass;
};

const TGroupRow kGroups[] = {
    {SelectNode::GlobalVars, "Глобальные переменные"_cp, static_cast<int>(vcGlobal)},
    {SelectNode::InVars, "Входные переменные"_cp, static_cast<int>(vcIn)},
    {SelectNode::OutVars, "Выходные переменные"_cp, static_cast<int>(vcOut)},
    {SelectNode::LocalVars, "Локальные переменные"_cp, static_cast<int>(vcLocal)},
    {SelectNode::EmbeddedConsts, "Встроенные константы"_cp, static_cast<int>(ccEmbedded)},
    {SelectNode::GlobalConsts, "Глобальные константы"_cp, static_cast<int>(ccGlobal)},
    {SelectNode::LocalConsts, "Локальные константы"_cp, static_cast<int>(ccLocal)},
    {SelectNode::GlobalInstances, "Глобальные переменные"_cp, static_cast<int>(vcGlobal)},
    {SelectNode::LocalInstances, "Локальные переменные"_cp, static_cast<int>(vcLocal)},
};

const TGroupRow* GroupRow(SelectNode group) {
    const auto row = std::ranges::find(kGroups, group, &TGroupRow::group);
    return row != std::end(kGroups) ? &*row : nullptr;
}

SelectNode EntryOf(SelectNode group) {
    return static_cast<SelectNode>(static_cast<int>(group) + 1);
}

// An entry with its picture: a declaration's by its kind, a unit's by its library.
struct TEntry {
    std::string name;
    QIcon picture;
};

QIcon DeclarationPicture(SelectNode entry) {
    switch (entry) {
        case SelectNode::EmbeddedConst:
        case SelectNode::GlobalConst:
        case SelectNode::LocalConst: return ElementImage(ElementPicture::Constant);
        case SelectNode::Label: return ElementImage(ElementPicture::Label);
        default: return ElementImage(ElementPicture::Variable);
    }
}

QTreeWidgetItem* AddNode(QTreeWidget& tree, QTreeWidgetItem* parent, std::string_view text, SelectNode code,
                         const QIcon& picture) {
    auto* const node = parent != nullptr ? new QTreeWidgetItem{parent} : new QTreeWidgetItem{&tree};
    node->setText(0, ToQt(text));
    node->setData(0, kCodeRole, static_cast<int>(code));
    node->setIcon(0, picture);
    return node;
}

QTreeWidgetItem* AddGroup(QTreeWidget& tree, SelectNode group, std::string_view caption, std::vector<TEntry> entries,
                          bool sorted) {
    if (sorted) {
        std::ranges::sort(entries, [](const TEntry& a, const TEntry& b) { return CompareText(a.name, b.name) < 0; });
    }
    QTreeWidgetItem* const node = AddNode(tree, nullptr, caption, group, ElementImage(ElementPicture::Section));
    for (const TEntry& entry : entries) AddNode(tree, node, entry.name, EntryOf(group), entry.picture);
    return node;
}

std::vector<TEntry> DeclarationEntries(SelectNode group, std::vector<std::string> names) {
    std::vector<TEntry> entries;
    const QIcon picture = DeclarationPicture(EntryOf(group));
    for (std::string& name : names) entries.push_back({std::move(name), picture});
    return entries;
}

// The tree's nodes in the order they are shown.
std::vector<QTreeWidgetItem*> AllNodes(QTreeWidget& tree) {
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it{&tree}; *it != nullptr; ++it) nodes.push_back(*it);
    return nodes;
}

}  // namespace

SelectNode NodeCode(const QTreeWidgetItem* node) {
    return node != nullptr ? static_cast<SelectNode>(node->data(0, kCodeRole).toInt()) : SelectNode{};
}

QTreeWidgetItem* AddConstGroup(QTreeWidget& tree, SelectNode group, const TConstList* list, bool always) {
    if (list == nullptr || (!always && list->GetCount() == 0)) return nullptr;
    std::vector<std::string> names;
    for (const TCustomConst* const constant : list->Items()) names.push_back(constant->ConstName());
    return AddGroup(tree, group, GroupRow(group)->caption, DeclarationEntries(group, std::move(names)), true);
}

TfmSelectObjectDlg::TfmSelectObjectDlg(SelectKind kind, QWidget* parent)
    : TCustomBrowseDialog2{parent}, kind_{kind}, tree_{new QTreeWidget} {
    const TKindTexts& texts = kTexts[static_cast<int>(kind)];
    setWindowTitle(ToQt(texts.caption));
    SetTitle(texts.title);
    tree_->setObjectName("tvObjects");
    tree_->setHeaderHidden(true);
    auto* const layout = new QVBoxLayout{&Panel()};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_, 1);
    // The base's own caption of the edit names what is chosen here, so that the edit has one label.
    for (QLabel* const label : findChildren<QLabel*>()) {
        if (label->buddy() == &FolderEdit()) label->setText(ToQt(texts.label));
    }
    FolderEdit().setReadOnly(true);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { FollowSelection(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (IsChosen(node)) Confirm();
    });
    OpenAction().OnExecute = [this] { Confirm(); };
    auto* const finder = new TFindReplace;
    finder->OnFind = [this](const std::string& text, bool, TFindOptions options, int& found) {
        QModelIndex at;
        if (!TreeViewFindText(tree_, text, options, at)) return;
        ChooseNode(tree_->itemFromIndex(at));
        found = 0;
    };
    connect(this, &QObject::destroyed, [finder] { finder->Free(); });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this, finder](const QPoint& at) {
        if (QTreeWidgetItem* const node = tree_->itemAt(at)) ChooseNode(node);
        QMenu menu;
        QAction* const find = menu.addAction(ToQt("&Найти..."_cp), this, [finder] { finder->ShowFindDialog(); });
        find->setEnabled(tree_->topLevelItemCount() > 0);
        menu.exec(tree_->viewport()->mapToGlobal(at));
    });
    resize(360, 440);
}

QTreeWidgetItem* TfmSelectObjectDlg::AddVarGroup(SelectNode group, const TVarList* list, bool instances) {
    if (list == nullptr) return nullptr;
    std::vector<std::string> names;
    for (const TCustomVar* const variable : list->Items()) {
        if ((variable->TypeClass() == tcBlock) == instances) names.push_back(variable->VarName());
    }
    return AddGroup(*tree_, group, GroupRow(group)->caption, DeclarationEntries(group, std::move(names)), true);
}

void TfmSelectObjectDlg::FillVariables(TProgram* program, TCustomUnitContainer* unit, bool instances) {
    const TCustomUnitTemplate* const own = program != nullptr ? program->Template() : nullptr;
    const TCustomUnitTemplate* const local = unit != nullptr && unit != program ? unit->Template() : nullptr;
    const QSignalBlocker quiet{tree_};
    if (instances) {
        AddVarGroup(SelectNode::GlobalInstances, own != nullptr ? &own->Locals() : nullptr, true);
        AddVarGroup(SelectNode::LocalInstances, local != nullptr ? &local->Locals() : nullptr, true);
    } else {
        AddVarGroup(SelectNode::GlobalVars, own != nullptr ? &own->Locals() : nullptr, false);
        AddVarGroup(SelectNode::InVars, local != nullptr ? &local->Inputs() : nullptr, false);
        AddVarGroup(SelectNode::OutVars, local != nullptr ? &local->Outputs() : nullptr, false);
        AddVarGroup(SelectNode::LocalVars, local != nullptr ? &local->Locals() : nullptr, false);
    }
    tree_->expandAll();
}

void TfmSelectObjectDlg::FillConstants(TProgram* program, TCustomUnitContainer* unit) {
    const TCustomUnitTemplate* const own = program != nullptr ? program->Template() : nullptr;
    const TCustomUnitTemplate* const local = unit != nullptr && unit != program ? unit->Template() : nullptr;
    const QSignalBlocker quiet{tree_};
    AddConstGroup(*tree_, SelectNode::EmbeddedConsts, &GetConstList(), true);
    AddConstGroup(*tree_, SelectNode::GlobalConsts, own != nullptr ? &own->Consts() : nullptr, true);
    AddConstGroup(*tree_, SelectNode::LocalConsts, local != nullptr ? &local->Consts() : nullptr, true);
    tree_->expandAll();
}

void TfmSelectObjectDlg::FillUnits(TProgram* program, bool blocks) {
    const TUnitClass wanted = blocks ? ucBlock : ucFunction;
    const SelectNode group = blocks ? SelectNode::BlockGroup : SelectNode::FunctionGroup;
    // Library pages of one caption make one group, in the order the catalogue first lists them.
    std::vector<std::pair<std::string, std::vector<TEntry>>> pages;
    const TTemplateStore& store = GetTemplateStore();
    for (int p = 0; p < store.GetPageCount(); ++p) {
        const TTemplatePage& page = store.GetPage(p);
        if (page.Kind() != TemplatePageKind::Standard && page.Kind() != TemplatePageKind::Host) continue;
        auto merged = std::ranges::find_if(pages, [&](const auto& entry) { return entry.first == page.Caption(); });
        if (merged == pages.end()) merged = pages.insert(pages.end(), {page.Caption(), {}});
        for (int i = 0; i < page.GetCount(); ++i) {
            const TCustomUnitTemplate& unit = page.GetTemplate(i);
            if (unit.UnitClass() == wanted) {
                merged->second.push_back({unit.UnitName(), UnitImage(wanted, unit.UnitKind())});
            }
        }
    }
    if (program != nullptr) {
        std::vector<TEntry> own;
        const int count = blocks ? program->GetBlockCount() : program->GetFunctionCount();
        for (int i = 0; i < count; ++i) {
            own.push_back({blocks ? program->GetBlock(i).GetProgramName() : program->GetFunction(i).GetProgramName(),
                           UnitImage(wanted, ukUser)});
        }
        pages.emplace_back(program->GetProgramName(), std::move(own));
    }
    const QSignalBlocker quiet{tree_};
    for (auto& [caption, entries] : pages) {
        if (!entries.empty()) AddGroup(*tree_, group, caption, std::move(entries), true);
    }
    tree_->expandAll();
}

void TfmSelectObjectDlg::FillLabels(TFbdContainer& diagram) {
    std::vector<std::string> names;
    for (TControl* const control : diagram.Controls()) {
        const auto* const label = dynamic_cast<const TIecLabelElement*>(control);
        if (label != nullptr && !label->LabelName().empty()) names.push_back(label->LabelName());
    }
    const TCustomUnitContainer* const unit = diagram.Scope();
    const QSignalBlocker quiet{tree_};
    AddGroup(*tree_, SelectNode::LabelGroup, unit != nullptr ? unit->GetProgramName() : std::string{},
             DeclarationEntries(SelectNode::LabelGroup, std::move(names)), false);
    tree_->expandAll();
}

void TfmSelectObjectDlg::Preselect(std::string_view name, int declarationClass) {
    QTreeWidgetItem* found = nullptr;
    if (kind_ == SelectKind::Variable || kind_ == SelectKind::Constant || kind_ == SelectKind::BlockInstance) {
        const std::size_t dot = name.find('.');
        const std::string_view bare = dot == std::string_view::npos ? name : name.substr(dot + 1);
        for (QTreeWidgetItem* const group : AllNodes(*tree_)) {
            const TGroupRow* const row = GroupRow(NodeCode(group));
            const bool instanceGroup =
                NodeCode(group) == SelectNode::GlobalInstances || NodeCode(group) == SelectNode::LocalInstances;
            if (row == nullptr || row->declarationClass != declarationClass ||
                instanceGroup != (kind_ == SelectKind::BlockInstance)) {
                continue;
            }
            for (int i = 0; i < group->childCount() && found == nullptr; ++i) {
                if (EqualsNoCase(FromQt(group->child(i)->text(0)), bare)) found = group->child(i);
            }
        }
    } else {
        const std::vector<QTreeWidgetItem*> nodes = AllNodes(*tree_);
        const auto last = std::ranges::find_if(nodes.rbegin(), nodes.rend(), [&](const QTreeWidgetItem* node) {
            return EqualsNoCase(FromQt(node->text(0)), name);
        });
        if (last != nodes.rend()) found = *last;
    }
    if (found != nullptr) {
        ChooseNode(found);
        tree_->setFocus();
    }
}

bool TfmSelectObjectDlg::IsChosen(const QTreeWidgetItem* node) const {
    const SelectNode code = NodeCode(node);
    switch (kind_) {
        case SelectKind::Variable:
            return code == SelectNode::GlobalVar || code == SelectNode::InVar || code == SelectNode::OutVar ||
                   code == SelectNode::LocalVar;
        case SelectKind::Constant:
            return code == SelectNode::EmbeddedConst || code == SelectNode::GlobalConst ||
                   code == SelectNode::LocalConst;
        case SelectKind::BlockInstance: return code == SelectNode::GlobalInstance || code == SelectNode::LocalInstance;
        case SelectKind::Function: return code == SelectNode::Function;
        case SelectKind::Block: return code == SelectNode::Block;
        case SelectKind::Label: return code == SelectNode::Label;
    }
    return false;
}

void TfmSelectObjectDlg::ChooseNode(QTreeWidgetItem* node) {
    tree_->setCurrentItem(node);
    if (node != nullptr) tree_->scrollToItem(node);
    FollowSelection();
}

void TfmSelectObjectDlg::FollowSelection() {
    const QTreeWidgetItem* const node = tree_->currentItem();
    FolderEdit().setText(IsChosen(node) ? node->text(0) : QString{});
    OpenAction().Update();
}

bool TfmSelectObjectDlg::Result(std::string& name, int& declarationClass) const {
    const QTreeWidgetItem* const node = tree_->currentItem();
    if (!IsChosen(node)) return false;
    const bool byEdit = kind_ == SelectKind::Function || kind_ == SelectKind::Block || kind_ == SelectKind::Label;
    name = FromQt(byEdit ? const_cast<TfmSelectObjectDlg*>(this)->FolderEdit().text() : node->text(0));
    const TGroupRow* const row = node->parent() != nullptr ? GroupRow(NodeCode(node->parent())) : nullptr;
    declarationClass = row != nullptr ? row->declarationClass : 0;
    return true;
}

void TfmSelectObjectDlg::Confirm() {
    if (IsChosen(tree_->currentItem())) SetModalResult(TModalResult::mrOk);
}

namespace {

template <class Fill>
bool RunSelect(SelectKind kind, Fill fill, std::string& name, int& declarationClass) {
    TfmSelectObjectDlg dialog{kind};
    fill(dialog);
    dialog.Preselect(name, declarationClass);
    if (ShowModalForm(dialog) != TModalResult::mrOk) return false;
    return dialog.Result(name, declarationClass);
}

template <class Class>
bool SelectDeclaration(SelectKind kind, TProgram* program, TCustomUnitContainer* unit, std::string& name,
                       Class& declarationClass) {
    int chosen = static_cast<int>(declarationClass);
    const bool ok = RunSelect(
        kind,
        [&](TfmSelectObjectDlg& dialog) {
            if (kind == SelectKind::Constant) {
                dialog.FillConstants(program, unit);
            } else {
                dialog.FillVariables(program, unit, kind == SelectKind::BlockInstance);
            }
        },
        name, chosen);
    if (ok) declarationClass = static_cast<Class>(chosen);
    return ok;
}

}  // namespace

bool SelectVarDlg(TProgram* program, TCustomUnitContainer* unit, std::string& name, TVarClass& varClass) {
    return SelectDeclaration(SelectKind::Variable, program, unit, name, varClass);
}

bool SelectConstDlg(TProgram* program, TCustomUnitContainer* unit, std::string& name, TConstClass& constClass) {
    return SelectDeclaration(SelectKind::Constant, program, unit, name, constClass);
}

bool SelectBlockVarDlg(TProgram* program, TCustomUnitContainer* unit, std::string& name, TVarClass& varClass) {
    return SelectDeclaration(SelectKind::BlockInstance, program, unit, name, varClass);
}

bool SelectFunctionDlg(TProgram* program, std::string& name) {
    int unused = 0;
    return RunSelect(
        SelectKind::Function, [&](TfmSelectObjectDlg& d) { d.FillUnits(program, false); }, name, unused);
}

bool SelectBlockDlg(TProgram* program, std::string& name) {
    int unused = 0;
    return RunSelect(
        SelectKind::Block, [&](TfmSelectObjectDlg& d) { d.FillUnits(program, true); }, name, unused);
}

bool SelectLabelDlg(TFbdContainer& diagram, std::string& name) {
    int unused = 0;
    return RunSelect(
        SelectKind::Label, [&](TfmSelectObjectDlg& d) { d.FillLabels(diagram); }, name, unused);
}

}  // namespace velmora
