#include "desktop/workbench/mimic_designer/dialogs/animation_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "desktop/common/dialogs/input_dialog.h"
#include "desktop/common/forms/dialog_layout.h"
#include "desktop/common/forms/text_editors.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/values/basic_value.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_checks.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/zone_dialog.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/format.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kThumbSize = 16;
constexpr int kItemImage = 0;
constexpr int kSelectedItemImage = 1;
constexpr int kOtherWidthIndex = 5;
constexpr int kPenStyles[] = {5, 0, 1, 2, 3, 4};
constexpr int kBrushStyles[] = {1, 0, 2, 3, 4, 5, 6, 7};
constexpr int kWidths[] = {1, 3, 5, 9, 11, 0};
const Qt::PenStyle kQtPens[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
const Qt::BrushStyle kQtBrushes[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                     Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};

QColor SwatchColor(TColor color) {
    if (color == clNone || color == clDefault) return Qt::black;
    return ToQt(color);
}

bool IsLight(const QColor& color) {
    return color.red() > 192 || color.green() > 192 || color.blue() > 192;
}

TColor StandardColor(int index) {
    int at = 0;
    TColor found = clBlack;
    EnumStandardColorNames([&](const std::string& name) {
        if (at++ == index) IdentToColorEx(name, found);
    });
    return found;
}

std::string StandardColorName(int index) {
    int at = 0;
    std::string found;
    EnumStandardColorNames([&](const std::string& name) {
        if (at++ == index) found = name;
    });
    return found;
}

int IndexOf(std::span<const int> values, int value) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value) return static_cast<int>(i);
    }
    return -1;
}

void SetComboIndex(QComboBox& combo, int index) {
    const QSignalBlocker quiet{combo};
    combo.setCurrentIndex(index);
    combo.update();
}

QWidget* WidgetRow(std::initializer_list<QWidget*> widgets) {
    auto* const row = new QWidget;
    auto* const layout = new QHBoxLayout{row};
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* const widget : widgets) layout->addWidget(widget);
    layout->addStretch(1);
    return row;
}

}  // namespace

TfmAnimationDlg2::TfmAnimationDlg2(QWidget* parent)
    : TExtendedDlgForm{parent},
      animation_{NewOwned<TMsCustomAnimation>()},
      tvItems_{new QTreeWidget},
      pageControl_{new QTabWidget},
      pgCondition_{new QWidget},
      pgFrameFill_{new QWidget},
      pgImage_{new QWidget},
      pgText_{new QWidget},
      cbCompareType_{new QComboBox},
      labValues_{new QLabel},
      labDash_{new QLabel{" - "}},
      edValue1_{new TExEdit},
      edValue2_{new TExEdit},
      cbValueType_{new QComboBox},
      cbIntMaskUse_{new QCheckBox{ToQt("&Привести значение к DINT и маскировать перед сравнением"_cp)}},
      labIntMask_{new QLabel{ToQt("&Маска:"_cp)}},
      edIntMask_{new TExEdit},
      cbCompareStatusType_{new QComboBox},
      labStatuses_{new QLabel{ToQt("&Биты статуса:"_cp)}},
      clbStatuses_{new QListWidget},
      cbFrameStyle_{new TDrawnComboBox{
          [this](QPainter& p, const QRect& r, int i, bool, bool) { PaintStyleItem(p, r, i, true); }}},
      cbFrameColor_{new TDrawnComboBox{[this](QPainter& p, const QRect& r, int i, bool box, bool sel) {
          DrawColorItem(p, r, i, box, sel, curFrame_ != nullptr ? curFrame_->BorderColor() : clBlack);
      }}},
      cbFrameWidth_{new TDrawnComboBox{[this](QPainter& p, const QRect& r, int i, bool box, bool) {
          const int width = curFrame_ != nullptr ? curFrame_->BorderWidth() : 0;
          const QRect text{r.left() + 2, r.top(), r.width() - 2, r.height()};
          if (i == kOtherWidthIndex) {
              p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         ToQt(box && width > 0 ? Format("%d пикс."_cp, width) : "Другая..."_cp));
              return;
          }
          const int column = p.fontMetrics().horizontalAdvance("WW:");
          p.drawText(QRect{text.left(), r.top(), column, r.height()}, Qt::AlignVCenter | Qt::AlignLeft,
                     QString::number(kWidths[i]) + ":");
          const QRect sample =
              QRect{text.left() + column, r.top(), r.right() - text.left() - column, r.height()}.adjusted(1, 1, -1, -1);
          p.fillRect(sample, Qt::white);
          const int bar = std::min(kWidths[i], sample.height());
          p.fillRect(QRect{sample.left(), sample.center().y() - bar / 2, sample.width(), bar},
                     SwatchColor(curFrame_ != nullptr ? curFrame_->BorderColor() : clBlack));
      }}},
      cbFillStyle_{new TDrawnComboBox{
          [this](QPainter& p, const QRect& r, int i, bool, bool) { PaintStyleItem(p, r, i, false); }}},
      cbFillColor_{new TDrawnComboBox{[this](QPainter& p, const QRect& r, int i, bool box, bool sel) {
          DrawColorItem(p, r, i, box, sel, curFrame_ != nullptr ? curFrame_->FillColor() : clWhite);
      }}},
      cbFillPatternColor_{new TDrawnComboBox{[this](QPainter& p, const QRect& r, int i, bool box, bool sel) {
          DrawColorItem(p, r, i, box, sel, curFrame_ != nullptr ? curFrame_->FillPatternColor() : clBlack);
      }}},
      imFrameImage_{new QLabel},
      btFrameImageSelect_{new QPushButton{ToQt("&Выбрать"_cp)}},
      btFrameImageDelete_{new QPushButton{ToQt("У&далить"_cp)}},
      angleEdit_{new QSpinBox},
      mirrorH_{new QToolButton},
      mirrorV_{new QToolButton},
      rbViewCurrentValue_{new QRadioButton{ToQt("Текущее &значение"_cp)}},
      rbViewText_{new QRadioButton{ToQt("&Текст"_cp)}},
      mFrameText_{new TExMemo},
      rbFrameFontElement_{new QRadioButton{ToQt("Использовать &шрифт элемента"_cp)}},
      rbFrameFontCustom_{new QRadioButton{ToQt("Использовать &особый шрифт"_cp)}},
      pFrameFontSample_{new QLabel{ToQt("Образец"_cp)}},
      cbFrameFontStatusColor_{new QCheckBox{ToQt("Цвет текста по &статусу"_cp)}},
      btFrameFontSelect_{new QPushButton{ToQt("&Шрифт..."_cp)}},
      btFrameFontColorSelect_{new QPushButton{ToQt("&Цвет..."_cp)}},
      btOk_{new QPushButton{"OK"}},
      btCancel_{new QPushButton{ToQt("Отмена"_cp)}} {
    setWindowTitle(ToQt("Анимация"_cp));
    statusCount_ = MaskToBitList(GetStatusBitsMask(), statusBits_);

    static const char* const kCommandTexts[] = {
        "Добавить у&словие"_cp,          "Добавить &кадр"_cp, "&Удалить"_cp, "Удалить вс&е условия"_cp,
        "Удалить в&се кадры условия"_cp, "&Дублировать"_cp,   "В&верх"_cp,   "В&низ"_cp};
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        commands_[i] = new QAction{ToQt(kCommandTexts[i]), this};
        connect(commands_[i], &QAction::triggered, this, [this, i] { RunCommand(static_cast<TAniTreeCommand>(i)); });
    }

    tvItems_->setHeaderHidden(true);
    tvItems_->setMinimumWidth(300);
    tvItems_->setContextMenuPolicy(Qt::CustomContextMenu);
    tvItems_->installEventFilter(this);
    auto* const treePopup = new QMenu{this};
    treePopup->addActions({&Command(TAniTreeCommand::AddCondition), &Command(TAniTreeCommand::AddFrame)});
    treePopup->addSeparator();
    treePopup->addAction(&Command(TAniTreeCommand::Duplicate));
    treePopup->addSeparator();
    treePopup->addActions({&Command(TAniTreeCommand::Delete), &Command(TAniTreeCommand::DeleteAllConditions),
                           &Command(TAniTreeCommand::DeleteAllFrames)});
    treePopup->addSeparator();
    treePopup->addActions({&Command(TAniTreeCommand::Up), &Command(TAniTreeCommand::Down)});
    connect(tvItems_, &QWidget::customContextMenuRequested, this, [this, treePopup](const QPoint& at) {
        if (QTreeWidgetItem* const node = tvItems_->itemAt(at)) tvItems_->setCurrentItem(node);
        UpdateActions();
        treePopup->popup(tvItems_->viewport()->mapToGlobal(at));
    });
    connect(tvItems_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { NodeChanged(current, previous); });

    BuildConditionPage(*pgCondition_);
    BuildFramePages();
    pageControl_->addTab(pgCondition_, ToQt("Условие"_cp));
    connect(pageControl_, &QTabWidget::currentChanged, this, [this](int) {
        if (treeUpdating_) return;
        QWidget* const page = pageControl_->currentWidget();
        conditionPageActive_ = page == pgCondition_;
        if (page == pgFrameFill_) lastFramePage_ = fpFrameFill;
        if (page == pgImage_) lastFramePage_ = fpImage;
        if (page == pgText_) lastFramePage_ = fpText;
    });

    btOk_->setDefault(true);
    btCancel_->setAutoDefault(false);
    SetCancelButton(btCancel_);
    connect(btOk_, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btCancel_, &QPushButton::clicked, this, [this] {
        closing_ = true;
        SetModalResult(TModalResult::mrCancel);
    });

    auto* const gbTree = new QGroupBox{ToQt(" Список условий "_cp)};
    auto* const treeLayout = new QVBoxLayout{gbTree};
    treeLayout->addWidget(tvItems_, 1);
    auto* const treeButtons = new QHBoxLayout;
    for (const TAniTreeCommand command :
         {TAniTreeCommand::AddCondition, TAniTreeCommand::AddFrame, TAniTreeCommand::Delete}) {
        auto* const button = new QPushButton{Command(command).text()};
        button->setAutoDefault(false);
        QAction* const action = &Command(command);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        treeButtons->addWidget(button);
    }
    treeLayout->addLayout(treeButtons);
    auto* const gbParams = new QGroupBox{ToQt(" Параметры "_cp)};
    (new QVBoxLayout{gbParams})->addWidget(pageControl_);
    gbParams->setMinimumWidth(440);
    gbTree->setMinimumWidth(320);

    auto* const layout = new QVBoxLayout{this};
    auto* const body = new QHBoxLayout;
    body->addWidget(gbTree, 1);
    body->addWidget(gbParams, 1);
    layout->addLayout(body, 1);
    layout->addLayout(RightButtonRow({btOk_, btCancel_}));

    for (QLineEdit* const edit : {edValue1_, edValue2_, edIntMask_}) edit->installEventFilter(this);
}

TfmAnimationDlg2::~TfmAnimationDlg2() {
    // The tabs own the pages they show; the pages of the other kind of node, out of the tabs, are freed here.
    for (QWidget* const page : {pgCondition_, pgFrameFill_, pgImage_, pgText_}) {
        if (pageControl_->indexOf(page) < 0) delete page;
    }
}

void TfmAnimationDlg2::BuildConditionPage(QWidget& page) {
    static const char* const kCompare[] = {"Любое значение"_cp,   "Равно"_cp,  "Не равно"_cp,         "Меньше"_cp,
                                           "Меньше или равно"_cp, "Больше"_cp, "Больше или равно"_cp, "В интервале"_cp};
    static const char* const kStatus[] = {"Любой статус"_cp, "Любой из указанных"_cp, "Любой кроме указанных"_cp,
                                          "Все указанные"_cp, "Все кроме указанных"_cp};
    for (int i = 0; i < 8; ++i) cbCompareType_->addItem(ToQt(kCompare[i]), i);
    for (int i = 0; i < 5; ++i) cbCompareStatusType_->addItem(ToQt(kStatus[i]), i);
    for (int code = 1; code <= 8; ++code) {
        if (IsBasicTypeSupported(code)) cbValueType_->addItem(ToQt(BasicTypeToStr(code)), code);
    }
    FillStatusCheckList(*clbStatuses_, statusBits_, statusCount_);
    auto* const statusPopup = new QMenu{this};
    AttachStatusPopup(*clbStatuses_, *statusPopup);

    auto* const gbValue = new QGroupBox{ToQt(" Условие на значение "_cp)};
    auto* const value = new QFormLayout{gbValue};
    auto* const compareLabel = new QLabel{ToQt("&Сравнение:"_cp)};
    compareLabel->setBuddy(cbCompareType_);
    value->addRow(compareLabel, cbCompareType_);
    labValues_->setBuddy(edValue1_);
    value->addRow(labValues_, WidgetRow({edValue1_, labDash_, edValue2_}));
    auto* const typeLabel = new QLabel{ToQt("&Тип данных:"_cp)};
    typeLabel->setBuddy(cbValueType_);
    value->addRow(typeLabel, cbValueType_);
    value->addRow(cbIntMaskUse_);
    labIntMask_->setBuddy(edIntMask_);
    value->addRow(labIntMask_, edIntMask_);

    auto* const gbStatus = new QGroupBox{ToQt(" Условие на статус "_cp)};
    auto* const status = new QFormLayout{gbStatus};
    auto* const statusLabel = new QLabel{ToQt("У&словие:"_cp)};
    statusLabel->setBuddy(cbCompareStatusType_);
    status->addRow(statusLabel, cbCompareStatusType_);
    labStatuses_->setBuddy(clbStatuses_);
    status->addRow(labStatuses_);
    status->addRow(clbStatuses_);

    auto* const layout = new QVBoxLayout{&page};
    layout->addWidget(gbValue);
    layout->addWidget(gbStatus, 1);

    const auto editable = [this] { return updateCount_ == 0 && curItem_ != nullptr && !curItem_->DefaultItem(); };
    connect(cbCompareType_, &QComboBox::currentIndexChanged, this, [this, editable](int index) {
        if (!editable() || index < 0) return;
        ConditionChanged(
            [index](TMsAnimationItem& item) { item.SetValueCompareType(static_cast<TValueCompareType>(index)); });
    });
    connect(cbCompareStatusType_, &QComboBox::currentIndexChanged, this, [this, editable](int index) {
        if (!editable() || index < 0) return;
        ConditionChanged(
            [index](TMsAnimationItem& item) { item.SetStatusCompareType(static_cast<TStatusCompareType>(index)); });
    });
    connect(cbIntMaskUse_, &QCheckBox::clicked, this, [this, editable](bool on) {
        if (!editable()) return;
        ConditionChanged([on](TMsAnimationItem& item) { item.SetUseIntMask(on); });
    });
    connect(clbStatuses_, &QListWidget::itemChanged, this, [this, editable](QListWidgetItem*) {
        if (!editable()) return;
        const std::uint32_t mask = GetCheckedMask(*clbStatuses_, statusBits_);
        ConditionChanged([mask](TMsAnimationItem& item) { item.SetStatuses(mask); });
    });
}

void TfmAnimationDlg2::BuildFramePages() {
    const auto addRadio = [](QVBoxLayout& layout, std::array<QRadioButton*, 3>& buttons,
                             std::initializer_list<const char*> texts) {
        int i = 0;
        for (const char* const text : texts) {
            buttons[static_cast<std::size_t>(i)] = new QRadioButton{ToQt(text)};
            layout.addWidget(buttons[static_cast<std::size_t>(i++)]);
        }
    };
    const auto labelled = [](QFormLayout& form, const char* text, QWidget* control) {
        auto* const label = new QLabel{ToQt(text)};
        label->setBuddy(control);
        form.addRow(label, control);
    };
    for (const int style : kPenStyles) cbFrameStyle_->addItem({}, style);
    for (const int width : kWidths) cbFrameWidth_->addItem({}, width);
    for (const int style : kBrushStyles) cbFillStyle_->addItem({}, style);
    for (TDrawnComboBox* const list : {cbFrameColor_, cbFillColor_, cbFillPatternColor_}) {
        EnumStandardColorNames([list](const std::string& name) { list->addItem(ToQt(name)); });
        list->addItem(ToQt(GetSpecialColorText(kOtherColorIndex)));
        list->addItem(ToQt(GetSpecialColorText(kStatusColorIndex)));
    }

    auto* const gbFrame = new QGroupBox{ToQt(" Рамка "_cp)};
    auto* const frame = new QVBoxLayout{gbFrame};
    addRadio(*frame, rbFrame_,
             {"&Нет рамки"_cp, "Использовать параметры &рамки элемента"_cp, "Использовать &особые параметры рамки"_cp});
    auto* const frameForm = new QFormLayout;
    labelled(*frameForm, "&Стиль:"_cp, cbFrameStyle_);
    labelled(*frameForm, "&Цвет:"_cp, cbFrameColor_);
    labelled(*frameForm, "&Толщина:"_cp, cbFrameWidth_);
    frame->addLayout(frameForm);
    auto* const gbFill = new QGroupBox{ToQt(" Заливка "_cp)};
    auto* const fill = new QVBoxLayout{gbFill};
    addRadio(*fill, rbFill_,
             {"Н&ет заливки"_cp, "Использовать параметры &заливки элемента"_cp,
              "Использовать о&собые параметры заливки"_cp});
    auto* const fillForm = new QFormLayout;
    labelled(*fillForm, "С&тиль:"_cp, cbFillStyle_);
    labelled(*fillForm, "Ц&вет:"_cp, cbFillColor_);
    labelled(*fillForm, "Цвет &узора:"_cp, cbFillPatternColor_);
    fill->addLayout(fillForm);
    auto* const frameFill = new QVBoxLayout{pgFrameFill_};
    frameFill->addWidget(gbFrame);
    frameFill->addWidget(gbFill);
    frameFill->addStretch(1);

    auto* const gbImage = new QGroupBox{ToQt(" Рисунок "_cp)};
    auto* const image = new QVBoxLayout{gbImage};
    auto* const scroll = new QScrollArea;
    scroll->setWidget(imFrameImage_);
    scroll->setMinimumSize(200, 150);
    imFrameImage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->addWidget(scroll, 1);
    angleEdit_->setRange(-360, 360);
    angleEdit_->setValue(0);
    mirrorH_->setText("<>");
    mirrorH_->setToolTip(ToQt("Отразить слева направо"_cp));
    mirrorV_->setText("^v");
    mirrorV_->setToolTip(ToQt("Отразить сверху вниз"_cp));
    for (QPushButton* const button : {btFrameImageSelect_, btFrameImageDelete_}) button->setAutoDefault(false);
    image->addWidget(WidgetRow(
        {btFrameImageSelect_, btFrameImageDelete_, new QLabel{ToQt("Поворот:"_cp)}, angleEdit_, mirrorH_, mirrorV_}));
    (new QVBoxLayout{pgImage_})->addWidget(gbImage);

    auto* const gbText = new QGroupBox{ToQt(" Текст "_cp)};
    auto* const text = new QVBoxLayout{gbText};
    text->addWidget(WidgetRow({rbViewCurrentValue_, rbViewText_}));
    mFrameText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->addWidget(mFrameText_, 1);
    auto* const gbFont = new QGroupBox{ToQt(" Шрифт "_cp)};
    auto* const font = new QVBoxLayout{gbFont};
    font->addWidget(rbFrameFontElement_);
    font->addWidget(rbFrameFontCustom_);
    pFrameFontSample_->setAlignment(Qt::AlignCenter);
    pFrameFontSample_->setFrameShape(QFrame::Panel);
    pFrameFontSample_->setFrameShadow(QFrame::Sunken);
    pFrameFontSample_->setMinimumHeight(40);
    pFrameFontSample_->setAutoFillBackground(true);
    font->addWidget(pFrameFontSample_);
    for (QPushButton* const button : {btFrameFontSelect_, btFrameFontColorSelect_}) button->setAutoDefault(false);
    font->addWidget(WidgetRow({cbFrameFontStatusColor_, btFrameFontSelect_, btFrameFontColorSelect_}));
    auto* const textPage = new QVBoxLayout{pgText_};
    textPage->addWidget(gbText, 1);
    textPage->addWidget(gbFont);

    const auto quiet = [this] { return updateCount_ > 0 || curFrame_ == nullptr; };
    for (int kind = 0; kind < 3; ++kind) {
        connect(rbFrame_[static_cast<std::size_t>(kind)], &QRadioButton::clicked, this, [this, quiet, kind] {
            if (quiet()) return;
            FrameChanged([kind](TMsAniFrame& f) { f.SetFrameBorder(static_cast<TAniFillAndBorderKind>(kind)); });
        });
        connect(rbFill_[static_cast<std::size_t>(kind)], &QRadioButton::clicked, this, [this, quiet, kind] {
            if (quiet()) return;
            FrameChanged([kind](TMsAniFrame& f) { f.SetFrameFill(static_cast<TAniFillAndBorderKind>(kind)); });
        });
    }
    connect(rbFrameFontElement_, &QRadioButton::clicked, this, [this, quiet] {
        if (!quiet()) FrameChanged([](TMsAniFrame& f) { f.SetFrameFont(TAniFillAndBorderKind::bfkParent); });
    });
    connect(rbFrameFontCustom_, &QRadioButton::clicked, this, [this, quiet] {
        if (!quiet()) FrameChanged([](TMsAniFrame& f) { f.SetFrameFont(TAniFillAndBorderKind::bfkCustom); });
    });
    connect(cbFrameStyle_, &QComboBox::activated, this, [this, quiet](int index) {
        if (quiet()) return;
        FrameChanged([index](TMsAniFrame& f) { f.SetBorderStyle(static_cast<TPenStyle>(kPenStyles[index])); });
    });
    connect(cbFillStyle_, &QComboBox::activated, this, [this, quiet](int index) {
        if (quiet()) return;
        FrameChanged([index](TMsAniFrame& f) { f.SetFillStyle(static_cast<TBrushStyle>(kBrushStyles[index])); });
    });
    connect(cbFrameWidth_, &QComboBox::activated, this, [this, quiet](int) {
        if (!quiet()) SelectWidth();
    });
    connect(cbFrameColor_, &QComboBox::activated, this, [this, quiet](int) {
        if (!quiet()) SelectColor(*cbFrameColor_, TAniStatusColor::scBorder);
    });
    connect(cbFillColor_, &QComboBox::activated, this, [this, quiet](int) {
        if (!quiet()) SelectColor(*cbFillColor_, TAniStatusColor::scFill);
    });
    connect(cbFillPatternColor_, &QComboBox::activated, this, [this, quiet](int) {
        if (!quiet()) SelectColor(*cbFillPatternColor_, TAniStatusColor::scPattern);
    });
    connect(cbFrameFontStatusColor_, &QCheckBox::clicked, this, [this, quiet](bool on) {
        if (!quiet()) FrameChanged([on](TMsAniFrame& f) { f.SetStatusColor(TAniStatusColor::scFont, on); }, false);
    });
    connect(btFrameFontSelect_, &QPushButton::clicked, this, [this, quiet] {
        if (quiet()) return;
        TFontData data = curFrame_->FontParams().Data();
        if (!Dialogs().ChooseFont(data)) return;
        TFont chosen;
        chosen.SetData(data);
        FrameChanged([&chosen](TMsAniFrame& f) { f.FontParams().AssignFromFont(&chosen); });
    });
    connect(btFrameFontColorSelect_, &QPushButton::clicked, this, [this, quiet] {
        if (quiet()) return;
        TColor color = curFrame_->FontParams().Color();
        if (!ExecuteColorDialog(color, true, CustomColorsFile())) return;
        FrameChanged([color](TMsAniFrame& f) { f.FontParams().SetColor(color); });
    });
    connect(btFrameImageSelect_, &QPushButton::clicked, this, [this, quiet] {
        if (!quiet()) SelectPicture();
    });
    connect(btFrameImageDelete_, &QPushButton::clicked, this, [this, quiet] {
        if (quiet()) return;
        curFrame_->SetImageId(0);
        UpdateNodeTexts();
        RefreshPicture();
    });
    connect(angleEdit_, &QSpinBox::valueChanged, this, [this, quiet](int angle) {
        if (quiet()) return;
        curFrame_->Image().SetAngle(angle);
        RefreshPicture();
    });
    connect(mirrorH_, &QToolButton::clicked, this, [this, quiet] {
        if (quiet()) return;
        curFrame_->Image().SetMirrorH(!curFrame_->Image().MirrorH());
        RefreshPicture();
    });
    connect(mirrorV_, &QToolButton::clicked, this, [this, quiet] {
        if (quiet()) return;
        curFrame_->Image().SetMirrorV(!curFrame_->Image().MirrorV());
        RefreshPicture();
    });
    const auto captionKind = [this, quiet](TAniFrameCaptionKind kind) {
        if (quiet()) return;
        curFrame_->SetCaptionKind(kind);
        mFrameText_->setEnabled(kind == TAniFrameCaptionKind::fckText);
        UpdateNodeTexts();
    };
    connect(rbViewText_, &QRadioButton::clicked, this, [captionKind] { captionKind(TAniFrameCaptionKind::fckText); });
    connect(rbViewCurrentValue_, &QRadioButton::clicked, this,
            [captionKind] { captionKind(TAniFrameCaptionKind::fckCurrentValue); });
    connect(mFrameText_, &QPlainTextEdit::textChanged, this, [this, quiet] {
        if (quiet() || !mFrameText_->isEnabled()) return;
        curFrame_->SetCaption(mFrameText_->Text());
        UpdateNodeTexts();
    });
}

void TfmAnimationDlg2::Load(TMsCustomAnimation& element, std::span<const StatusBitRecord> statusBits) {
    ++updateCount_;
    scheme_ = nullptr;
    FindDesignSchemeOf(&element, scheme_);
    animation_->Assign(element);
    animation_->SetBounds({0, 0, element.Width(), element.Height()});
    if (scheme_ != nullptr && scheme_->ImageStore() != nullptr) animation_->SetImageStore(scheme_->ImageStore());
    animation_->SetDesignStatusBits(statusBits);
    animation_->LayoutItems();
    --updateCount_;
    BuildTree({0, -1});
    tvItems_->expandAll();
}

QIcon TfmAnimationDlg2::FrameIcon(TMsAniFrame& frame) {
    const std::int32_t id = frame.ImageId();
    if (id <= 0 || scheme_ == nullptr || scheme_->ImageStore() == nullptr) return {};
    if (const auto found = thumbnails_.find(id); found != thumbnails_.end()) return found->second;
    QIcon icon;
    if (TPictureItem* const picture = scheme_->ImageStore()->GetPicture(id, 0, false, false, false)) {
        QPixmap thumb{kThumbSize, kThumbSize};
        thumb.fill(Qt::white);
        QPainter painter{&thumb};
        painter.drawImage(QRect{0, 0, kThumbSize, kThumbSize}, ToQt(picture->Picture()));
        icon = QIcon{thumb};
    }
    thumbnails_[id] = icon;
    return icon;
}

void TfmAnimationDlg2::BuildTree(TAniSelection select) {
    treeUpdating_ = true;
    tvItems_->clear();
    QIcon itemIcon;
    itemIcon.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    itemIcon.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    TMsAnimationItems& items = animation_->AniItems();
    for (int i = 0; i < items.Count(); ++i) {
        auto* const node = new QTreeWidgetItem{tvItems_};
        node->setIcon(0, itemIcon);
        for (int f = 0; f < items[i].Frames().Count(); ++f) new QTreeWidgetItem{node};
    }
    tvItems_->expandAll();
    UpdateNodeTexts();
    treeUpdating_ = false;
    curItem_ = nullptr;
    curFrame_ = nullptr;
    SelectNode(select.item, select.frame);
}

void TfmAnimationDlg2::UpdateNodeTexts() {
    TMsAnimationItems& items = animation_->AniItems();
    for (int i = 0; i < tvItems_->topLevelItemCount() && i < items.Count(); ++i) {
        QTreeWidgetItem* const node = tvItems_->topLevelItem(i);
        node->setData(0, Qt::UserRole, AniNodeData(i, -1));
        node->setText(0, ToQt(AniItemNodeText(items[i], i)));
        for (int f = 0; f < node->childCount() && f < items[i].Frames().Count(); ++f) {
            TMsAniFrame& frame = items[i].Frames()[f];
            QTreeWidgetItem* const child = node->child(f);
            child->setData(0, Qt::UserRole, AniNodeData(i, f));
            child->setText(0, ToQt(AniFrameNodeText(frame, f)));
            child->setIcon(0, FrameIcon(frame));
        }
    }
}

void TfmAnimationDlg2::SelectNode(int item, int frame) {
    QTreeWidgetItem* node = tvItems_->topLevelItem(std::clamp(item, 0, std::max(tvItems_->topLevelItemCount() - 1, 0)));
    if (node != nullptr && frame >= 0 && frame < node->childCount()) node = node->child(frame);
    if (node == nullptr) return;
    if (tvItems_->currentItem() == node) {
        NodeChanged(node, nullptr);
    } else {
        tvItems_->setCurrentItem(node);
    }
}

std::optional<TAniSelection> TfmAnimationDlg2::Selection() const {
    if (curItem_ == nullptr) return std::nullopt;
    return TAniSelection{curItem_->Index(), curFrame_ != nullptr ? curFrame_->Index() : -1};
}

void TfmAnimationDlg2::NodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (treeUpdating_) return;
    // Leaving a condition stores what was typed; a value that does not convert keeps the selection there.
    if (previous != nullptr && curItem_ != nullptr && curFrame_ == nullptr && !CommitValues(false)) {
        treeUpdating_ = true;
        tvItems_->setCurrentItem(previous);
        treeUpdating_ = false;
        return;
    }
    TMsAnimationItem* item = nullptr;
    TMsAniFrame* frame = nullptr;
    if (current != nullptr) {
        const auto data = current->data(0, Qt::UserRole).toUInt();
        TMsAnimationItems& items = animation_->AniItems();
        if (AniNodeItem(data) < items.Count()) {
            item = &items[AniNodeItem(data)];
            const int f = AniNodeFrame(data);
            if (f >= 0 && f < item->Frames().Count()) frame = &item->Frames()[f];
        }
    }
    const bool changed = item != curItem_ || frame != curFrame_ || previous == nullptr;
    curItem_ = item;
    curFrame_ = frame;
    if (changed) ShowPages();
    UpdateActions();
}

void TfmAnimationDlg2::ShowPages() {
    treeUpdating_ = true;
    const bool onFrame = curFrame_ != nullptr;
    const bool framesShown = pageControl_->indexOf(pgFrameFill_) >= 0;
    if (onFrame && !framesShown) {
        pageControl_->removeTab(pageControl_->indexOf(pgCondition_));
        pageControl_->addTab(pgFrameFill_, ToQt("Рамка и заливка"_cp));
        pageControl_->addTab(pgImage_, ToQt("Рисунок"_cp));
        pageControl_->addTab(pgText_, ToQt("Текст"_cp));
    } else if (!onFrame && framesShown) {
        for (QWidget* const page : {pgFrameFill_, pgImage_, pgText_})
            pageControl_->removeTab(pageControl_->indexOf(page));
        pageControl_->addTab(pgCondition_, ToQt("Условие"_cp));
    }
    QWidget* const pages[] = {pgFrameFill_, pgImage_, pgText_};
    pageControl_->setCurrentWidget(onFrame ? pages[lastFramePage_] : pgCondition_);
    conditionPageActive_ = !onFrame;
    treeUpdating_ = false;
    RefreshCondition();
    RefreshFrame();
}

void TfmAnimationDlg2::RefreshCondition() {
    ++updateCount_;
    const bool editable = curItem_ != nullptr && !curItem_->DefaultItem();
    for (QWidget* const control :
         std::initializer_list<QWidget*>{cbCompareType_, edValue1_, edValue2_, labDash_, labValues_, cbIntMaskUse_,
                                         labIntMask_, edIntMask_, cbCompareStatusType_, labStatuses_, clbStatuses_})
        EnableControl(*control, editable);
    EnableControl(*cbValueType_, false);
    if (!editable) {
        cbCompareType_->setCurrentIndex(0);
        cbCompareStatusType_->setCurrentIndex(0);
        edValue1_->SetText({});
        edValue2_->SetText({});
        edIntMask_->SetText({});
        cbValueType_->setCurrentIndex(-1);
        cbIntMaskUse_->setChecked(false);
        SetCheckedMask(*clbStatuses_, 0, statusBits_, statusCount_);
        --updateCount_;
        return;
    }
    const TValueCompareType compare = curItem_->ValueCompareType();
    cbCompareType_->setCurrentIndex(static_cast<int>(compare));
    const bool interval = compare == TValueCompareType::vctInterval;
    const bool any = compare == TValueCompareType::vctAny;
    labValues_->setText(ToQt(interval ? "&Значения:"_cp : "&Значение:"_cp));
    const int narrow = edValue2_->sizeHint().width();
    edValue1_->setFixedWidth(interval ? narrow : narrow * 2 + labDash_->sizeHint().width());
    edValue2_->setVisible(interval);
    labDash_->setVisible(interval);
    EnableControl(*edValue1_, !any);
    EnableControl(*edValue2_, interval);
    labDash_->setEnabled(interval);
    edValue1_->SetText(any ? std::string{} : curItem_->ValueStr1());
    edValue2_->SetText(interval ? curItem_->ValueStr2() : std::string{});
    cbValueType_->setCurrentIndex(cbValueType_->findData(static_cast<int>(curItem_->ValueTypeNo())));
    EnableControl(*cbIntMaskUse_, !any);
    cbIntMaskUse_->setChecked(curItem_->UseIntMask());
    const bool mask = !any && curItem_->UseIntMask();
    labIntMask_->setEnabled(mask);
    EnableControl(*edIntMask_, mask);
    edIntMask_->SetText(AniMaskText(curItem_->IntMask()));
    const TStatusCompareType status = curItem_->StatusCompareType();
    cbCompareStatusType_->setCurrentIndex(static_cast<int>(status));
    labStatuses_->setEnabled(status != TStatusCompareType::sctAny);
    clbStatuses_->setEnabled(status != TStatusCompareType::sctAny);
    SetCheckedMask(*clbStatuses_, curItem_->Statuses(), statusBits_, statusCount_);
    --updateCount_;
}

void TfmAnimationDlg2::ConditionChanged(const std::function<void(TMsAnimationItem&)>& change) {
    change(*curItem_);
    UpdateNodeTexts();
    RefreshCondition();
}

bool TfmAnimationDlg2::CommitValues(bool messages) {
    if (committing_ || closing_ || curItem_ == nullptr || curItem_->DefaultItem() || curFrame_ != nullptr) return true;
    const struct {
        TExEdit* edit;
        bool mask;
        int value;
    } fields[] = {{edValue1_, false, 1}, {edValue2_, false, 2}, {edIntMask_, true, 0}};
    committing_ = true;
    bool ok = true;
    for (const auto& field : fields) {
        if (!field.edit->isEnabled()) continue;
        std::string message;
        const std::string text = field.edit->Text();
        if (field.mask) {
            std::uint32_t mask = 0;
            if (ParseAniMask(text, mask, message)) {
                curItem_->SetIntMask(mask);
                continue;
            }
        } else {
            TBasicValue value;
            if (ParseAniValue(curItem_->ValueTypeNo(), text, value, message)) {
                const std::string stored = BasicValueToStoredText(curItem_->ValueTypeNo(), value);
                field.value == 1 ? curItem_->SetValueStr1(stored) : curItem_->SetValueStr2(stored);
                continue;
            }
        }
        if (messages || field.mask) ShowErrorMsg(message, false);
        field.edit->selectAll();
        field.edit->setFocus(Qt::OtherFocusReason);
        ok = false;
        break;
    }
    committing_ = false;
    UpdateNodeTexts();
    return ok;
}

void TfmAnimationDlg2::OkClick() {
    // Enter presses OK without leaving the edit: the value typed last is stored here, as leaving would.
    if (!CommitValues(true)) return;
    closing_ = true;
    SetModalResult(TModalResult::mrOk);
}

bool TfmAnimationDlg2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == edValue1_ || watched == edValue2_ || watched == edIntMask_)) {
        const bool toCancel = QApplication::focusWidget() == btCancel_;
        // Leaving a value edit stores it; the error box that a bad text brings is not left again.
        if (conditionPageActive_ && !toCancel && !closing_ && !committing_) CommitValues(true);
    }
    if (watched == tvItems_ && event->type() == QEvent::KeyPress) {
        auto* const key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() == Qt::ControlModifier;
        if (ctrl && key->key() == Qt::Key_Up) return RunCommand(TAniTreeCommand::Up), true;
        if (ctrl && key->key() == Qt::Key_Down) return RunCommand(TAniTreeCommand::Down), true;
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            RunCommand(curFrame_ != nullptr ? TAniTreeCommand::AddFrame : TAniTreeCommand::AddCondition);
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            RunCommand(TAniTreeCommand::Delete);
            return true;
        }
    }
    return TExtendedDlgForm::eventFilter(watched, event);
}

void TfmAnimationDlg2::UpdateActions() {
    const std::optional<TAniSelection> selection = Selection();
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        commands_[i]->setEnabled(AniCommandEnabled(static_cast<TAniTreeCommand>(i), animation_->AniItems(),
                                                   selection ? &*selection : nullptr));
    }
}

void TfmAnimationDlg2::RunCommand(TAniTreeCommand command) {
    const std::optional<TAniSelection> selection = Selection();
    const TAniSelection* const selected = selection ? &*selection : nullptr;
    if (!AniCommandEnabled(command, animation_->AniItems(), selected)) return;
    if (selected != nullptr && selected->frame < 0 && command != TAniTreeCommand::AddCondition && !CommitValues(true))
        return;
    switch (command) {
        case TAniTreeCommand::Delete:
            if (!ConfirmMsg(selected->frame < 0
                                ? Format("Вы действительно хотите удалить условие номер %d?"_cp, selected->item + 1)
                                : Format("Вы действительно хотите удалить кадр номер %d?"_cp, selected->frame + 1)))
                return;
            break;
        case TAniTreeCommand::DeleteAllConditions:
            if (!ConfirmMsg("Вы действительно хотите удалить все условия?"_cp)) return;
            break;
        case TAniTreeCommand::DeleteAllFrames:
            if (!ConfirmMsg("Вы действительно хотите удалить все кадры текущего условия?"_cp)) return;
            break;
        default: break;
    }
    const TAniSelection next = RunAniCommand(command, animation_->AniItems(), selected);
    BuildTree(next);
    tvItems_->setFocus(Qt::OtherFocusReason);
}

namespace {

// The colour list's item for a colour: the status colour, a standard colour or "Другой...".
int ColorItemIndex(TColor color, bool statusColor) {
    if (statusColor) return kStatusColorIndex;
    const int standard = IndexOfStandardColor(color);
    return standard >= 0 ? standard : kOtherColorIndex;
}

}  // namespace

void TfmAnimationDlg2::RefreshFrame() {
    ++updateCount_;
    TMsAniFrame* const frame = curFrame_;
    for (QWidget* const control :
         std::initializer_list<QWidget*>{rbFrame_[0], rbFrame_[1], rbFrame_[2], rbFill_[0], rbFill_[1], rbFill_[2],
                                         btFrameImageSelect_, btFrameImageDelete_, angleEdit_, mirrorH_, mirrorV_,
                                         rbViewCurrentValue_, rbViewText_, rbFrameFontElement_, rbFrameFontCustom_})
        control->setEnabled(frame != nullptr);
    const auto group = [](std::array<QRadioButton*, 3>& buttons, int checked) {
        for (int i = 0; i < 3; ++i) buttons[static_cast<std::size_t>(i)]->setChecked(i == checked);
    };
    if (frame == nullptr) {
        group(rbFrame_, -1);
        group(rbFill_, -1);
        for (TDrawnComboBox* const list :
             {cbFrameStyle_, cbFrameColor_, cbFrameWidth_, cbFillStyle_, cbFillColor_, cbFillPatternColor_}) {
            list->setEnabled(false);
            SetComboIndex(*list, -1);
        }
        mFrameText_->SetText({});
        for (QWidget* const control : std::initializer_list<QWidget*>{
                 mFrameText_, pFrameFontSample_, cbFrameFontStatusColor_, btFrameFontSelect_, btFrameFontColorSelect_})
            control->setEnabled(false);
        RefreshPicture();
        --updateCount_;
        return;
    }
    const bool customBorder = frame->FrameBorder() == TAniFillAndBorderKind::bfkCustom;
    group(rbFrame_, static_cast<int>(frame->FrameBorder()));
    for (TDrawnComboBox* const list : {cbFrameStyle_, cbFrameColor_, cbFrameWidth_}) list->setEnabled(customBorder);
    SetComboIndex(*cbFrameStyle_, customBorder ? IndexOf(kPenStyles, static_cast<int>(frame->BorderStyle())) : -1);
    SetComboIndex(
        *cbFrameColor_,
        customBorder ? ColorItemIndex(frame->BorderColor(), frame->StatusColor(TAniStatusColor::scBorder)) : -1);
    const int width = IndexOf(std::span{kWidths}.first(5), frame->BorderWidth());
    SetComboIndex(*cbFrameWidth_, customBorder ? (width >= 0 ? width : kOtherWidthIndex) : -1);

    const bool customFill = frame->FrameFill() == TAniFillAndBorderKind::bfkCustom;
    group(rbFill_, static_cast<int>(frame->FrameFill()));
    for (TDrawnComboBox* const list : {cbFillStyle_, cbFillColor_, cbFillPatternColor_}) list->setEnabled(customFill);
    SetComboIndex(*cbFillStyle_, customFill ? IndexOf(kBrushStyles, static_cast<int>(frame->FillStyle())) : -1);
    SetComboIndex(*cbFillColor_,
                  customFill ? ColorItemIndex(frame->FillColor(), frame->StatusColor(TAniStatusColor::scFill)) : -1);
    SetComboIndex(
        *cbFillPatternColor_,
        customFill ? ColorItemIndex(frame->FillPatternColor(), frame->StatusColor(TAniStatusColor::scPattern)) : -1);

    const bool text = frame->CaptionKind() == TAniFrameCaptionKind::fckText;
    rbViewText_->setChecked(text);
    rbViewCurrentValue_->setChecked(!text);
    mFrameText_->SetText(frame->Caption());
    mFrameText_->setEnabled(text);
    const bool customFont = frame->FrameFont() == TAniFillAndBorderKind::bfkCustom;
    rbFrameFontElement_->setChecked(!customFont);
    rbFrameFontCustom_->setChecked(customFont);
    cbFrameFontStatusColor_->setChecked(customFont && frame->StatusColor(TAniStatusColor::scFont));
    for (QWidget* const control : std::initializer_list<QWidget*>{pFrameFontSample_, cbFrameFontStatusColor_,
                                                                  btFrameFontSelect_, btFrameFontColorSelect_})
        control->setEnabled(customFont);
    RefreshFontSample();
    RefreshPicture();
    --updateCount_;
}

TColor TfmAnimationDlg2::SampleBackground() const {
    switch (curFrame_->FrameFill()) {
        case TAniFillAndBorderKind::bfkNone:
            return animation_->Parent() != nullptr ? animation_->Parent()->Color() : clBtnFace;
        case TAniFillAndBorderKind::bfkParent: return animation_->FillColor();
        case TAniFillAndBorderKind::bfkCustom: break;
    }
    return curFrame_->FillColor();
}

void TfmAnimationDlg2::RefreshFontSample() {
    if (curFrame_ == nullptr) return;
    const bool custom = curFrame_->FrameFont() == TAniFillAndBorderKind::bfkCustom;
    const TFontData& font = custom ? curFrame_->FontParams().Data() : animation_->Font().Data();
    QPalette palette = pFrameFontSample_->palette();
    palette.setColor(QPalette::Window, ToQt(SampleBackground()));
    palette.setColor(QPalette::WindowText, custom ? ToQt(font.color) : QColor{Qt::gray});
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor{Qt::gray});
    palette.setColor(QPalette::Disabled, QPalette::Window, ToQt(SampleBackground()));
    pFrameFontSample_->setPalette(palette);
    pFrameFontSample_->setFont(ToQt(font));
}

void TfmAnimationDlg2::RefreshPicture() {
    const QSignalBlocker quiet{angleEdit_};
    QPixmap shown;
    if (curFrame_ != nullptr && animation_->EnsureFrameImage(*curFrame_) && curFrame_->Picture() != nullptr)
        shown = QPixmap::fromImage(ToQt(curFrame_->Picture()->Picture()));
    imFrameImage_->setPixmap(shown);
    imFrameImage_->resize(shown.isNull() ? QSize{0, 0} : shown.size());
    angleEdit_->setValue(curFrame_ != nullptr ? curFrame_->Image().Angle() : 0);
}

void TfmAnimationDlg2::FrameChanged(const std::function<void(TMsAniFrame&)>& change, bool refresh) {
    change(*curFrame_);
    UpdateNodeTexts();
    if (refresh) RefreshFrame();
}

void TfmAnimationDlg2::SelectColor(TDrawnComboBox& list, TAniStatusColor flag) {
    const int index = list.currentIndex();
    if (index < 0) return;
    const auto colorOf = [flag](TMsAniFrame& frame) {
        switch (flag) {
            case TAniStatusColor::scBorder: return frame.BorderColor();
            case TAniStatusColor::scFill: return frame.FillColor();
            default: return frame.FillPatternColor();
        }
    };
    const auto setColor = [flag](TMsAniFrame& frame, TColor color) {
        frame.SetStatusColor(flag, false);
        switch (flag) {
            case TAniStatusColor::scBorder: frame.SetBorderColor(color); break;
            case TAniStatusColor::scFill: frame.SetFillColor(color); break;
            default: frame.SetFillPatternColor(color); break;
        }
    };
    if (index == kStatusColorIndex) {
        FrameChanged([flag](TMsAniFrame& frame) { frame.SetStatusColor(flag, true); });
    } else if (index == kOtherColorIndex) {
        TColor color = colorOf(*curFrame_);
        if (ExecuteColorDialog(color, true, CustomColorsFile())) {
            FrameChanged([&](TMsAniFrame& frame) { setColor(frame, color); });
        } else {
            RefreshFrame();
        }
    } else {
        FrameChanged([&](TMsAniFrame& frame) { setColor(frame, StandardColor(index)); });
    }
    for (TDrawnComboBox* const each : {cbFrameStyle_, cbFrameWidth_, cbFillStyle_}) each->update();
}

void TfmAnimationDlg2::SelectWidth() {
    const int index = cbFrameWidth_->currentIndex();
    if (index < 0) return;
    if (index == kOtherWidthIndex) {
        int width = curFrame_->BorderWidth();
        if (ShowInputIntDlg("Другая толщина линии"_cp, "Толщина линии:"_cp, width)) {
            FrameChanged([width](TMsAniFrame& frame) { frame.SetBorderWidth(width); });
        } else {
            RefreshFrame();
        }
        return;
    }
    FrameChanged([index](TMsAniFrame& frame) { frame.SetBorderWidth(kWidths[index]); });
}

void TfmAnimationDlg2::DrawColorItem(QPainter& painter, const QRect& rect, int index, bool inBox, bool selected,
                                     TColor current) {
    const int side = rect.height();
    int textLeft = rect.left() + 1;
    if (index != kStatusColorIndex && (index != kOtherColorIndex || inBox)) {
        const QColor color = SwatchColor(index == kOtherColorIndex ? current : StandardColor(index));
        const QRect swatch = QRect{rect.left(), rect.top(), side, side}.adjusted(1, 1, -1, -1);
        painter.fillRect(swatch, color);
        painter.save();
        painter.setPen(IsLight(color) ? QColor{Qt::black} : selected ? QColor{Qt::white} : color);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.restore();
        textLeft = rect.left() + side + 5;
    }
    const std::string text = index < kStandardColorCount ? StandardColorName(index) : GetSpecialColorText(index);
    painter.drawText(QRect{textLeft, rect.top(), rect.right() - textLeft, rect.height()},
                     Qt::AlignVCenter | Qt::AlignLeft, ToQt(text));
}

void TfmAnimationDlg2::PaintStyleItem(QPainter& painter, const QRect& rect, int index, bool pen) {
    const int column = painter.fontMetrics().horizontalAdvance("WW:");
    painter.drawText(QRect{rect.left() + 2, rect.top(), column, rect.height()}, Qt::AlignVCenter | Qt::AlignLeft,
                     QString::number(index) + ":");
    const QRect box =
        QRect{rect.left() + 2 + column, rect.top(), rect.right() - rect.left() - 2 - column, rect.height()}.adjusted(
            1, 1, -1, -1);
    const int style = pen ? kPenStyles[index] : kBrushStyles[index];
    if (style == (pen ? static_cast<int>(TPenStyle::psClear) : static_cast<int>(TBrushStyle::bsClear))) {
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, ToQt("Нет"_cp));
        return;
    }
    const TColor border = curFrame_ != nullptr ? curFrame_->BorderColor() : clBlack;
    if (pen) {
        painter.fillRect(box, Qt::white);
        painter.setPen(QPen{SwatchColor(border), 1, kQtPens[style]});
        painter.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
        return;
    }
    const TColor fill = curFrame_ != nullptr ? curFrame_->FillColor() : clWhite;
    const TColor pattern = curFrame_ != nullptr ? curFrame_->FillPatternColor() : clBlack;
    const Qt::BrushStyle brush = kQtBrushes[style];
    // A hatch draws its lines in the pattern colour over the fill colour.
    painter.fillRect(box, SwatchColor(fill));
    if (brush != Qt::SolidPattern) painter.fillRect(box, QBrush{SwatchColor(pattern), brush});
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

void TfmAnimationDlg2::SelectPicture() {
    if (scheme_ == nullptr || scheme_->TreeItem() == nullptr) return;
    ISchemeTreeItem& item = *scheme_->TreeItem();
    std::int32_t id = curFrame_->ImageId();
    if (!BrowseImage(item.ServerName(), item.ProjectGuid(), item.ProjectName(), id)) return;
    curFrame_->SetImageId(id);
    thumbnails_.erase(id);
    UpdateNodeTexts();
    RefreshPicture();
}

bool ExecuteAnimationDlg(TMsCustomAnimation& element, std::span<const StatusBitRecord> statusBits) {
    TfmAnimationDlg2 dialog;
    dialog.Load(element, statusBits);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    element.SetAniItems(dialog.Animation().AniItems());
    return true;
}

}  // namespace velmora
