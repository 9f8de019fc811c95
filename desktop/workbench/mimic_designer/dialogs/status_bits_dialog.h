// A set of point status bits picked from the bits offered.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "desktop/common/forms/base_forms.h"

namespace velmora {

class TfmSelectStatusesDlg : public TExtendedDlgForm {
public:
    explicit TfmSelectStatusesDlg(QWidget* parent = nullptr);

    void Load(std::uint32_t offered, std::uint32_t selected);
    std::uint32_t Selected() const;

    QListWidget& clbStatuses() { return *clbStatuses_; }
    QMenu& StatusPopup() { return *statusPopup_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }

private:
    QLabel* lPrompt_;
    QListWidget* clbStatuses_;
    QMenu* statusPopup_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
    std::array<std::uint32_t, 32> bits_{};
    int count_ = 0;
};

// On OK the selection is the checked bits; bits that were not offered are dropped.
bool ExecuteSelectStatusesDlg(std::uint32_t offered, std::uint32_t& selected);

}  // namespace velmora
