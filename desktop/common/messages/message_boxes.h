// Every message to the user goes through these: one rule for captions, icons, buttons and the final full stop.
// They go through the message-box seam (platform/controls/services/message_box.h), so code without Qt can use them
// and tests answer them. A caption left empty is the default one: the main form's, else the application's title.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/format.h"
#include "platform/controls/services/message_box.h"

namespace velmora {

using TButtons = std::vector<TModalResult>;

// The forms install the main form's caption; without it the application's title serves.
void SetDefaultCaptionSource(std::function<std::string()> source);
std::string GetAppCaption();

// With `fullStop` a text that does not end with "." gets one; an empty text becomes ".".
std::string WithFullStop(std::string_view text);
// Without one final ".": for a message that goes in front of the full stop of another, as "...:\r\r%s.".
std::string WithoutFullStop(std::string_view text);

TModalResult AppMessageBox(std::string_view text, std::string_view caption, TMessageIcon icon, TButtons buttons,
                           TModalResult defaultButton = TModalResult::mrNone);

void ShowErrorMsg(std::string_view text, bool fullStop = true);
void ShowErrorMsgCaption(std::string_view text, std::string_view caption, bool fullStop = true);
void ShowWarningMsg(std::string_view text, bool fullStop = true);
void ShowInfoMsg(std::string_view text, bool fullStop = true);
bool ConfirmMsg(std::string_view text, bool fullStop = false);
bool ConfirmWarningMsg(std::string_view text, bool fullStop = false);
// Yes, No or Cancel.
TModalResult AskYesNoCancel(std::string_view text, bool fullStop = false);

// "Неожиданная ошибка программы:" and the exception's text, without the full-stop rule.
void ShowUnexpectedError(const std::exception& error);
void ShowUnexpectedErrorMsg(std::string_view text);

// The same with a text formatted by Format's rules.
template <class... Args>
void ShowErrorFmt(std::string_view format, const Args&... args) {
    ShowErrorMsg(Format(format, args...));
}
template <class... Args>
void ShowWarningFmt(std::string_view format, const Args&... args) {
    ShowWarningMsg(Format(format, args...));
}
template <class... Args>
void ShowInfoFmt(std::string_view format, const Args&... args) {
    ShowInfoMsg(Format(format, args...));
}
template <class... Args>
bool ConfirmFmt(std::string_view format, const Args&... args) {
    return ConfirmMsg(Format(format, args...));
}
template <class... Args>
bool ConfirmWarningFmt(std::string_view format, const Args&... args) {
    return ConfirmWarningMsg(Format(format, args...));
}
template <class... Args>
TModalResult AskYesNoCancelFmt(std::string_view format, const Args&... args) {
    return AskYesNoCancel(Format(format, args...));
}
template <class... Args>
TModalResult AppMessageBoxFmt(std::string_view caption, TMessageIcon icon, TButtons buttons, std::string_view format,
                              const Args&... args) {
    return AppMessageBox(Format(format, args...), caption, icon, std::move(buttons));
}

}  // namespace velmora
