#include "desktop/workbench/iec_editor/find/find_replace.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include "desktop/common/dialogs/find_dialogs.h"
#include "desktop/common/messages/message_boxes.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {

VELMORA_DESCRIBE(TFindReplace) {}

TFindReplace::TFindReplace() = default;
TFindReplace::~TFindReplace() = default;

void TFindReplace::Done() {
    findDialog_.reset();
    replaceDialog_.reset();
    Inherited::Done();
}

void TFindReplace::SetFindOptions(TFindOptions options) {
    FindOptions = options;
    if (findDialog_) findDialog_->Options = options;
}

void TFindReplace::ShowFindDialog() {
    if (!findDialog_) {
        findDialog_ = std::make_unique<TModalFindDialog>();
        findDialog_->FindText = FindText;
        findDialog_->Options = FindOptions;
        findDialog_->OnFind = [this](TModalFindDialog& dialog) {
            FindText = dialog.FindText;
            FindOptions = dialog.Options - TFindOptions{TFindOption::frFindNext};
            DoFind(dialog.Options);
        };
    }
    findDialog_->Execute();
    FindText = findDialog_->FindText;
    FindOptions = findDialog_->Options - TFindOptions{TFindOption::frFindNext};
}

void TFindReplace::ShowReplaceDialog() {
    if (!replaceDialog_) {
        replaceDialog_ = std::make_unique<TModalReplaceDialog>();
        replaceDialog_->FindText = FindText;
        replaceDialog_->ReplaceText = ReplaceText;
        replaceDialog_->Options = ReplaceOptions;
        const auto take = [this](TModalReplaceDialog& dialog) {
            FindText = dialog.FindText;
            ReplaceText = dialog.ReplaceText;
            ReplaceOptions = dialog.Options;
        };
        replaceDialog_->OnReplace = [this, take](TModalReplaceDialog& dialog) {
            take(dialog);
            DoReplace();
        };
        replaceDialog_->OnFind = [this, take](TModalReplaceDialog& dialog) {
            take(dialog);
            DoFind(dialog.Options);
        };
    }
    replaceDialog_->Execute();
    FindText = replaceDialog_->FindText;
    ReplaceText = replaceDialog_->ReplaceText;
    ReplaceOptions = replaceDialog_->Options -
                     TFindOptions{TFindOption::frFindNext, TFindOption::frReplace, TFindOption::frReplaceAll};
}

void TFindReplace::FindNext(bool forward) {
    if (FindText.empty()) {
        ShowFindDialog();
        return;
    }
    TFindOptions options = FindOptions;
    options.Set(TFindOption::frDown, forward);
    DoFind(options);
}

void TFindReplace::DoFind(TFindOptions options) {
    if (!OnFind) return;
    int found = -1;
    OnFind(FindText, false, options, found);
    if (found == -1) ShowNotFound(FindText);
}

void TFindReplace::DoReplace() {
    if (!OnReplace) return;
    int result = -1;
    OnReplace(FindText, ReplaceText, ReplaceOptions, result);
    if (result == -1) ShowNotFound(FindText);
}

void TFindReplace::ShowNotFound(std::string_view text) {
    ShowInfoMsg(Format("Не удается найти \"%s\"."_cp, text), false);
}

bool MatchText(std::string_view sub, std::string_view text, bool matchCase) {
    if (matchCase) return text.find(sub) != std::string_view::npos;
    return ToUpper(text).find(ToUpper(sub)) != std::string::npos;
}

namespace {

std::string TextOf(const QModelIndex& index, int column = 0) {
    return FromQt(index.siblingAtColumn(column).data(Qt::DisplayRole).toString());
}

// The next or previous row in tree order, through collapsed branches too.
QModelIndex Neighbour(const QAbstractItemModel& model, const QModelIndex& from, bool down) {
    if (down) {
        if (model.rowCount(from) > 0) return model.index(0, 0, from);
        for (QModelIndex at = from; at.isValid(); at = at.parent()) {
            const QModelIndex next = at.siblingAtRow(at.row() + 1);
            if (next.isValid()) return next;
        }
        return {};
    }
    if (from.row() == 0) return from.parent();
    QModelIndex at = from.siblingAtRow(from.row() - 1);
    while (model.rowCount(at) > 0) at = model.index(model.rowCount(at) - 1, 0, at);
    return at;
}

QModelIndex FindFrom(const QAbstractItemModel& model, QModelIndex from, std::string_view text, TFindOptions options) {
    const bool down = options.Has(TFindOption::frDown);
    const bool matchCase = options.Has(TFindOption::frMatchCase);
    for (QModelIndex at = Neighbour(model, from.siblingAtColumn(0), down); at.isValid();
         at = Neighbour(model, at, down)) {
        if (MatchText(text, TextOf(at), matchCase)) return at;
    }
    return {};
}

void Focus(QTreeView& tree, const QModelIndex& index) {
    tree.setCurrentIndex(index);
    tree.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree.scrollTo(index);
}

}  // namespace

bool VirtualTreeFindText(const QTreeView* tree, std::string_view text, TFindOptions options, QModelIndex& found) {
    found = {};
    if (tree == nullptr || tree->model() == nullptr || !tree->currentIndex().isValid()) return false;
    found = FindFrom(*tree->model(), tree->currentIndex(), text, options);
    return found.isValid();
}

bool VirtualTreeFindNext(QTreeView* tree, std::string_view text, TFindOptions options, QModelIndex& found) {
    if (!VirtualTreeFindText(tree, text, options, found)) return false;
    Focus(*tree, found);
    return true;
}

void VirtualTreeReplace(QTreeView* tree, const std::string& find, const std::string& replacement, int& result,
                        const TVirtualTreeReplaceCallback& callback, TFindOptions options) {
    result = -1;
    if (tree == nullptr || tree->model() == nullptr || find.empty() || !callback) return;
    const bool matchCase = options.Has(TFindOption::frMatchCase);
    // One step: replace on a matching row, then move to the next match; false when no further row remains.
    const auto step = [&](QModelIndex& current) {
        if (MatchText(find, TextOf(current), matchCase)) {
            std::string error;
            if (!callback(current, find, error, options, replacement)) {
                result = 0;
                ShowErrorMsg(error);
                return false;
            }
            result = 0;
        }
        const QModelIndex next = FindFrom(*tree->model(), current, find, options);
        if (!next.isValid()) return false;
        Focus(*tree, next);
        current = next;
        result = 0;
        return true;
    };
    QModelIndex current = tree->currentIndex();
    if (!current.isValid()) return;
    if (options.Has(TFindOption::frReplace)) {
        step(current);
        return;
    }
    if (options.Has(TFindOption::frReplaceAll)) {
        while (current.isValid() && step(current)) {
        }
    }
}

bool TreeViewFindText(const QTreeView* tree, std::string_view text, TFindOptions options, QModelIndex& found) {
    found = {};
    if (tree == nullptr || tree->model() == nullptr || tree->selectionModel() == nullptr) return false;
    const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return false;
    found = FindFrom(*tree->model(), selected.front(), text, options);
    return found.isValid();
}

bool ListViewFindText(const QAbstractItemView* list, std::string_view text, TFindOptions options, QModelIndex& found) {
    found = {};
    if (list == nullptr || list->model() == nullptr || list->selectionModel() == nullptr) return false;
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return false;
    const QAbstractItemModel& model = *list->model();
    const bool down = options.Has(TFindOption::frDown);
    const bool matchCase = options.Has(TFindOption::frMatchCase);
    const QModelIndex root = selected.front().parent();
    for (int row = selected.front().row() + (down ? 1 : -1); row >= 0 && row < model.rowCount(root);
         row += down ? 1 : -1) {
        for (int column = 0; column < model.columnCount(root); ++column) {
            const QModelIndex cell = model.index(row, column, root);
            if (MatchText(text, TextOf(cell), matchCase)) {
                found = cell.siblingAtColumn(0);
                return true;
            }
        }
    }
    return false;
}

}  // namespace velmora
