#include "desktop/workbench/mimic_designer/dialogs/text_dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "desktop/common/forms/dialog_layout.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kSampleMargin = 3;

QPushButton* Button(std::string_view caption) {
    return new QPushButton{ToQt(caption)};
}

}  // namespace

TfmInputTextDlg::TfmInputTextDlg(QWidget* parent) : TCustomBrowseDialog{parent}, memo_{new TExMemo} {
    setWindowTitle(ToQt("Ввод текста"_cp));
    SetTitle("Введите текст в поле ниже."_cp);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CancelButton().setAutoDefault(false);
    auto* const panel = new QVBoxLayout{&Panel()};
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(memo_);
    // The text is what the dialog is opened for: typing goes to it, not to OK, which a space would press.
    memo_->setFocus();
    resize(420, 300);
}

TfmTextAlignDlg::TfmTextAlignDlg(QWidget* parent)
    : TExtendedDlgForm{parent},
      labPrompt_{new QLabel},
      cbAlign_{new QComboBox},
      cbLayout_{new QComboBox},
      bevel_{new QFrame},
      stSample_{new QLabel{ToQt("Пример текста"_cp)}},
      btOk_{Button("OK")},
      btCancel_{Button("Отмена"_cp)} {
    setWindowTitle(ToQt("Положение текста"_cp));
    const std::pair<std::string_view, TAlignment> aligns[] = {{"Слева"_cp, TAlignment::taLeftJustify},
                                                              {"Справа"_cp, TAlignment::taRightJustify},
                                                              {"По центру"_cp, TAlignment::taCenter}};
    for (const auto& [text, value] : aligns) cbAlign_->addItem(ToQt(text), static_cast<int>(value));
    const std::pair<std::string_view, TTextLayout> layouts[] = {{"Вверху"_cp, TTextLayout::tlTop},
                                                                {"По центру"_cp, TTextLayout::tlCenter},
                                                                {"Внизу"_cp, TTextLayout::tlBottom}};
    for (const auto& [text, value] : layouts) cbLayout_->addItem(ToQt(text), static_cast<int>(value));
    bevel_->setFrameShape(QFrame::Box);
    bevel_->setFrameShadow(QFrame::Sunken);
    bevel_->setFixedSize(220, 90);
    stSample_->setParent(bevel_);
    stSample_->adjustSize();
    btCancel_->setAutoDefault(false);
    connect(cbAlign_, &QComboBox::currentIndexChanged, this, [this] { PlaceSample(); });
    connect(cbLayout_, &QComboBox::currentIndexChanged, this, [this] { PlaceSample(); });

    auto* const group = new QGroupBox{ToQt("Параметры выравнивания"_cp)};
    auto* const rows = new QGridLayout{group};
    rows->addWidget(new QLabel{ToQt("По горизонтали:"_cp)}, 0, 0);
    rows->addWidget(cbAlign_, 0, 1);
    rows->addWidget(new QLabel{ToQt("По вертикали:"_cp)}, 1, 0);
    rows->addWidget(cbLayout_, 1, 1);
    rows->addWidget(new QLabel{ToQt("Образец:"_cp)}, 2, 0, Qt::AlignTop);
    rows->addWidget(bevel_, 2, 1);
    LayOutPromptDialog(*this, *labPrompt_, *group, *btOk_, *btCancel_)->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmTextAlignDlg::Load(std::string_view prompt, TAlignment alignment, TTextLayout layout) {
    labPrompt_->setText(ToQt(prompt));
    {
        const QSignalBlocker quietAlign{cbAlign_};
        const QSignalBlocker quietLayout{cbLayout_};
        cbAlign_->setCurrentIndex(cbAlign_->findData(static_cast<int>(alignment)));
        cbLayout_->setCurrentIndex(cbLayout_->findData(static_cast<int>(layout)));
    }
    PlaceSample();
}

void TfmTextAlignDlg::Save(TAlignment& alignment, TTextLayout& layout) const {
    if (cbAlign_->currentIndex() >= 0) alignment = static_cast<TAlignment>(cbAlign_->currentData().toInt());
    if (cbLayout_->currentIndex() >= 0) layout = static_cast<TTextLayout>(cbLayout_->currentData().toInt());
}

void TfmTextAlignDlg::PlaceSample() {
    if (cbAlign_->currentIndex() < 0 || cbLayout_->currentIndex() < 0) return;
    const QRect client = bevel_->contentsRect();
    const QSize sample = stSample_->size();
    int x = client.left() + kSampleMargin;
    switch (static_cast<TAlignment>(cbAlign_->currentData().toInt())) {
        case TAlignment::taRightJustify: x = client.left() + client.width() - sample.width() - kSampleMargin; break;
        case TAlignment::taCenter: x = client.left() + client.width() / 2 - sample.width() / 2; break;
        default: break;
    }
    int y = client.top() + kSampleMargin;
    switch (static_cast<TTextLayout>(cbLayout_->currentData().toInt())) {
        case TTextLayout::tlCenter: y = client.top() + client.height() / 2 - sample.height() / 2; break;
        case TTextLayout::tlBottom: y = client.top() + client.height() - sample.height() - kSampleMargin; break;
        default: break;
    }
    stSample_->move(x, y);
}

void TfmTextAlignDlg::showEvent(QShowEvent* event) {
    TExtendedDlgForm::showEvent(event);
    PlaceSample();
}

bool InputTextDlg(std::string_view caption, std::string_view prompt, std::string& text) {
    TfmInputTextDlg dialog;
    if (!caption.empty()) dialog.setWindowTitle(ToQt(caption));
    if (!prompt.empty()) dialog.PromptLabel().setText(ToQt(prompt));
    dialog.Memo().SetText(text);
    dialog.Memo().selectAll();
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    text = dialog.Memo().Text();
    return true;
}

bool TextAlignDlg(std::string_view prompt, TAlignment& alignment, TTextLayout& layout) {
    TfmTextAlignDlg dialog;
    dialog.Load(prompt, alignment, layout);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    dialog.Save(alignment, layout);
    return true;
}

bool TextPlaceDlg(std::string_view prompt, TPlace& place) {
    TAlignment alignment = TAlignment::taLeftJustify;
    TTextLayout layout = TTextLayout::tlCenter;
    PlaceToAlignment(place, alignment, layout);
    if (!TextAlignDlg(prompt, alignment, layout)) return false;
    place = AlignmentToPlace(alignment, layout);
    return true;
}

}  // namespace velmora
