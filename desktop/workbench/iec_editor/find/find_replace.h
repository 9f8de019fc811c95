// Finding and replacing as every view of the program editor offers it: the component keeps the last texts and options
// of its view and shows the modal dialogs; the view searches its own data through the two events and says whether
// something was found, and the component tells the user when nothing was.
// Beside it, searches over the item views that the editor's lists and trees are made of.
#pragma once

#include <QModelIndex>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/common/commands/find_options.h"
#include "platform/components/component.h"

class QTreeView;
class QAbstractItemView;

namespace velmora {

class TModalFindDialog;
class TModalReplaceDialog;

class TFindReplace : public TComponent {
    VELMORA_CLASS(TFindReplace, TComponent)

    std::string FindText;
    std::string ReplaceText;
    TFindOptions FindOptions{TFindOption::frDown, TFindOption::frHideWholeWord, TFindOption::frDisableWholeWord};
    TFindOptions ReplaceOptions{TFindOption::frDown, TFindOption::frHideWholeWord};

    // The owner searches and sets `found` to the index of a match; -1 stays for none. The Boolean is always false.
    std::function<void(const std::string& text, bool byNumber, TFindOptions options, int& found)> OnFind;
    // The owner replaces and sets `result` to 0 when it replaced or selected a match; -1 stays for none.
    std::function<void(const std::string& text, const std::string& replacement, TFindOptions options, int& result)>
        OnReplace;

    void SetFindOptions(TFindOptions options);
    void ShowFindDialog();
    void ShowReplaceDialog();
    // Asks for a text first when none was searched yet. Backwards once without changing FindOptions.
    void FindNext(bool forward);
    void DoFind(TFindOptions options);
    void DoReplace();
    static void ShowNotFound(std::string_view text);

    // The dialogs, once made; for tests.
    TModalFindDialog* FindDialog() const { return findDialog_.get(); }
    TModalReplaceDialog* ReplaceDialog() const { return replaceDialog_.get(); }

    TFindReplace();
    ~TFindReplace() override;

protected:
    void Done() override;

private:
    std::unique_ptr<TModalFindDialog> findDialog_;
    std::unique_ptr<TModalReplaceDialog> replaceDialog_;
};

// Whether `sub` occurs in `text`; case-blind in the Russian code page unless `matchCase`.
bool MatchText(std::string_view sub, std::string_view text, bool matchCase);

// From the focused row to the next (frDown) or previous one in tree order, collapsed branches included, the first
// whose first column matches; the focused row itself is not tried.
bool VirtualTreeFindText(const QTreeView* tree, std::string_view text, TFindOptions options, QModelIndex& found);
// The same, and a row found becomes the focused and selected one.
bool VirtualTreeFindNext(QTreeView* tree, std::string_view text, TFindOptions options, QModelIndex& found);
// Replaces in the object behind a row; false with a message in `error` refuses.
using TVirtualTreeReplaceCallback =
    std::function<bool(const QModelIndex& node, const std::string& find, std::string& error, TFindOptions options,
                       const std::string& replacement)>;
// One step with frReplace, steps while they succeed with frReplaceAll; `result` becomes 0 once a row was replaced or
// found. A refusal is shown as an error box and ends the run.
void VirtualTreeReplace(QTreeView* tree, const std::string& find, const std::string& replacement, int& result,
                        const TVirtualTreeReplaceCallback& callback, TFindOptions options);
// From the selected row of a tree, by its text.
bool TreeViewFindText(const QTreeView* tree, std::string_view text, TFindOptions options, QModelIndex& found);
// From the selected row of a flat list, by any of its columns.
bool ListViewFindText(const QAbstractItemView* list, std::string_view text, TFindOptions options, QModelIndex& found);

}  // namespace velmora
