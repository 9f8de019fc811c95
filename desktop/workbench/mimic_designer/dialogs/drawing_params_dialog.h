// The dialogs of an element's drawing parameters: the fill of a background, the line and frame of a primitive and
// the look of a pipe, a pipe crossing or a branch. They edit a record that says by its mask which fields the element
// has; a field it lacks is disabled, and the record comes back with the same mask. They never touch an element.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "desktop/common/forms/base_forms.h"
#include "desktop/designer/elements/element.h"
#include "desktop/designer/graphics/mimic_graphics.h"
#include "desktop/mimic/shapes/tubes.h"
#include "desktop/workbench/mimic_designer/dialogs/drawn_combo.h"

namespace velmora {

class TDesignScheme;

// The fill record (parameter kind 64).
struct TFillParams {
    enum Mask : std::uint8_t {
        kFillColor = 1,
        kFillStyle = 2,
        kPatternColor = 4,
        kGradientKind = 8,
        kGradientColor1 = 16,
        kGradientColor2 = 32,
        kTransparency = 64
    };
    std::uint8_t mask = 0;
    TColor fillColor = clWhite;
    std::uint8_t fillStyle = 0;
    TColor patternColor = clBlack;
    std::uint8_t gradientKind = 0;
    TColor gradientColor1 = clWhite;
    TColor gradientColor2 = clBlack;
    std::uint8_t transparency = 0;
};

// The line record (parameter kind 32).
struct TLineStyleParams {
    enum Mask : std::uint8_t {
        kLineStyle = 1,
        kLineWidth = 2,
        kLineColor = 4,
        kEndCap = 8,
        kArrowBegin = 16,
        kArrowEnd = 32,
        kCouplingRadius = 64,
        kTransparency = 128
    };
    std::uint8_t mask = 0;
    std::uint8_t lineStyle = 0;
    std::int32_t lineWidth = 1;
    TColor lineColor = clBlack;
    std::uint8_t endCap = 0;
    std::uint8_t arrowBegin = 0;
    std::uint8_t arrowEnd = 0;
    std::int32_t couplingRadius = 0;
    std::uint8_t transparency = 0;  // the low seven bits
};

// The records as the elements hand them over (kinds 32 and 64) and back. The elements' records carry no end cap,
// arrows, rounding or transparency, so the dialog offers those fields only where the element's own record has them;
// what the element's mask names beyond its record stays disabled.
TFillParams ToFillParams(const TElementFillParams& element);
TElementFillParams FromFillParams(const TFillParams& params, const TElementFillParams& element);
TLineStyleParams ToLineParams(const TElementLineParams& element);
TElementLineParams FromLineParams(const TLineStyleParams& params, const TElementLineParams& element);

// The leading decimal digits of the trimmed text: 0 without any, nothing when they overflow an integer.
std::optional<int> DigitPrefix(std::string_view text);
// The index of the value in the list, else the fallback.
int ListIndexOf(const std::vector<int>& values, int value, int fallback);

class TfmCustomParamsDlg : public TExtendedDlgForm {
public:
    using TParamsApplyEvent = std::function<void(TfmCustomParamsDlg& dialog)>;

    explicit TfmCustomParamsDlg(QWidget* parent = nullptr);
    ~TfmCustomParamsDlg() override;

    bool Modified() const { return modified_; }
    bool IsApplyEnabled() const { return modified_ && static_cast<bool>(onApply_); }
    void SetOnApply(TParamsApplyEvent onApply);

    QGroupBox& gbGroup1() { return *groups_[0]; }
    QGroupBox& gbGroup2() { return *groups_[1]; }
    QGroupBox& gbGroup3() { return *groups_[2]; }
    QSlider& tbTransparent() { return *tbTransparent_; }
    QLineEdit& edTransparent() { return *edTransparent_; }
    QPushButton& btApply() { return *btApply_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }
    // A list of the dialog by its control name ("cbLineWidth"); null for a name it lacks.
    TDrawnComboBox* List(std::string_view name) const;
    // Picks the item as a click does.
    void ChooseItem(std::string_view list, int index);

    virtual void PaintSample(QPainter& painter, const QRect& box) = 0;

protected:
    // A list of values: `other` adds an item that asks for a number with that caption and prompt.
    struct TValueList {
        const char* name;
        const char* label;
        std::vector<int> values;
        std::uint8_t maskBit;
        std::function<int()> get;
        std::function<void(int)> set;
        int fallback = -1;  // the item chosen when no item has the value
        const char* otherCaption = nullptr;
        const char* otherPrompt = nullptr;
        TDrawnComboBox::TDraw draw;
    };
    struct TColorList {
        const char* name;
        const char* label;
        std::uint8_t maskBit;
        TColor* field;
    };

    void AddValueList(QGroupBox& group, TValueList list);
    void AddColorList(QGroupBox& group, TColorList list);
    // The transparency row in the first group, on the field with its mask bit and the bits used.
    void AddTransparency(std::uint8_t* field, std::uint8_t maskBit, std::uint8_t valueMask);
    // Every control of a field the mask lacks is disabled; each present one shows its value.
    void LoadControls(std::uint8_t mask);
    void SetModified();
    // After a change of the value of a list: the sample and lists that draw with the changed colours.
    virtual void ValueChanged(std::string_view list);
    void UpdateSample();
    QWidget& Sample() { return *sample_; }

private:
    struct ListEntry;
    class SampleBox;

    void SelectValueItem(ListEntry& entry);
    void SelectColorItem(ListEntry& entry);
    void Resync(ListEntry& entry);
    void DrawColorItem(QPainter& painter, const QRect& rect, int index, bool inBox, bool selected, TColor current);
    void TransparentTyped(bool leaving);

    std::vector<std::unique_ptr<ListEntry>> lists_;
    TParamsApplyEvent onApply_;
    bool modified_ = false;
    std::uint8_t* transparency_ = nullptr;
    std::uint8_t transparencyMask_ = 0;
    std::uint8_t transparencyBits_ = 0xFF;
    QGroupBox* groups_[3];
    QGroupBox* gbPreview_;
    QWidget* sample_;
    QLabel* labTransparent_;
    QSlider* tbTransparent_;
    QLineEdit* edTransparent_;
    QPushButton* btApply_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
};

class TfmFillParamsDlg : public TfmCustomParamsDlg {
public:
    explicit TfmFillParamsDlg(QWidget* parent = nullptr);
    void Load(const TFillParams& params, TParamsApplyEvent onApply);
    const TFillParams& Params() const { return params_; }
    void PaintSample(QPainter& painter, const QRect& box) override;

protected:
    void ValueChanged(std::string_view list) override;

private:
    TFillParams params_;
};

class TfmLineParamsDlg : public TfmCustomParamsDlg {
public:
    explicit TfmLineParamsDlg(QWidget* parent = nullptr);
    void Load(const TLineStyleParams& params, TParamsApplyEvent onApply);
    const TLineStyleParams& Params() const { return params_; }
    void PaintSample(QPainter& painter, const QRect& box) override;

protected:
    void ValueChanged(std::string_view list) override;

private:
    void RebuildGeometry();

    TLineStyleParams params_;
    std::array<LineSegmentRec, 3> segments_{};
    LineTipRec beginTip_;
    LineTipRec endTip_;
};

class TfmTubeParamsDlg : public TfmCustomParamsDlg {
public:
    explicit TfmTubeParamsDlg(QWidget* parent = nullptr);
    ~TfmTubeParamsDlg() override;
    void Load(const TTubeParams& params, TParamsApplyEvent onApply);
    const TTubeParams& Params() const { return params_; }
    void PaintSample(QPainter& painter, const QRect& box) override;

private:
    TTubeParams params_;
    // The sample's own scheme: elements draw inside a scheme, with its smooth edges.
    Owned<TDesignScheme> scheme_;
    TGraphicControlWithContextMenu* element_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLabel* kindLabel_ = nullptr;
};

// "Труба", "Пересечение" or "Отвод" by the mask: a branch (64) before a crossing (128).
std::string TubeParamsCaption(std::uint8_t mask);

// True on OK, when the record holds what the dialog showed; Cancel leaves it as it was.
bool EditFillParams(TFillParams& params, TfmCustomParamsDlg::TParamsApplyEvent onApply = {});
bool EditLineParams(TLineStyleParams& params, TfmCustomParamsDlg::TParamsApplyEvent onApply = {});
bool EditTubeParams(TTubeParams& params, TfmCustomParamsDlg::TParamsApplyEvent onApply = {});

}  // namespace velmora
