// The text of an element in a multi-line dialog, and the place of that text: a horizontal alignment and a vertical
// layout with a sample that moves as they change.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <string>
#include <string_view>

#include "desktop/common/dialogs/browse_dialog.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/text_editors.h"
#include "desktop/designer/base/design_types.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {

// A resizable dialog with a size grip, which opens again with the bounds it last had.
class TfmInputTextDlg : public TCustomBrowseDialog {
public:
    explicit TfmInputTextDlg(QWidget* parent = nullptr);

    QLabel& PromptLabel() { return Title(); }
    TExMemo& Memo() { return *memo_; }
    QPushButton& OKButton() { return OkButton(); }

private:
    TExMemo* memo_;
};

class TfmTextAlignDlg : public TExtendedDlgForm {
public:
    explicit TfmTextAlignDlg(QWidget* parent = nullptr);

    void Load(std::string_view prompt, TAlignment alignment, TTextLayout layout);
    void Save(TAlignment& alignment, TTextLayout& layout) const;
    // Within the sample frame, 3 pixels from its edges.
    void PlaceSample();

    QComboBox& cbAlign() { return *cbAlign_; }
    QComboBox& cbLayout() { return *cbLayout_; }
    QLabel& stSample() { return *stSample_; }
    QFrame& Bevel() { return *bevel_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* labPrompt_;
    QComboBox* cbAlign_;
    QComboBox* cbLayout_;
    QFrame* bevel_;
    QLabel* stSample_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
};

// An empty caption or prompt keeps the dialog's own. Lines come back ended by CR LF.
bool InputTextDlg(std::string_view caption, std::string_view prompt, std::string& text);
bool TextAlignDlg(std::string_view prompt, TAlignment& alignment, TTextLayout& layout);
bool TextPlaceDlg(std::string_view prompt, TPlace& place);

}  // namespace velmora
