#include "desktop/common/forms/form_preventer.h"

#include "desktop/common/forms/base_forms.h"

namespace velmora {

void TFormPreventer::SetOptions(TPreventOptions options) {
    if (options == options_) return;
    options_ = options;
    form_.ApplyWindowFlags();
}

TFrameRules TFormPreventer::Rules() const {
    TFrameRules rules;
    const auto has = [this](TPreventOption option) { return options_.Has(option); };
    rules.movable = !has(TPreventOption::Move);
    rules.closeButton = !has(TPreventOption::Close);
    const bool dialogFrame = form_.BorderStyle() == TFormBorderStyle::bsDialog;
    if (dialogFrame && options_.Bits() < static_cast<std::uint8_t>(TPreventOption::DialogMinimizeBox)) {
        rules.sizeable = false;
        rules.minimizeButton = false;
        rules.maximizeButton = false;
        return rules;
    }
    if (dialogFrame) {
        rules.sizeable = has(TPreventOption::DialogSizeable) && !has(TPreventOption::Size);
        rules.minimizeButton = has(TPreventOption::DialogMinimizeBox) && !has(TPreventOption::Minimize);
        rules.maximizeButton = false;
        return rules;
    }
    rules.sizeable = !has(TPreventOption::Size) && form_.BorderStyle() != TFormBorderStyle::bsSingle;
    rules.minimizeButton = !has(TPreventOption::Minimize);
    rules.maximizeButton = !has(TPreventOption::Maximize) && rules.sizeable;
    return rules;
}

}  // namespace velmora
