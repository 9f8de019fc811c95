#include "desktop/workbench/mimic_designer/dialogs/drawing_params_dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>
#include <charconv>

#include "desktop/common/dialogs/input_dialog.h"
#include "desktop/common/forms/dialog_layout.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/base/element_painting.h"
#include "desktop/workbench/mimic_designer/dialogs/zone_dialog.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kClientWidth = 529;
constexpr int kClientHeight = 387;
constexpr int kColorItems = kStandardColorCount + 1;

QColor SwatchColor(TColor color) {
    if (color == clNone || color == clDefault) return Qt::black;
    return ToQt(color);
}

std::string ColorName(int index) {
    int at = 0;
    std::string found;
    EnumStandardColorNames([&](const std::string& name) {
        if (at++ == index) found = name;
    });
    return found;
}

// The colour list's item of a colour: its name's item, none for a name outside the twenty, else "Другой...".
int ColorItemIndex(TColor color) {
    std::string name;
    if (!ColorToIdentEx(color, name)) return kOtherColorIndex;
    return IndexOfStandardColor(color);
}

// "%d:" in a column as wide as "WW:", and the box right of it inset by one pixel.
QRect IndexColumn(QPainter& painter, const QRect& rect, int number) {
    const int column = painter.fontMetrics().horizontalAdvance("WW:");
    painter.drawText(QRect{rect.left() + 2, rect.top(), column, rect.height()}, Qt::AlignVCenter | Qt::AlignLeft,
                     QString::number(number) + ":");
    return QRect{rect.left() + 2 + column, rect.top(), rect.right() - rect.left() - 2 - column, rect.height()}.adjusted(
        1, 1, -1, -1);
}

void DrawText(QPainter& painter, const QRect& rect, std::string_view text) {
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, ToQt(text));
}

// The items of a list of pixel values: "%d пикс.", the first "Нет" when it is 0, and the "other" item.
TDrawnComboBox::TDraw PixelItems(std::vector<int> values, const char* other, std::function<int()> current,
                                 bool boxAlways) {
    return [values = std::move(values), other, current = std::move(current), boxAlways](
               QPainter& painter, const QRect& rect, int index, bool inBox, bool) {
        if (index >= static_cast<int>(values.size())) {
            const int value = current();
            DrawText(painter, rect, inBox && (boxAlways || value > 0) ? Format("%d пикс."_cp, value) : other);
            return;
        }
        const int value = values[static_cast<std::size_t>(index)];
        DrawText(painter, rect, index == 0 && value == 0 ? std::string{"Нет"_cp} : Format("%d пикс."_cp, value));
    };
}

template <class Paint>
void OnCanvas(QPainter& painter, const QRect& rect, Paint paint) {
    PainterCanvas canvas{painter, FromQt(rect)};
    paint(static_cast<TCanvas&>(canvas), FromQt(rect));
}

}  // namespace

TFillParams ToFillParams(const TElementFillParams& element) {
    constexpr std::uint8_t kCarried = TFillParams::kFillColor | TFillParams::kFillStyle | TFillParams::kPatternColor |
                                      TFillParams::kGradientKind | TFillParams::kGradientColor1 |
                                      TFillParams::kGradientColor2;
    return {.mask = static_cast<std::uint8_t>(element.variant & kCarried),
            .fillColor = element.fillColor,
            .fillStyle = static_cast<std::uint8_t>(element.style),
            .patternColor = element.patternColor,
            .gradientKind = static_cast<std::uint8_t>(element.gradientKind),
            .gradientColor1 = element.gradientColor1,
            .gradientColor2 = element.gradientColor2};
}

TElementFillParams FromFillParams(const TFillParams& params, const TElementFillParams& element) {
    TElementFillParams result = element;
    result.fillColor = params.fillColor;
    result.style = static_cast<TBrushStyle>(params.fillStyle);
    result.patternColor = params.patternColor;
    result.gradientKind = static_cast<TGradientKind>(params.gradientKind);
    result.gradientColor1 = params.gradientColor1;
    result.gradientColor2 = params.gradientColor2;
    return result;
}

TLineStyleParams ToLineParams(const TElementLineParams& element) {
    constexpr std::uint8_t kCarried =
        TLineStyleParams::kLineStyle | TLineStyleParams::kLineWidth | TLineStyleParams::kLineColor;
    return {.mask = static_cast<std::uint8_t>(element.variant & kCarried),
            .lineStyle = static_cast<std::uint8_t>(element.style),
            .lineWidth = element.width,
            .lineColor = element.color};
}

TElementLineParams FromLineParams(const TLineStyleParams& params, const TElementLineParams& element) {
    TElementLineParams result = element;
    result.style = static_cast<TPenStyle>(params.lineStyle);
    result.width = params.lineWidth;
    result.color = params.lineColor;
    return result;
}

std::optional<int> DigitPrefix(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    std::size_t digits = 0;
    while (digits < trimmed.size() && trimmed[digits] >= '0' && trimmed[digits] <= '9') ++digits;
    if (digits == 0) return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + digits, value);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

int ListIndexOf(const std::vector<int>& values, int value, int fallback) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value) return static_cast<int>(i);
    }
    return fallback;
}

struct TfmCustomParamsDlg::ListEntry {
    std::string name;
    std::uint8_t maskBit = 0;
    QLabel* label = nullptr;
    TDrawnComboBox* combo = nullptr;
    std::optional<TValueList> values;
    TColor* color = nullptr;
    bool present = true;
};

class TfmCustomParamsDlg::SampleBox : public QWidget {
public:
    explicit SampleBox(TfmCustomParamsDlg& dialog) : dialog_{dialog} { setFixedSize(200, 110); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter{this};
        dialog_.PaintSample(painter, rect());
    }

private:
    TfmCustomParamsDlg& dialog_;
};

TfmCustomParamsDlg::TfmCustomParamsDlg(QWidget* parent)
    : TExtendedDlgForm{parent},
      groups_{new QGroupBox, new QGroupBox, new QGroupBox},
      gbPreview_{new QGroupBox{ToQt("Образец"_cp)}},
      sample_{new SampleBox{*this}},
      labTransparent_{new QLabel{ToQt("Прозрачность:"_cp)}},
      tbTransparent_{new QSlider{Qt::Horizontal}},
      edTransparent_{new QLineEdit},
      btApply_{new QPushButton{ToQt("Применить"_cp)}},
      btOk_{new QPushButton{"OK"}},
      btCancel_{new QPushButton{ToQt("Отмена"_cp)}} {
    tbTransparent_->setRange(0, 100);
    tbTransparent_->setTickInterval(10);
    tbTransparent_->setTickPosition(QSlider::TicksBelow);
    edTransparent_->setFixedWidth(50);
    labTransparent_->setBuddy(edTransparent_);
    btOk_->setDefault(true);
    btApply_->setAutoDefault(false);
    btCancel_->setAutoDefault(false);
    btApply_->hide();
    SetCancelButton(btCancel_);
    for (QGroupBox* const group : groups_) new QFormLayout{group};
    auto* const preview = new QVBoxLayout{gbPreview_};
    auto* const panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    (new QVBoxLayout{panel})->addWidget(sample_);
    preview->addWidget(panel);

    connect(btOk_, &QPushButton::clicked, this, [this] {
        // Enter reaches OK with the edit still focused: its text counts, as leaving it would.
        if (edTransparent_->hasFocus()) TransparentTyped(true);
        SetModalResult(TModalResult::mrOk);
    });
    connect(btCancel_, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
    connect(btApply_, &QPushButton::clicked, this, [this] {
        if (!IsApplyEnabled()) return;
        onApply_(*this);
        modified_ = false;
        btApply_->setEnabled(false);
    });
    connect(tbTransparent_, &QSlider::valueChanged, this, [this](int position) {
        if (transparency_ == nullptr || (*transparency_ & transparencyBits_) == position) return;
        *transparency_ = static_cast<std::uint8_t>((*transparency_ & ~transparencyBits_) | position);
        SetModified();
        if (!edTransparent_->hasFocus()) edTransparent_->setText(QString::number(position) + "%");
        UpdateSample();
    });
    connect(edTransparent_, &QLineEdit::textEdited, this, [this] { TransparentTyped(false); });
    connect(edTransparent_, &QLineEdit::editingFinished, this, [this] { TransparentTyped(true); });

    auto* const layout = new QGridLayout{this};
    layout->addWidget(groups_[0], 0, 0);
    layout->addWidget(groups_[1], 0, 1);
    layout->addWidget(groups_[2], 1, 0);
    layout->addWidget(gbPreview_, 1, 1);
    layout->addLayout(RightButtonRow({btApply_, btOk_, btCancel_}), 2, 0, 1, 2);
    setFixedSize(kClientWidth, kClientHeight);
}

TfmCustomParamsDlg::~TfmCustomParamsDlg() = default;

void TfmCustomParamsDlg::SetOnApply(TParamsApplyEvent onApply) {
    onApply_ = std::move(onApply);
    btApply_->setVisible(static_cast<bool>(onApply_));
    btApply_->setEnabled(IsApplyEnabled());
}

void TfmCustomParamsDlg::SetModified() {
    modified_ = true;
    btApply_->setEnabled(IsApplyEnabled());
}

void TfmCustomParamsDlg::UpdateSample() {
    sample_->update();
}

void TfmCustomParamsDlg::ValueChanged(std::string_view) {
    UpdateSample();
}

TDrawnComboBox* TfmCustomParamsDlg::List(std::string_view name) const {
    for (const auto& entry : lists_) {
        if (entry->name == name) return entry->combo;
    }
    return nullptr;
}

void TfmCustomParamsDlg::ChooseItem(std::string_view list, int index) {
    for (const auto& entry : lists_) {
        if (entry->name != list) continue;
        entry->combo->setCurrentIndex(index);
        emit entry->combo->activated(index);
    }
}

void TfmCustomParamsDlg::AddValueList(QGroupBox& group, TValueList list) {
    auto entry = std::make_unique<ListEntry>();
    entry->name = list.name;
    entry->maskBit = list.maskBit;
    entry->label = new QLabel{ToQt(list.label)};
    entry->combo = new TDrawnComboBox{list.draw};
    entry->label->setBuddy(entry->combo);
    const int count = static_cast<int>(list.values.size()) + (list.otherCaption != nullptr ? 1 : 0);
    entry->combo->addItems(QStringList(count));
    entry->values = std::move(list);
    ListEntry* const raw = entry.get();
    connect(entry->combo, &QComboBox::activated, this, [this, raw](int) { SelectValueItem(*raw); });
    static_cast<QFormLayout*>(group.layout())->addRow(entry->label, entry->combo);
    lists_.push_back(std::move(entry));
}

void TfmCustomParamsDlg::AddColorList(QGroupBox& group, TColorList list) {
    auto entry = std::make_unique<ListEntry>();
    entry->name = list.name;
    entry->maskBit = list.maskBit;
    entry->color = list.field;
    entry->label = new QLabel{ToQt(list.label)};
    TColor* const field = list.field;
    entry->combo = new TDrawnComboBox{[this, field](QPainter& p, const QRect& r, int i, bool box, bool sel) {
        DrawColorItem(p, r, i, box, sel, *field);
    }};
    entry->label->setBuddy(entry->combo);
    entry->combo->addItems(QStringList(kColorItems));
    ListEntry* const raw = entry.get();
    connect(entry->combo, &QComboBox::activated, this, [this, raw](int) { SelectColorItem(*raw); });
    static_cast<QFormLayout*>(group.layout())->addRow(entry->label, entry->combo);
    lists_.push_back(std::move(entry));
}

void TfmCustomParamsDlg::AddTransparency(std::uint8_t* field, std::uint8_t maskBit, std::uint8_t valueMask) {
    transparency_ = field;
    transparencyMask_ = maskBit;
    transparencyBits_ = valueMask;
    auto* const row = new QWidget;
    auto* const layout = new QHBoxLayout{row};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tbTransparent_, 1);
    layout->addWidget(edTransparent_);
    static_cast<QFormLayout*>(groups_[0]->layout())->addRow(labTransparent_, row);
}

void TfmCustomParamsDlg::LoadControls(std::uint8_t mask) {
    for (const auto& entry : lists_) {
        entry->present = (mask & entry->maskBit) != 0;
        entry->label->setEnabled(entry->present);
        entry->combo->setEnabled(entry->present);
        if (entry->present) {
            Resync(*entry);
        } else {
            const QSignalBlocker quiet{entry->combo};
            entry->combo->setCurrentIndex(-1);
        }
    }
    if (transparency_ == nullptr) return;
    const bool present = (mask & transparencyMask_) != 0;
    for (QWidget* const control : std::initializer_list<QWidget*>{labTransparent_, tbTransparent_, edTransparent_})
        control->setEnabled(present);
    const QSignalBlocker quiet{tbTransparent_};
    tbTransparent_->setValue(present ? *transparency_ & transparencyBits_ : 0);
    edTransparent_->setText(present ? QString::number(tbTransparent_->value()) + "%" : QString{});
}

void TfmCustomParamsDlg::Resync(ListEntry& entry) {
    const QSignalBlocker quiet{entry.combo};
    if (entry.color != nullptr) {
        entry.combo->setCurrentIndex(ColorItemIndex(*entry.color));
    } else {
        const TValueList& list = *entry.values;
        entry.combo->setCurrentIndex(ListIndexOf(list.values, list.get(), list.fallback));
    }
    entry.combo->update();
}

void TfmCustomParamsDlg::SelectValueItem(ListEntry& entry) {
    const int index = entry.combo->currentIndex();
    if (index < 0) return;
    const TValueList& list = *entry.values;
    int value = 0;
    if (index >= static_cast<int>(list.values.size())) {
        value = list.get();
        if (!ShowInputIntDlg(list.otherCaption, list.otherPrompt, value)) return Resync(entry);
    } else {
        value = list.values[static_cast<std::size_t>(index)];
    }
    if (value != list.get()) {
        list.set(value);
        SetModified();
        ValueChanged(entry.name);
    }
    Resync(entry);
}

void TfmCustomParamsDlg::SelectColorItem(ListEntry& entry) {
    const int index = entry.combo->currentIndex();
    if (index < 0) return;
    TColor color = *entry.color;
    if (index == kOtherColorIndex) {
        if (!ExecuteColorDialog(color, true, CustomColorsFile())) return Resync(entry);
    } else if (!IdentToColorEx(ColorName(index), color)) {
        return Resync(entry);
    }
    if (color != *entry.color) {
        *entry.color = color;
        SetModified();
        ValueChanged(entry.name);
    }
    Resync(entry);
}

void TfmCustomParamsDlg::DrawColorItem(QPainter& painter, const QRect& rect, int index, bool inBox, bool selected,
                                       TColor current) {
    const bool other = index == kOtherColorIndex;
    int textLeft = rect.left() + 1;
    if (!other || inBox) {
        TColor shown = current;
        if (!other && !IdentToColorEx(ColorName(index), shown)) shown = clNone;
        const QRect swatch = QRect{rect.left(), rect.top(), rect.height(), rect.height()}.adjusted(1, 1, -1, -1);
        painter.fillRect(swatch, SwatchColor(shown));
        const QColor background = painter.background().color();
        painter.save();
        painter.setPen(background.red() > 192 || background.green() > 192 || background.blue() > 192 ? QColor{Qt::black}
                       : selected                                                                    ? QColor{Qt::white}
                                                                                                     : background);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.restore();
        textLeft = rect.left() + rect.height() + 5;
    } else {
        textLeft += 1;
    }
    painter.drawText(QRect{textLeft, rect.top(), rect.right() - textLeft, rect.height()},
                     Qt::AlignVCenter | Qt::AlignLeft,
                     ToQt(other ? GetSpecialColorText(kOtherColorIndex) : ColorName(index)));
}

void TfmCustomParamsDlg::TransparentTyped(bool leaving) {
    if (transparency_ == nullptr || !edTransparent_->isEnabled()) return;
    // Digits past the integer range keep the position; the track bar keeps it within 0 to 100.
    if (const std::optional<int> typed = DigitPrefix(FromQt(edTransparent_->text()))) tbTransparent_->setValue(*typed);
    if (leaving) edTransparent_->setText(QString::number(tbTransparent_->value()) + "%");
}

// The fill dialog.

TfmFillParamsDlg::TfmFillParamsDlg(QWidget* parent) : TfmCustomParamsDlg{parent} {
    setWindowTitle(ToQt("Заливка"_cp));
    gbGroup1().setTitle(ToQt(" Заливка "_cp));
    gbGroup2().setTitle(ToQt(" Градиент "_cp));
    gbGroup3().hide();
    using M = TFillParams::Mask;
    AddColorList(gbGroup1(), {"cbFillColor", "Цвет:"_cp, M::kFillColor, &params_.fillColor});
    AddValueList(gbGroup1(), {.name = "cbFillStyle",
                              .label = "Стиль:"_cp,
                              .values = {1, 0, 2, 3, 4, 5, 6, 7},
                              .maskBit = M::kFillStyle,
                              .get = [this] { return int{params_.fillStyle}; },
                              .set = [this](int v) { params_.fillStyle = static_cast<std::uint8_t>(v); },
                              .draw =
                                  [this](QPainter& p, const QRect& r, int i, bool, bool) {
                                      static constexpr int kStyles[] = {1, 0, 2, 3, 4, 5, 6, 7};
                                      const QRect box = IndexColumn(p, r, i);
                                      if (kStyles[i] == 1) return DrawText(p, box, "Нет"_cp);
                                      OnCanvas(p, box, [&](TCanvas& canvas, TRect area) {
                                          FillElementRect(canvas, static_cast<TBrushStyle>(kStyles[i]),
                                                          params_.fillColor, area, params_.patternColor);
                                          canvas.brush = TBrush{.color = clNone};
                                          canvas.pen = TPen{};
                                          canvas.FrameRect(area, clBlack);
                                      });
                                  }});
    AddColorList(gbGroup1(), {"cbPatternColor", "Цвет узора:"_cp, M::kPatternColor, &params_.patternColor});
    AddTransparency(&params_.transparency, M::kTransparency, 0xFF);
    AddValueList(gbGroup2(), {.name = "cbGradientKind",
                              .label = "Стиль:"_cp,
                              .values = {0, 1, 2, 3, 4, 5, 6},
                              .maskBit = M::kGradientKind,
                              .get = [this] { return int{params_.gradientKind}; },
                              .set = [this](int v) { params_.gradientKind = static_cast<std::uint8_t>(v); },
                              .draw =
                                  [this](QPainter& p, const QRect& r, int i, bool, bool) {
                                      const QRect box = IndexColumn(p, r, i);
                                      if (i == 0) return DrawText(p, box, "Нет"_cp);
                                      OnCanvas(p, box, [&](TCanvas& canvas, TRect area) {
                                          canvas.brush = TBrush{.color = clWhite};
                                          canvas.pen = TPen{};
                                          canvas.Rectangle(area);
                                          DrawRectGradient(canvas, area.Inflated(-1, -1), params_.gradientColor1,
                                                           static_cast<TGradientKind>(i), params_.gradientColor2);
                                      });
                                  }});
    AddColorList(gbGroup2(), {"cbGradientColor1", "Первый цвет:"_cp, M::kGradientColor1, &params_.gradientColor1});
    AddColorList(gbGroup2(), {"cbGradientColor2", "Второй цвет:"_cp, M::kGradientColor2, &params_.gradientColor2});
}

void TfmFillParamsDlg::Load(const TFillParams& params, TParamsApplyEvent onApply) {
    params_ = params;
    SetOnApply(std::move(onApply));
    LoadControls(params_.mask);
    UpdateSample();
}

void TfmFillParamsDlg::ValueChanged(std::string_view list) {
    // The style lists draw their samples in the current colours.
    if (list == "cbFillColor" || list == "cbPatternColor") List("cbFillStyle")->update();
    if (list.starts_with("cbGradientColor")) List("cbGradientKind")->update();
    UpdateSample();
}

void TfmFillParamsDlg::PaintSample(QPainter& painter, const QRect& box) {
    OnCanvas(painter, box, [&](TCanvas& canvas, TRect area) {
        canvas.brush = TBrush{.color = clBtnFace};
        canvas.FillRect(area);
        const TRect sample = area.Inflated(-10, -10);
        canvas.pen = TPen{};
        if (params_.gradientKind != 0) {
            canvas.brush = TBrush{.color = clNone};
            canvas.FrameRect(sample, clBlack);
            DrawRectGradient(canvas, sample.Inflated(-1, -1), params_.gradientColor1,
                             static_cast<TGradientKind>(params_.gradientKind), params_.gradientColor2);
            return;
        }
        canvas.brush = TBrush{.color = clNone};
        canvas.FrameRect(sample, clBlack);
        FillElementRect(canvas, static_cast<TBrushStyle>(params_.fillStyle), params_.fillColor, sample.Inflated(-1, -1),
                        params_.patternColor);
    });
}

// The line dialog.

TfmLineParamsDlg::TfmLineParamsDlg(QWidget* parent) : TfmCustomParamsDlg{parent} {
    setWindowTitle(ToQt("Линия"_cp));
    gbGroup1().setTitle(ToQt(" Линия "_cp));
    gbGroup2().setTitle(ToQt(" Стрелки "_cp));
    gbGroup3().setTitle(ToQt(" Скругление "_cp));
    using M = TLineStyleParams::Mask;
    const auto u8 = [](std::uint8_t& field) {
        return std::pair{std::function<int()>{[&field] { return int{field}; }},
                         std::function<void(int)>{[&field](int v) { field = static_cast<std::uint8_t>(v); }}};
    };
    const auto [styleGet, styleSet] = u8(params_.lineStyle);
    AddValueList(gbGroup1(), {.name = "cbLineStyle",
                              .label = "Стиль:"_cp,
                              .values = {5, 0, 1, 2, 3, 4},
                              .maskBit = M::kLineStyle,
                              .get = styleGet,
                              .set = styleSet,
                              .fallback = 0,
                              .draw = [](QPainter& p, const QRect& r, int i, bool, bool) {
                                  static constexpr int kStyles[] = {5, 0, 1, 2, 3, 4};
                                  const QRect box = IndexColumn(p, r, i);
                                  if (kStyles[i] == 5) return DrawText(p, box, "Нет"_cp);
                                  OnCanvas(p, box, [&](TCanvas& canvas, TRect area) {
                                      canvas.brush = TBrush{.color = clWhite};
                                      canvas.FillRect(area);
                                      canvas.pen = TPen{.style = static_cast<TPenStyle>(kStyles[i])};
                                      const int y = area.top + area.Height() / 2;
                                      canvas.Line({area.left + 3, y}, {area.right - 3, y});
                                  });
                              }});
    const std::vector<int> widths{1, 3, 5, 9, 11};
    AddValueList(
        gbGroup1(),
        {.name = "cbLineWidth",
         .label = "Толщина:"_cp,
         .values = widths,
         .maskBit = M::kLineWidth,
         .get = [this] { return int{params_.lineWidth}; },
         .set = [this](int v) { params_.lineWidth = v; },
         .fallback = 5,
         .otherCaption = "Другая толщина линии"_cp,
         .otherPrompt = "Толщина линии:"_cp,
         .draw =
             [this, widths](QPainter& p, const QRect& r, int i, bool inBox, bool) {
                 if (i >= static_cast<int>(widths.size())) {
                     DrawText(p, r,
                              inBox && params_.lineWidth > 0 ? Format("%d пикс."_cp, params_.lineWidth)
                                                             : std::string{"Другая..."_cp});
                     return;
                 }
                 const int width = widths[static_cast<std::size_t>(i)];
                 const QRect box = IndexColumn(p, r, width);
                 p.fillRect(box, Qt::white);
                 const int bar = std::min(width, box.height());
                 p.fillRect(QRect{box.left(), box.top() + (box.height() - bar) / 2, box.width(), bar}, Qt::black);
             }});
    const auto [capGet, capSet] = u8(params_.endCap);
    AddValueList(gbGroup1(), {.name = "cbLineEndCap",
                              .label = "Окончание:"_cp,
                              .values = {0, 1, 2},
                              .maskBit = M::kEndCap,
                              .get = capGet,
                              .set = capSet,
                              .draw = [](QPainter& p, const QRect& r, int i, bool, bool) {
                                  static const char* const kCaps[] = {"Круглое"_cp, "Расширенное"_cp, "Квадратное"_cp};
                                  DrawText(p, r, kCaps[i]);
                              }});
    AddColorList(gbGroup1(), {"cbLineColor", "Цвет:"_cp, M::kLineColor, &params_.lineColor});
    AddTransparency(&params_.transparency, M::kTransparency, 0x7F);
    // The line's transparency is kept but not offered.
    for (QWidget* const control : std::initializer_list<QWidget*>{&tbTransparent(), &edTransparent()})
        control->parentWidget()->hide();
    static_cast<QFormLayout*>(gbGroup1().layout())->setRowVisible(4, false);
    const auto arrows = [this](const char* name, const char* label, std::uint8_t bit, std::uint8_t& field,
                               bool atStart) {
        auto [get, set] =
            std::pair{std::function<int()>{[&field] { return int{field}; }},
                      std::function<void(int)>{[&field](int v) { field = static_cast<std::uint8_t>(v); }}};
        AddValueList(gbGroup2(), {.name = name,
                                  .label = label,
                                  .values = {0, 1, 2, 3, 4},
                                  .maskBit = bit,
                                  .get = get,
                                  .set = set,
                                  .draw = [atStart](QPainter& p, const QRect& r, int i, bool, bool) {
                                      const QRect box = IndexColumn(p, r, i);
                                      if (i == 0) return DrawText(p, box, "Нет"_cp);
                                      OnCanvas(p, box, [&](TCanvas& canvas, TRect area) {
                                          canvas.brush = TBrush{.color = clWhite};
                                          canvas.FillRect(area);
                                          canvas.pen = TPen{};
                                          const int y = area.top + area.Height() / 2;
                                          const TPoint from{area.left + 3, y};
                                          const TPoint to{area.right - 3, y};
                                          canvas.Line(from, to);
                                          DrawLineTipSample(canvas, from, to, static_cast<TLineTip>(i), 1, 4, atStart,
                                                            clBlack);
                                      });
                                  }});
    };
    arrows("cbLineBegin", "Начало:"_cp, M::kArrowBegin, params_.arrowBegin, true);
    arrows("cbLineEnd", "Конец:"_cp, M::kArrowEnd, params_.arrowEnd, false);
    const std::vector<int> radii{0, 2, 3, 5, 10, 12};
    AddValueList(gbGroup3(), {.name = "cbLineCouplingRadius",
                              .label = "Радиус:"_cp,
                              .values = radii,
                              .maskBit = M::kCouplingRadius,
                              .get = [this] { return int{params_.couplingRadius}; },
                              .set = [this](int v) { params_.couplingRadius = v; },
                              .fallback = 6,
                              .otherCaption = "Другой радиус скругления"_cp,
                              .otherPrompt = "Радиус скругления:"_cp,
                              .draw = PixelItems(
                                  radii, "Другой..."_cp, [this] { return params_.couplingRadius; }, false)});
}

void TfmLineParamsDlg::Load(const TLineStyleParams& params, TParamsApplyEvent onApply) {
    params_ = params;
    SetOnApply(std::move(onApply));
    LoadControls(params_.mask);
    RebuildGeometry();
    UpdateSample();
}

void TfmLineParamsDlg::ValueChanged(std::string_view list) {
    if (list == "cbLineBegin" || list == "cbLineEnd" || list == "cbLineCouplingRadius" || list == "cbLineWidth")
        RebuildGeometry();
    UpdateSample();
}

void TfmLineParamsDlg::RebuildGeometry() {
    const TRect area = FromQt(Sample().rect()).Inflated(-20, -20);
    const int centre = area.left + area.Width() / 2;
    const TPoint points[] = {
        {area.left, area.bottom}, {centre, area.bottom}, {centre, area.top}, {area.right, area.top}};
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        LineSegmentRec& segment = segments_[i];
        segment = {};
        segment.x1 = points[i].x;
        segment.y1 = points[i].y;
        segment.x2 = points[i + 1].x;
        segment.y2 = points[i + 1].y;
        segment.length =
            PointDistance(TPointF{float(segment.x1), float(segment.y1)}, TPointF{float(segment.x2), float(segment.y2)});
    }
    beginTip_ = {};
    endTip_ = {};
    beginTip_.kind = static_cast<TLineTip>(params_.arrowBegin);
    endTip_.kind = static_cast<TLineTip>(params_.arrowEnd);
    CalcLineTip(segments_.front(), params_.lineWidth, 4, true, beginTip_);
    CalcLineTip(segments_.back(), params_.lineWidth, 4, false, endTip_);
    if (params_.couplingRadius <= 0) return;
    // Each joint is rounded on the segments as drawn: the first ends where its arc begins, the next starts where
    // the arc ends.
    for (std::size_t i = 0; i + 1 < segments_.size(); ++i) {
        LineSegmentRec& first = segments_[i];
        LineSegmentRec& second = segments_[i + 1];
        CalcLineCoupling(first, second, params_.couplingRadius, 0, false);
        if (!first.hasCoupling || first.arcCount < 2) continue;
        first.x2 = first.arcPoints[0].x;
        first.y2 = first.arcPoints[0].y;
        second.x1 = first.arcPoints[static_cast<std::size_t>(first.arcCount - 1)].x;
        second.y1 = first.arcPoints[static_cast<std::size_t>(first.arcCount - 1)].y;
    }
}

void TfmLineParamsDlg::PaintSample(QPainter& painter, const QRect& box) {
    if (params_.lineStyle == static_cast<int>(TPenStyle::psClear)) return;
    OnCanvas(painter, box, [&](TCanvas& canvas, TRect area) {
        canvas.brush = TBrush{.color = clWhite};
        canvas.FillRect(area);
        const auto cap = static_cast<TLineEndCap>(std::min<int>(params_.endCap, 2));
        const std::optional<TPen> pen =
            CreateGeometricPen(static_cast<TPenStyle>(params_.lineStyle), params_.lineColor, params_.lineWidth, cap);
        if (!pen) return;
        canvas.pen = *pen;
        for (const LineSegmentRec& segment : segments_) {
            DrawLineSegment(canvas, segment, nullptr, nullptr, params_.lineColor);
            if (segment.hasCoupling) DrawCoupling(canvas, segment);
        }
        if (params_.arrowBegin == 0 && params_.arrowEnd == 0) return;
        if (const std::optional<TPen> solid =
                CreateGeometricPen(TPenStyle::psSolid, params_.lineColor, params_.lineWidth, cap))
            canvas.pen = *solid;
        if (params_.arrowBegin != 0) DrawLineTip(canvas, beginTip_, params_.lineColor);
        if (params_.arrowEnd != 0) DrawLineTip(canvas, endTip_, params_.lineColor);
    });
}

// The pipe dialog.

std::string TubeParamsCaption(std::uint8_t mask) {
    if ((mask & TTubeParams::kTPiece) != 0) return "Отвод"_cp;
    if ((mask & TTubeParams::kXPiece) != 0) return "Пересечение"_cp;
    return "Труба"_cp;
}

TfmTubeParamsDlg::TfmTubeParamsDlg(QWidget* parent) : TfmCustomParamsDlg{parent} {
    gbGroup1().setTitle(ToQt(" Труба "_cp));
    gbGroup2().setTitle(ToQt(" Заливка "_cp));
    gbGroup3().setTitle(ToQt(" Скругление "_cp));
    using M = TTubeParams::Mask;
    const std::vector<int> diameters{3, 4, 6, 8, 10, 20};
    AddValueList(gbGroup1(), {.name = "cbDiameter",
                              .label = "Диаметр:"_cp,
                              .values = diameters,
                              .maskBit = M::kDiameter,
                              .get = [this] { return params_.diameter; },
                              .set = [this](int v) { params_.diameter = v; },
                              .fallback = 6,
                              .otherCaption = "Другой диаметр трубы"_cp,
                              .otherPrompt = "Диаметр трубы:"_cp,
                              .draw = PixelItems(
                                  diameters, "Другой..."_cp, [this] { return params_.diameter; }, true)});
    AddValueList(gbGroup1(), {.name = "cbBranch",
                              .label = "Отвод:"_cp,
                              .values = {0, 1, 2, 3},
                              .maskBit = M::kBranchSide,
                              .get = [this] { return static_cast<int>(params_.branchSide); },
                              .set = [this](int v) { params_.branchSide = static_cast<TBranchSide>(v); },
                              .draw = [](QPainter& p, const QRect& r, int i, bool,
                                         bool) { DrawText(p, r, BranchSideCaption(static_cast<TBranchSide>(i))); }});
    AddTransparency(&params_.transparency, M::kTransparency, 0xFF);
    kind_ = new QComboBox;
    kind_->setObjectName("cbGradientKind");
    kind_->addItem(ToQt("Труба"_cp));
    kindLabel_ = new QLabel{ToQt("Стиль:"_cp)};
    kindLabel_->setObjectName("labGradientKind");
    kindLabel_->setBuddy(kind_);
    static_cast<QFormLayout*>(gbGroup2().layout())->addRow(kindLabel_, kind_);
    AddColorList(gbGroup2(), {"cbGradientColor1", "Граница трубы:"_cp, M::kBoundColor, &params_.boundColor});
    AddColorList(gbGroup2(), {"cbGradientColor2", "Центр трубы:"_cp, M::kCenterColor, &params_.centerColor});
    const std::vector<int> curvatures{1, 2, 5, 10, 20};
    AddValueList(gbGroup3(), {.name = "cbCurvature",
                              .label = "Радиус:"_cp,
                              .values = curvatures,
                              .maskBit = M::kCouplingRadius,
                              .get = [this] { return params_.couplingRadius; },
                              .set = [this](int v) { params_.couplingRadius = v; },
                              .fallback = 5,
                              .otherCaption = "Другой радиус скругления"_cp,
                              .otherPrompt = "Радиус скругления:"_cp,
                              .draw = PixelItems(
                                  curvatures, "Другой..."_cp, [this] { return params_.couplingRadius; }, true)});
}

TfmTubeParamsDlg::~TfmTubeParamsDlg() = default;

void TfmTubeParamsDlg::Load(const TTubeParams& params, TParamsApplyEvent onApply) {
    params_ = params;
    setWindowTitle(ToQt(TubeParamsCaption(params.mask)));
    SetOnApply(std::move(onApply));
    LoadControls(params_.mask);
    // The style only shows what a pipe is filled with; a record without any field leaves nothing to show, whichever
    // variant its mask names.
    const bool anyField = (params_.mask & ~(TTubeParams::kTPiece | TTubeParams::kXPiece)) != 0;
    kind_->setEnabled(anyField);
    kindLabel_->setEnabled(anyField);
    const TRect area = FromQt(Sample().rect()).Inflated(-20, -20);
    scheme_ = NewOwned<TDesignScheme>();
    scheme_->SetBounds(FromQt(Sample().rect()));
    scheme_->SetSmoothEdges(true);
    if ((params.mask & TTubeParams::kTPiece) != 0) {
        element_ = New<TMsTubeCross_T>(scheme_.Get());
    } else if ((params.mask & TTubeParams::kXPiece) != 0) {
        element_ = New<TMsTubeCross_X>(scheme_.Get());
    } else {
        element_ = New<TMsTube>(scheme_.Get());
    }
    element_->SetParent(scheme_.Get());
    if (auto* const tube = dynamic_cast<TMsTube*>(element_)) {
        // The nodes are the scheme's points: bottom left, bottom centre, top centre and top right of the area.
        const int centre = area.left + area.Width() / 2;
        const TPoint nodes[] = {
            {area.left, area.bottom}, {centre, area.bottom}, {centre, area.top}, {area.right, area.top}};
        tube->AssignNodes(nodes, false);
    } else {
        element_->SetOrigRect(area);
    }
    UpdateSample();
}

void TfmTubeParamsDlg::PaintSample(QPainter& painter, const QRect& box) {
    painter.fillRect(box, ToQt(clBtnFace));
    if (element_ == nullptr) return;
    if (auto* const tube = dynamic_cast<TMsTube*>(element_)) {
        tube->SetTubeDiameter(params_.diameter);
        tube->SetBoundColor(params_.boundColor);
        tube->SetCenterColor(params_.centerColor);
        tube->SetCouplingRadius(params_.couplingRadius);
    } else if (auto* const cross = dynamic_cast<TMsTubeCross*>(element_)) {
        cross->SetTubeDiameter(params_.diameter);
        cross->SetBoundColor(params_.boundColor);
        cross->SetCenterColor(params_.centerColor);
        if (auto* const tee = dynamic_cast<TMsTubeCross_T*>(cross)) tee->SetBranchSide(params_.branchSide);
    }
    painter.save();
    painter.translate(element_->Left(), element_->Top());
    PaintControl(painter, *element_);
    painter.restore();
}

namespace {

template <class Dialog, class Params>
bool EditParams(Params& params, TfmCustomParamsDlg::TParamsApplyEvent onApply) {
    Dialog dialog;
    dialog.Load(params, std::move(onApply));
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    params = dialog.Params();
    return true;
}

}  // namespace

bool EditFillParams(TFillParams& params, TfmCustomParamsDlg::TParamsApplyEvent onApply) {
    return EditParams<TfmFillParamsDlg>(params, std::move(onApply));
}

bool EditLineParams(TLineStyleParams& params, TfmCustomParamsDlg::TParamsApplyEvent onApply) {
    return EditParams<TfmLineParamsDlg>(params, std::move(onApply));
}

bool EditTubeParams(TTubeParams& params, TfmCustomParamsDlg::TParamsApplyEvent onApply) {
    return EditParams<TfmTubeParamsDlg>(params, std::move(onApply));
}

}  // namespace velmora
