// The dialog of an indicator's colour zones: a grid of the zones' bounds, widths, colours and transparency, the
// commands that add, delete, move and spread them, and a preview bar of the zones over the indicator's range. It
// works on a free copy and hands it back only on OK.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/common/forms/base_forms.h"
#include "desktop/mimic/indicators/indicator_zones.h"
#include "platform/components/values/color.h"

namespace velmora {

class ControlHost;
class TGridView;

// The custom colours of the colour dialogs: "colors.cfg" in the designer's settings folder, else in the
// workbench's per-user settings folder.
std::string CustomColorsFile();
// Where the preview draws a value: the span from `low` to `high` over the width less 10 pixels at each side, the
// low end at x = 10. A span of nothing draws every value at x = 10.
int ZonePreviewX(double value, double low, double high, int width);
// The span the preview shows: the range widened to every zone end.
void ZonePreviewSpan(const TIndicatorZones& zones, double& low, double& high);
// A bound or width typed into the grid; false with the message for a text that is no number.
bool ParseZoneNumber(std::string_view text, double& value, std::string& error);
// A colour name of the designer's table, else a decimal or "$" hexadecimal number.
bool ParseZoneColor(std::string_view text, TColor& color, std::string& error);

class TfmZoneParamsDlg : public TExtendedDlgForm {
public:
    using TApplyHandler = std::function<void(TfmZoneParamsDlg& dialog, TIndicatorZones& zones)>;
    enum Column { colN, colMin, colMax, colWidth, colColor, colTransparent };

    explicit TfmZoneParamsDlg(QWidget* parent = nullptr);
    ~TfmZoneParamsDlg() override;

    void Load(const TIndicatorZones& zones, TApplyHandler onApply);
    TIndicatorZones& Zones() { return zones_; }
    bool Modified() const { return modified_; }

    TGridView& gvZones() { return *grid_; }
    QWidget& pbSample() { return *sample_; }
    QCheckBox& cbAutoFill() { return *cbAutoFill_; }
    QPushButton& btApply() { return *btApply_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }
    QAction& aNew() { return *aNew_; }
    QAction& aDelete() { return *aDelete_; }
    QAction& aDeleteAll() { return *aDeleteAll_; }
    QAction& aMoveUp() { return *aMoveUp_; }
    QAction& aMoveDown() { return *aMoveDown_; }
    QAction& aEqualWidth() { return *aEqualWidth_; }

    // The row of the current zone, -1 without one.
    int CurrentRow() const;
    void PaintSample(QWidget& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SampleBox;

    void BuildGrid();
    std::string CellText(int col, int row) const;
    void SetCellText(int col, int row, const std::string& text);
    void RestoreCell(int col, int row);
    void ChooseColor(int row);
    void Changed();
    void UpdateActions();
    void SetRowCount(int current);
    void AddZone();
    void DeleteZone();
    void DeleteAllZones();
    void MoveZone(int by);
    void EqualWidth();
    void AutoFillClick();
    void OkClick();

    TIndicatorZones zones_;
    TApplyHandler onApply_;
    bool modified_ = false;
    // The value of the edited cell before its edit began.
    double oldNumber_ = 0;
    TColor oldColor_{0};
    TGridView* grid_;
    ControlHost* host_;
    QWidget* sample_;
    QCheckBox* cbAutoFill_;
    QPushButton* btApply_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
    QAction* aNew_;
    QAction* aDelete_;
    QAction* aDeleteAll_;
    QAction* aMoveUp_;
    QAction* aMoveDown_;
    QAction* aEqualWidth_;
    QAction* aAutoFill_;
};

// True on OK, when the copy has been written into `zones`.
bool EditIndicatorZones(TIndicatorZones& zones, TfmZoneParamsDlg::TApplyHandler onApply = {});

}  // namespace velmora
