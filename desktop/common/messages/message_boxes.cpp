#include "desktop/common/messages/message_boxes.h"

#include <utility>

#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

std::function<std::string()>& CaptionSource() {
    static std::function<std::string()> source;
    return source;
}

std::string Checked(std::string_view text, bool fullStop) {
    return fullStop ? WithFullStop(text) : std::string{text};
}

void Show(std::string_view text, TMessageIcon icon, std::string_view caption = {}) {
    AppMessageBox(text, caption, icon, {TModalResult::mrOk});
}

}  // namespace

void SetDefaultCaptionSource(std::function<std::string()> source) {
    CaptionSource() = std::move(source);
}

std::string GetAppCaption() {
    if (const auto& source = CaptionSource()) {
        std::string caption = source();
        if (!caption.empty()) return caption;
    }
    return ApplicationTitle();
}

std::string WithFullStop(std::string_view text) {
    std::string result{text};
    if (result.empty() || result.back() != '.') result += '.';
    return result;
}

std::string WithoutFullStop(std::string_view text) {
    if (text.ends_with('.')) text.remove_suffix(1);
    return std::string{text};
}

TModalResult AppMessageBox(std::string_view text, std::string_view caption, TMessageIcon icon, TButtons buttons,
                           TModalResult defaultButton) {
    return ShowMessageBox({.text = std::string{text},
                           .icon = icon,
                           .buttons = std::move(buttons),
                           .defaultButton = defaultButton,
                           .caption = caption.empty() ? GetAppCaption() : std::string{caption}});
}

void ShowErrorMsg(std::string_view text, bool fullStop) {
    Show(Checked(text, fullStop), TMessageIcon::Error);
}

void ShowErrorMsgCaption(std::string_view text, std::string_view caption, bool fullStop) {
    Show(Checked(text, fullStop), TMessageIcon::Error, caption);
}

void ShowWarningMsg(std::string_view text, bool fullStop) {
    Show(Checked(text, fullStop), TMessageIcon::Warning);
}

void ShowInfoMsg(std::string_view text, bool fullStop) {
    Show(Checked(text, fullStop), TMessageIcon::Information);
}

bool ConfirmMsg(std::string_view text, bool fullStop) {
    return AppMessageBox(Checked(text, fullStop), {}, TMessageIcon::Question,
                         {TModalResult::mrYes, TModalResult::mrNo}) == TModalResult::mrYes;
}

bool ConfirmWarningMsg(std::string_view text, bool fullStop) {
    return AppMessageBox(Checked(text, fullStop), {}, TMessageIcon::Warning,
                         {TModalResult::mrYes, TModalResult::mrNo}) == TModalResult::mrYes;
}

TModalResult AskYesNoCancel(std::string_view text, bool fullStop) {
    return AppMessageBox(Checked(text, fullStop), {}, TMessageIcon::Question,
                         {TModalResult::mrYes, TModalResult::mrNo, TModalResult::mrCancel});
}

void ShowUnexpectedError(const std::exception& error) {
    ShowUnexpectedErrorMsg(GetExceptionText(error));
}

void ShowUnexpectedErrorMsg(std::string_view text) {
    Show(Format("Неожиданная ошибка программы:\r\r%s"_cp, text), TMessageIcon::Error);
}

}  // namespace velmora
