// The execution order dialog: the executable elements of a diagram in the order in which they run, with the choice of
// the automatic order or the engineer's own, and commands to move, find and show an element. It changes nothing but
// the marks of a shown element; the apply step that it is given writes the result.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/dialogs/browse_dialog.h"
#include "desktop/iec/model/language/enumerations.h"
#include "platform/ui/actions.h"

class QRadioButton;

namespace velmora {

class TFbdContainer;
class TIecExecElement;
class TfmCalcOrderDlg;

// Called on OK with the elements in the dialog's order (none in the automatic order).
using TCalcOrderApply =
    std::function<void(TfmCalcOrderDlg& dialog, const std::vector<TIecExecElement*>& elements, bool userOrder)>;

class TfmCalcOrderDlg : public TCustomBrowseDialog {
public:
    explicit TfmCalcOrderDlg(QWidget* parent = nullptr);
    ~TfmCalcOrderDlg() override;

    // The unit kind is that of a function, a block or a program.
    void Setup(const std::vector<TIecExecElement*>& elements, TUnitClass unitKind, std::string_view unitName,
               TCalcOrderApply apply, bool userOrder, std::string_view preselect);
    bool UserOrder() const;
    void SetUserOrder(bool userOrder);
    // The elements in the rows' order.
    const std::vector<TIecExecElement*>& Elements() const { return elements_; }
    QTreeWidget& lvElements() { return *list_; }
    int SelectedRow() const;
    void SelectRow(int row);
    // Moves the element of a row to another row; nothing for the same row or one outside the list.
    void MoveRow(int from, int to);
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanShowElement() const;
    void ShowElement();
    // Searches the rows' texts after the selected row (before it backwards); true when one was found.
    bool FindText(std::string_view text, bool backward);
    void Confirm();

    Action& aElement_UserOrder() { return *userOrder_; }
    Action& aElement_AutoOrder() { return *autoOrder_; }
    Action& aElement_Up() { return *up_; }
    Action& aElement_Down() { return *down_; }
    Action& aElement_ShowSrc() { return *showSrc_; }

    // The description of an element as the "Имя" column shows it.
    static std::string Description(TIecExecElement& element);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillRow(int row);
    void UpdateLook();
    void UpdateActions();

    std::vector<TIecExecElement*> elements_;
    TCalcOrderApply apply_;
    TFbdContainer* diagram_ = nullptr;
    bool shown_ = false;
    int dragRow_ = -1;
    QPoint dragStart_;
    std::string lastSearch_;
    QTreeWidget* list_;
    QRadioButton* userRadio_;
    QRadioButton* autoRadio_;
    Action* userOrder_;
    Action* autoOrder_;
    Action* up_;
    Action* down_;
    Action* showSrc_;
    Action* find_;
    Action* findAgain_;
    Action* findBack_;
};

// True after OK; then the flag is the dialog's and, in the user's order, the list is in the dialog's order.
bool ShowCalcOrderDlg(std::vector<TIecExecElement*>& elements, TUnitClass unitKind, std::string_view unitName,
                      TCalcOrderApply apply, bool& userOrder, std::string_view preselect);

}  // namespace velmora
