#include "desktop/workbench/mimic_designer/dialogs/zone_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "desktop/common/forms/dialog_layout.h"
#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/properties/property_editor.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_checks.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kMargin = 10;

QColor ToQColor(TColor color) {
    const auto rgb = static_cast<std::uint32_t>(static_cast<std::int32_t>(color));
    return QColor{static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF)};
}

// The checkerboard behind the preview: 8-pixel squares, light grey at the top left and bottom right.
QPixmap Checkerboard() {
    QPixmap board{16, 16};
    board.fill(Qt::white);
    QPainter painter{&board};
    painter.fillRect(0, 0, 8, 8, QColor{220, 220, 220});
    painter.fillRect(8, 8, 8, 8, QColor{220, 220, 220});
    return board;
}

// The marker above the current zone's lower tick: pointing right for a zone in order, left for a reversed one.
void DrawMarker(QPainter& painter, int x, int bottom, bool reversed) {
    const int dir = reversed ? -1 : 1;
    const QPoint points[] = {{x, bottom - 8}, {x + dir * 7, bottom - 4}, {x, bottom}};
    painter.setPen(Qt::black);
    painter.setBrush(reversed ? QColor{200, 0, 0} : QColor{0, 0, 200});
    painter.drawPolygon(points, 3);
}

}  // namespace

std::string CustomColorsFile() {
    const std::filesystem::path designer = DesignerSettingsFolder();
    const std::filesystem::path file =
        designer.empty() ? GetColorsFileName({}) : designer / GetColorsFileName({}).filename();
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    return file.string();
}

int ZonePreviewX(double value, double low, double high, int width) {
    const double span = high - low;
    // The range and every zone end may be one value: then there is nothing to spread.
    if (span == 0 || !std::isfinite(span)) return kMargin;
    return kMargin + static_cast<int>(std::lround((value - low) * (width - 2 * kMargin) / span));
}

void ZonePreviewSpan(const TIndicatorZones& zones, double& low, double& high) {
    low = zones.RangeMin();
    high = zones.RangeMax();
    for (int i = 0; i < zones.ZoneCount(); ++i) {
        const TIndicatorZone& zone = *zones.GetZone(i);
        low = std::min({low, zone.Min(), zone.Max()});
        high = std::max({high, zone.Min(), zone.Max()});
    }
}

bool ParseZoneNumber(std::string_view text, double& value, std::string& error) {
    if (const auto number = TryStrToFloat(Trim(text))) {
        value = *number;
        return true;
    }
    error = Format("%s - недопустимое число с плавающей точкой"_cp, text);
    return false;
}

bool ParseZoneColor(std::string_view text, TColor& color, std::string& error) {
    const std::string_view trimmed = Trim(text);
    if (IdentToColorEx(trimmed, color)) return true;
    std::int32_t number = 0;
    const bool digits = !trimmed.empty() && (trimmed.front() == '$' || trimmed.front() == '-' ||
                                             (trimmed.front() >= '0' && trimmed.front() <= '9'));
    if (digits && !trimmed.starts_with("0x") && !trimmed.starts_with("0X") && TextToInt32(trimmed, number)) {
        color = TColor{number};
        return true;
    }
    error = Format("%s - неизвестное название цвета"_cp, text);
    return false;
}

class TfmZoneParamsDlg::SampleBox : public QWidget {
public:
    explicit SampleBox(TfmZoneParamsDlg& dialog) : dialog_{dialog} { setMinimumSize(200, 110); }

protected:
    void paintEvent(QPaintEvent*) override { dialog_.PaintSample(*this); }

private:
    TfmZoneParamsDlg& dialog_;
};

TfmZoneParamsDlg::TfmZoneParamsDlg(QWidget* parent)
    : TExtendedDlgForm{parent},
      grid_{New<TGridView>(nullptr)},
      host_{new ControlHost{*grid_}},
      sample_{new SampleBox{*this}},
      cbAutoFill_{new QCheckBox},
      btApply_{new QPushButton},
      btOk_{new QPushButton},
      btCancel_{new QPushButton},
      aNew_{new QAction{ToQt("Добавить"_cp), this}},
      aDelete_{new QAction{ToQt("Удалить"_cp), this}},
      aDeleteAll_{new QAction{ToQt("Удалить все"_cp), this}},
      aMoveUp_{new QAction{ToQt("Вверх"_cp), this}},
      aMoveDown_{new QAction{ToQt("Вниз"_cp), this}},
      aEqualWidth_{new QAction{ToQt("Все зоны одинаковой ширины"_cp), this}},
      aAutoFill_{new QAction{ToQt("Автоматическое размещение внутри диапазона"_cp), this}} {
    BuildGrid();
    aAutoFill_->setCheckable(true);
    cbAutoFill_->setText(aAutoFill_->text());
    btApply_->setText(ToQt("Применить"_cp));
    btOk_->setText("OK");
    btCancel_->setText(ToQt("Отмена"_cp));
    btCancel_->setAutoDefault(false);
    btApply_->setAutoDefault(false);
    ConnectOkCancel(*this, *btOk_, *btCancel_, [this] { OkClick(); });

    connect(aNew_, &QAction::triggered, this, [this] { AddZone(); });
    connect(aDelete_, &QAction::triggered, this, [this] { DeleteZone(); });
    connect(aDeleteAll_, &QAction::triggered, this, [this] { DeleteAllZones(); });
    connect(aMoveUp_, &QAction::triggered, this, [this] { MoveZone(-1); });
    connect(aMoveDown_, &QAction::triggered, this, [this] { MoveZone(1); });
    connect(aEqualWidth_, &QAction::triggered, this, [this] { EqualWidth(); });
    connect(cbAutoFill_, &QCheckBox::clicked, this, [this] { AutoFillClick(); });
    connect(aAutoFill_, &QAction::triggered, this, [this](bool on) {
        cbAutoFill_->setChecked(on);
        AutoFillClick();
    });
    connect(btApply_, &QPushButton::clicked, this, [this] {
        if (!modified_ || !onApply_) return;
        onApply_(*this, zones_);
        modified_ = false;
        UpdateActions();
    });

    auto* const popup = new QMenu{this};
    popup->addActions({aNew_, aDelete_, aDeleteAll_});
    popup->addSeparator();
    popup->addActions({aMoveUp_, aMoveDown_});
    popup->addSeparator();
    popup->addActions({aEqualWidth_, aAutoFill_});
    connect(popup, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    grid_->OnContextPopup = [popup](TObject&, std::optional<TPoint>) {
        popup->popup(QCursor::pos());
        return true;
    };

    host_->installEventFilter(this);

    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(new QLabel{ToQt("Параметры зон "_cp)});
    auto* const gridRow = new QHBoxLayout;
    host_->setMinimumSize(560, 160);
    gridRow->addWidget(host_, 1);
    auto* const side = new QVBoxLayout;
    for (QAction* const action : {aNew_, aDelete_, aMoveUp_, aMoveDown_}) {
        auto* const button = new QPushButton{action->text()};
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        side->addWidget(button);
    }
    side->addStretch(1);
    gridRow->addLayout(side);
    layout->addLayout(gridRow, 1);
    layout->addWidget(cbAutoFill_);
    layout->addWidget(new QLabel{ToQt("Образец"_cp)});
    auto* const panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    (new QVBoxLayout{panel})->addWidget(sample_);
    panel->layout()->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(panel);
    layout->addLayout(RightButtonRow({btApply_, btOk_, btCancel_}));
}

TfmZoneParamsDlg::~TfmZoneParamsDlg() {
    host_->SetControl(nullptr);
    grid_->Free();
}

bool TfmZoneParamsDlg::eventFilter(QObject* watched, QEvent* event) {
    // Esc in a cell editor cancels that edit; otherwise it answers Cancel, as everywhere in the dialog.
    if (watched == host_ && event->type() == QEvent::KeyPress && !grid_->Editing()) {
        auto* const key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            SetModalResult(TModalResult::mrCancel);
            return true;
        }
    }
    return TExtendedDlgForm::eventFilter(watched, event);
}

void TfmZoneParamsDlg::BuildGrid() {
    TGridView& grid = *grid_;
    grid.SetName("gvZones");
    grid.Header().SetFullSynchronizing(true);
    grid.SetCheckBoxes(true);
    grid.SetShowCellTips(false);
    grid.SetAllowEdit(true);
    grid.SetGrayReadOnly(true);
    const std::string_view captions[] = {"N", "Минимум"_cp, "Максимум"_cp, "Ширина"_cp, "Цвет"_cp, "Прозрачность"_cp};
    for (int column = 0; column <= colTransparent; ++column) {
        TCustomGridColumn& added = grid.Columns().Add();
        added.SetCaption(std::string{captions[column]});
        added.SetWidth(column == colN ? 32 : 100);
    }
    grid.Column(colColor).SetCheckKind(TGridCheckKind::gcUserDefine);
    grid.Column(colColor).SetEditStyle(TGridEditStyle::geEllipsis);
    grid.Column(colTransparent).SetCheckKind(TGridCheckKind::gcCheckBox);
    grid.Column(colTransparent).SetCheckAlignment(TAlignment::taCenter);
    grid.Column(colTransparent).SetReadOnly(true);
    grid.Column(colN).SetReadOnly(true);

    grid.OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) { text = CellText(cell.Col, cell.Row); };
    grid.OnGetEditText = [this](TObject&, TGridCell cell, std::string& text) {
        text = CellText(cell.Col, cell.Row);
        if (const TIndicatorZone* const zone = zones_.GetZone(cell.Row)) {
            oldNumber_ = cell.Col == colMin ? zone->Min() : cell.Col == colMax ? zone->Max() : zone->Width();
            oldColor_ = zone->FillColor();
        }
    };
    grid.OnSetEditText = [this](TObject&, TGridCell cell, std::string& text) { SetCellText(cell.Col, cell.Row, text); };
    grid.OnEditCanceled = [this](TObject&, TGridCell cell) { RestoreCell(cell.Col, cell.Row); };
    grid.OnEditButtonPress = [this](TObject&, TGridCell cell) {
        if (cell.Col == colColor) ChooseColor(cell.Row);
    };
    grid.OnGetCheckState = [this](TObject&, TGridCell cell, TCheckBoxState& state) {
        const TIndicatorZone* const zone = zones_.GetZone(cell.Row);
        if (cell.Col == colTransparent && zone != nullptr)
            state = zone->Transparent() ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    };
    grid.OnGetCheckImage = [this](TObject&, TGridCell cell, TBitmap& image) {
        const TIndicatorZone* const zone = zones_.GetZone(cell.Row);
        if (cell.Col != colColor || zone == nullptr || image.Empty()) return;
        TBitmapCanvas canvas{image};
        const TRect box{0, 0, image.Width(), image.Height()};
        canvas.FillRect(box, TColor{0x808080});
        canvas.FillRect({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, zone->FillColor());
    };
    grid.OnCheckClick = [this](TObject&, TGridCell cell) {
        TIndicatorZone* const zone = zones_.GetZone(cell.Row);
        if (cell.Col != colTransparent || zone == nullptr) return;
        zone->SetTransparent(!zone->Transparent());
        grid_->InvalidateCell(cell);
        Changed();
    };
    grid.OnChange = [this](TObject&, TGridCell, bool) {
        sample_->update();
        UpdateActions();
    };
    grid.OnKeyDown = [this](TObject&, TKeyEvent& event) {
        if (grid_->Editing()) return;
        const bool control = event.shift == TShiftState{TShift::ssCtrl};
        const bool plain = event.shift == TShiftState{};
        if (control && (event.key == TKey::Up || event.key == TKey::Down)) {
            MoveZone(event.key == TKey::Down ? 1 : -1);
        } else if (plain && event.key == TKey::Insert) {
            if (aNew_->isEnabled()) AddZone();
        } else if (plain && event.key == TKey::Delete) {
            if (aDelete_->isEnabled()) DeleteZone();
        } else {
            return;
        }
        event.handled = true;
    };
}

void TfmZoneParamsDlg::Load(const TIndicatorZones& zones, TApplyHandler onApply) {
    zones_.Assign(zones);
    onApply_ = std::move(onApply);
    const bool editable = !zones_.LimitedEdit();
    for (int column = colMin; column <= colColor; ++column) grid_->Column(column).SetReadOnly(!editable);
    grid_->Rows().SetCount(zones_.ZoneCount());
    cbAutoFill_->setChecked(zones_.AutoFill());
    aAutoFill_->setChecked(zones_.AutoFill());
    btApply_->setVisible(static_cast<bool>(onApply_));
    modified_ = false;
    UpdateActions();
    sample_->update();
}

int TfmZoneParamsDlg::CurrentRow() const {
    const int row = grid_->Row();
    return row >= 0 && row < zones_.ZoneCount() ? row : -1;
}

std::string TfmZoneParamsDlg::CellText(int col, int row) const {
    const TIndicatorZone* const zone = zones_.GetZone(row);
    if (zone == nullptr) return {};
    switch (col) {
        case colN: return std::to_string(row + 1);
        case colMin: return FloatToStr(zone->Min());
        case colMax: return FloatToStr(zone->Max());
        case colWidth: return FloatToStr(zone->Width());
        case colColor: return ColorToStringEx(zone->FillColor());
        default: return {};
    }
}

void TfmZoneParamsDlg::SetCellText(int col, int row, const std::string& text) {
    TIndicatorZone* const zone = zones_.GetZone(row);
    if (zone == nullptr) return;
    std::string error;
    // A text that does not read is reported here, as the grid's own failed commits are; the abort keeps the cell
    // in edit with the zone unchanged.
    const auto refuse = [&error] {
        ShowErrorMsg(error, true);
        throw EAbort{};
    };
    if (col == colColor) {
        TColor color{0};
        if (!ParseZoneColor(text, color, error)) refuse();
        if (color == zone->FillColor()) return;
        zone->SetFillColor(color);
    } else if (col >= colMin && col <= colWidth) {
        double value = 0;
        if (!ParseZoneNumber(text, value, error)) refuse();
        if (col == colMin) zone->SetMin(value);
        if (col == colMax) zone->SetMax(value);
        if (col == colWidth) zone->SetWidth(value);
    } else {
        return;
    }
    grid_->Invalidate();
    Changed();
}

void TfmZoneParamsDlg::RestoreCell(int col, int row) {
    TIndicatorZone* const zone = zones_.GetZone(row);
    if (zone == nullptr) return;
    switch (col) {
        case colMin: zone->SetMin(oldNumber_); break;
        case colMax: zone->SetMax(oldNumber_); break;
        case colWidth: zone->SetWidth(oldNumber_); break;
        case colColor: zone->SetFillColor(oldColor_); break;
        default: return;
    }
    grid_->Invalidate();
    sample_->update();
}

void TfmZoneParamsDlg::ChooseColor(int row) {
    TIndicatorZone* const zone = zones_.GetZone(row);
    if (zone == nullptr || zones_.LimitedEdit()) return;
    TColor color = zone->FillColor();
    if (!ExecuteColorDialog(color, true, CustomColorsFile())) return;
    zone->SetFillColor(color);
    if (TCustomGridEdit* const edit = grid_->Edit(); edit != nullptr && grid_->Editing())
        edit->SetText(ColorToStringEx(color));
    grid_->Invalidate();
    Changed();
}

void TfmZoneParamsDlg::Changed() {
    modified_ = true;
    sample_->update();
    UpdateActions();
}

void TfmZoneParamsDlg::UpdateActions() {
    const bool editable = !zones_.LimitedEdit();
    const int count = zones_.ZoneCount();
    const int row = CurrentRow();
    aNew_->setEnabled(editable);
    aDelete_->setEnabled(editable && count > 0 && row >= 0);
    aDeleteAll_->setEnabled(editable && count > 0);
    aMoveUp_->setEnabled(editable && count > 0 && row > 0);
    aMoveDown_->setEnabled(editable && count > 0 && row >= 0 && row < count - 1);
    aEqualWidth_->setEnabled(editable && count > 0);
    aAutoFill_->setEnabled(editable);
    cbAutoFill_->setEnabled(editable);
    btApply_->setEnabled(modified_ && onApply_);
}

void TfmZoneParamsDlg::SetRowCount(int current) {
    grid_->Rows().SetCount(zones_.ZoneCount());
    if (current >= 0 && current < zones_.ZoneCount())
        grid_->SetCursorCell(TGridCell{std::max(grid_->Col(), 0), current});
    grid_->Invalidate();
    Changed();
}

void TfmZoneParamsDlg::AddZone() {
    zones_.AddZone();
    SetRowCount(zones_.ZoneCount() - 1);
}

void TfmZoneParamsDlg::DeleteZone() {
    const int row = CurrentRow();
    if (row < 0 || !ConfirmWarningMsg("Вы действительно хотите удалить выбранную зону?"_cp)) return;
    zones_.DeleteZone(row);
    SetRowCount(std::min(row, zones_.ZoneCount() - 1));
}

void TfmZoneParamsDlg::DeleteAllZones() {
    if (!ConfirmWarningMsg("Вы действительно хотите удалить все зоны?"_cp)) return;
    zones_.SetZoneCount(0);
    SetRowCount(-1);
}

void TfmZoneParamsDlg::MoveZone(int by) {
    const int row = CurrentRow();
    const int to = row + by;
    if (zones_.LimitedEdit() || row < 0 || to < 0 || to >= zones_.ZoneCount()) return;
    zones_.MoveZone(row, to);
    SetRowCount(to);
}

void TfmZoneParamsDlg::EqualWidth() {
    zones_.SpreadEvenly();
    grid_->Invalidate();
    Changed();
}

void TfmZoneParamsDlg::AutoFillClick() {
    zones_.SetAutoFill(cbAutoFill_->isChecked());
    aAutoFill_->setChecked(zones_.AutoFill());
    grid_->Invalidate();
    Changed();
}

void TfmZoneParamsDlg::OkClick() {
    // Enter reaches OK while a cell is still in edit: the text typed last is committed first, as leaving the cell
    // does, and a text that does not commit keeps the dialog open.
    if (grid_->Editing()) {
        try {
            grid_->SetEditing(false);
        } catch (const EAbort&) {
            return;
        } catch (const Exception& error) {
            ShowErrorMsg(error.Message(), true);
            return;
        }
    }
    SetModalResult(TModalResult::mrOk);
}

void TfmZoneParamsDlg::PaintSample(QWidget& box) {
    QPainter painter{&box};
    const int width = box.width();
    const int height = box.height();
    painter.fillRect(box.rect(), QBrush{Checkerboard()});
    if (zones_.ZoneCount() == 0) {
        painter.setPen(Qt::gray);
        painter.drawText(box.rect(), Qt::AlignCenter, ToQt("Нет зон для отображения"_cp));
        return;
    }
    double low = 0;
    double high = 0;
    ZonePreviewSpan(zones_, low, high);
    const auto x = [&](double value) { return ZonePreviewX(value, low, high, width); };
    const int barHeight = std::max(1, height / 10);
    const int barTop = (height - barHeight) / 2;
    const int barBottom = barTop + barHeight;
    for (int i = 0; i < zones_.ZoneCount(); ++i) {
        const TIndicatorZone& zone = *zones_.GetZone(i);
        if (zone.Transparent()) continue;
        const int left = std::min(x(zone.Min()), x(zone.Max()));
        const int right = std::max(x(zone.Min()), x(zone.Max()));
        painter.fillRect(left, barTop, right - left, barHeight, ToQColor(zone.FillColor()));
    }
    // The range: ticks down from the bar, joined along their ends, with the two values under them.
    painter.setPen(QPen{Qt::black, 1});
    const int rangeLeft = x(zones_.RangeMin());
    const int rangeRight = x(zones_.RangeMax());
    painter.drawLine(rangeLeft, barBottom, rangeLeft, barBottom + 10);
    painter.drawLine(rangeRight, barBottom, rangeRight, barBottom + 10);
    painter.drawLine(rangeLeft, barBottom + 10, rangeRight, barBottom + 10);
    const QFontMetrics metrics = painter.fontMetrics();
    for (const double value : {zones_.RangeMin(), zones_.RangeMax()}) {
        const QString text = ToQt(FloatToStr(value));
        const int textWidth = metrics.horizontalAdvance(text);
        painter.drawText(x(value) - textWidth / 2, barBottom + 12 + metrics.ascent(), text);
    }
    // Every zone: ticks up from the bar's bottom at both ends, the current zone's thicker with its marker.
    const int current = CurrentRow();
    for (int i = 0; i < zones_.ZoneCount(); ++i) {
        const TIndicatorZone& zone = *zones_.GetZone(i);
        painter.setPen(QPen{Qt::black, i == current ? 3.0 : 1.0});
        const int from = x(zone.Min());
        const int to = x(zone.Max());
        painter.drawLine(from, barBottom, from, barBottom - 15);
        painter.drawLine(to, barBottom, to, barBottom - 15);
        painter.drawLine(from, barBottom, to, barBottom);
        if (i == current) DrawMarker(painter, from, barBottom - 15, zone.Min() > zone.Max());
    }
}

bool EditIndicatorZones(TIndicatorZones& zones, TfmZoneParamsDlg::TApplyHandler onApply) {
    TfmZoneParamsDlg dialog;
    dialog.setWindowTitle(ToQt(zones.LimitedEdit() ? "Параметры (ограниченная настройка)"_cp : "Параметры"_cp));
    dialog.Load(zones, std::move(onApply));
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    zones.Assign(dialog.Zones());
    return true;
}

}  // namespace velmora
