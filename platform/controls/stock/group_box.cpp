#include "platform/controls/stock/group_box.h"

#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_block.h"

namespace velmora {
namespace {

constexpr TSize kDefaultSize{185, 105};
constexpr int kFrameWidth = 2;
constexpr int kCaptionIndent = 8;
constexpr TTextFormat kCaptionFormat{.accelerator = true};

}  // namespace

VELMORA_DESCRIBE(TCustomGroupBox) {}

void TCustomGroupBox::Init() {
    Inherited::Init();
    SetControlOption(TControlOption::csAcceptsControls);
    SetSize(kDefaultSize);
}

void TCustomGroupBox::Paint(TCanvas& canvas) {
    const TRect caption = TRect::At({kCaptionIndent, 0}, MeasureText(canvas.font, Text(), kCaptionFormat));
    if (!EnabledWithParents()) canvas.font.color = clGrayText;
    DrawText(canvas, caption, Text(), kCaptionFormat);
    if (!Text().empty()) canvas.ExcludeClip(caption.Inflated(kFrameWidth, 0));
    DrawPart(canvas, TPart::GroupFrame, ClientRect().Shrunk({.top = canvas.TextHeight() / 2}));
}

void TCustomGroupBox::AdjustClientRect(TRect& rect) {
    rect = rect.Inflated(-kFrameWidth).Shrunk({.top = FontMetrics(Font().Data()).height});
}

void TCustomGroupBox::FontChanged() {
    Inherited::FontChanged();
    Realign();
}

bool TCustomGroupBox::DialogChar(char character) {
    if (!IsAccelerator(character, Text())) return false;
    std::vector<TWinControl*> inside;
    GetTabOrderList(inside);
    const auto first = std::ranges::find_if(inside, [](TWinControl* one) { return one->TabStop() && one->CanFocus(); });
    if (first != inside.end()) (*first)->SetFocus();
    return true;
}

}  // namespace velmora
