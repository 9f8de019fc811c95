// The animation dialog: the tree of an animation element's conditions and their frames, the page of the selected
// condition (value test, mask and status test) and the three pages of the selected frame (border and fill,
// picture, text and font). It edits a working copy of the element; OK hands back only its conditions.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <map>
#include <span>

#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/text_editors.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/workbench/mimic_designer/dialogs/animation_tree.h"
#include "desktop/workbench/mimic_designer/dialogs/drawn_combo.h"

namespace velmora {

class TDesignScheme;

class TfmAnimationDlg2 : public TExtendedDlgForm {
public:
    enum TFramePage { fpFrameFill, fpImage, fpText };

    explicit TfmAnimationDlg2(QWidget* parent = nullptr);
    ~TfmAnimationDlg2() override;

    void Load(TMsCustomAnimation& element, std::span<const StatusBitRecord> statusBits);
    TMsCustomAnimation& Animation() { return *animation_; }

    QTreeWidget& tvItems() { return *tvItems_; }
    QTabWidget& PageControl() { return *pageControl_; }
    QComboBox& cbCompare_Type() { return *cbCompareType_; }
    TExEdit& edValue1() { return *edValue1_; }
    TExEdit& edValue2() { return *edValue2_; }
    QComboBox& cbValueType() { return *cbValueType_; }
    QCheckBox& cbIntMask_Use() { return *cbIntMaskUse_; }
    TExEdit& edIntMask() { return *edIntMask_; }
    QComboBox& cbCompareStatus_Type() { return *cbCompareStatusType_; }
    QListWidget& clbStatuses() { return *clbStatuses_; }
    QRadioButton& rbFrame(TAniFillAndBorderKind kind) { return *rbFrame_[static_cast<int>(kind)]; }
    QRadioButton& rbFill(TAniFillAndBorderKind kind) { return *rbFill_[static_cast<int>(kind)]; }
    TDrawnComboBox& cbFrame_Style() { return *cbFrameStyle_; }
    TDrawnComboBox& cbFrame_Color() { return *cbFrameColor_; }
    TDrawnComboBox& cbFrame_Width() { return *cbFrameWidth_; }
    TDrawnComboBox& cbFill_Style() { return *cbFillStyle_; }
    TDrawnComboBox& cbFill_Color() { return *cbFillColor_; }
    TDrawnComboBox& cbFill_PatternColor() { return *cbFillPatternColor_; }
    QRadioButton& rbView_Text() { return *rbViewText_; }
    QRadioButton& rbView_CurrentValue() { return *rbViewCurrentValue_; }
    TExMemo& mFrameText() { return *mFrameText_; }
    QRadioButton& rbFrameFont_Element() { return *rbFrameFontElement_; }
    QRadioButton& rbFrameFont_Custom() { return *rbFrameFontCustom_; }
    QCheckBox& cbFrameFont_StatusColor() { return *cbFrameFontStatusColor_; }
    QSpinBox& AngleEdit() { return *angleEdit_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }
    QAction& Command(TAniTreeCommand command) { return *commands_[static_cast<std::size_t>(command)]; }

    TMsAnimationItem* CurrentItem() const { return curItem_; }
    TMsAniFrame* CurrentFrame() const { return curFrame_; }
    // Stores the typed values and mask of the current condition; false, with the edit focused, for a text that
    // does not convert. Without messages a value error is silent, a mask error is not.
    bool CommitValues(bool messages);
    // What OK does: the typed values first, so that a value confirmed by Enter is kept.
    void OkClick();
    // The command on the selection, after its question where it asks one.
    void RunCommand(TAniTreeCommand command);
    // Selects the node of the item and frame (-1: the item's own node).
    void SelectNode(int item, int frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildConditionPage(QWidget& page);
    void BuildFramePages();
    void BuildTree(TAniSelection select);
    void UpdateNodeTexts();
    QIcon FrameIcon(TMsAniFrame& frame);
    void NodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void ShowPages();
    void RefreshCondition();
    void RefreshFrame();
    void ConditionChanged(const std::function<void(TMsAnimationItem&)>& change);
    void FrameChanged(const std::function<void(TMsAniFrame&)>& change, bool refresh = true);
    void UpdateActions();
    std::optional<TAniSelection> Selection() const;
    void SelectColor(TDrawnComboBox& list, TAniStatusColor flag);
    void SelectWidth();
    void DrawColorItem(QPainter& painter, const QRect& rect, int index, bool inBox, bool selected, TColor current);
    void PaintStyleItem(QPainter& painter, const QRect& rect, int index, bool pen);
    void SelectPicture();
    void RefreshPicture();
    void RefreshFontSample();
    TColor SampleBackground() const;

    Owned<TMsCustomAnimation> animation_;
    TDesignScheme* scheme_ = nullptr;
    TMsAnimationItem* curItem_ = nullptr;
    TMsAniFrame* curFrame_ = nullptr;
    bool conditionPageActive_ = true;
    TFramePage lastFramePage_ = fpFrameFill;
    bool treeUpdating_ = false;
    bool committing_ = false;
    bool closing_ = false;
    int updateCount_ = 0;
    std::map<std::int32_t, QIcon> thumbnails_;
    std::array<std::uint32_t, 32> statusBits_{};
    int statusCount_ = 0;

    QTreeWidget* tvItems_;
    QTabWidget* pageControl_;
    QWidget* pgCondition_;
    QWidget* pgFrameFill_;
    QWidget* pgImage_;
    QWidget* pgText_;
    QComboBox* cbCompareType_;
    QLabel* labValues_;
    QLabel* labDash_;
    TExEdit* edValue1_;
    TExEdit* edValue2_;
    QComboBox* cbValueType_;
    QCheckBox* cbIntMaskUse_;
    QLabel* labIntMask_;
    TExEdit* edIntMask_;
    QComboBox* cbCompareStatusType_;
    QLabel* labStatuses_;
    QListWidget* clbStatuses_;
    std::array<QRadioButton*, 3> rbFrame_{};
    std::array<QRadioButton*, 3> rbFill_{};
    TDrawnComboBox* cbFrameStyle_;
    TDrawnComboBox* cbFrameColor_;
    TDrawnComboBox* cbFrameWidth_;
    TDrawnComboBox* cbFillStyle_;
    TDrawnComboBox* cbFillColor_;
    TDrawnComboBox* cbFillPatternColor_;
    QLabel* imFrameImage_;
    QPushButton* btFrameImageSelect_;
    QPushButton* btFrameImageDelete_;
    QSpinBox* angleEdit_;
    QToolButton* mirrorH_;
    QToolButton* mirrorV_;
    QRadioButton* rbViewCurrentValue_;
    QRadioButton* rbViewText_;
    TExMemo* mFrameText_;
    QRadioButton* rbFrameFontElement_;
    QRadioButton* rbFrameFontCustom_;
    QLabel* pFrameFontSample_;
    QCheckBox* cbFrameFontStatusColor_;
    QPushButton* btFrameFontSelect_;
    QPushButton* btFrameFontColorSelect_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
    std::array<QAction*, 8> commands_{};
};

// True on OK, when the element has taken the dialog's conditions. The status bits are the project's, for the
// status colours of the working copy.
bool ExecuteAnimationDlg(TMsCustomAnimation& element, std::span<const StatusBitRecord> statusBits);

}  // namespace velmora
