#include "desktop/workbench/mimic_designer/dialogs/status_bits_dialog.h"

#include "desktop/common/forms/dialog_layout.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_dialog.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TfmSelectStatusesDlg::TfmSelectStatusesDlg(QWidget* parent)
    : TExtendedDlgForm{parent},
      lPrompt_{new QLabel{ToQt("Выберите один или несколько битов статуса из предоставленного списка:"_cp)}},
      clbStatuses_{new QListWidget},
      statusPopup_{new QMenu{this}},
      btOk_{new QPushButton{"OK"}},
      btCancel_{new QPushButton{ToQt("Отмена"_cp)}} {
    setWindowTitle(ToQt("Выбор битов статуса"_cp));
    lPrompt_->setWordWrap(true);
    AttachStatusPopup(*clbStatuses_, *statusPopup_);
    btCancel_->setAutoDefault(false);
    LayOutPromptDialog(*this, *lPrompt_, *clbStatuses_, *btOk_, *btCancel_);
    resize(360, 420);
}

void TfmSelectStatusesDlg::Load(std::uint32_t offered, std::uint32_t selected) {
    count_ = MaskToBitList(offered, bits_);
    FillStatusCheckList(*clbStatuses_, bits_, count_);
    SetCheckedMask(*clbStatuses_, selected, bits_, count_);
}

std::uint32_t TfmSelectStatusesDlg::Selected() const {
    return GetCheckedMask(*clbStatuses_, bits_);
}

bool ExecuteSelectStatusesDlg(std::uint32_t offered, std::uint32_t& selected) {
    TfmSelectStatusesDlg dialog;
    dialog.Load(offered, selected);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    selected = dialog.Selected();
    return true;
}

}  // namespace velmora
