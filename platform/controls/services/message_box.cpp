#include "platform/controls/services/message_box.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

TMessageBoxHandler installedHandler;
std::string applicationTitle = "Velmora";

}  // namespace

TModalResult TMessageBox::Refusal() const {
    for (const TModalResult answer : {TModalResult::mrCancel, TModalResult::mrNo}) {
        if (std::ranges::find(buttons, answer) != buttons.end()) return answer;
    }
    return buttons.empty() ? TModalResult::mrNone : buttons.back();
}

TModalResult ShowMessageBox(TMessageBox box) {
    if (box.caption.empty()) box.caption = applicationTitle;
    if (const TMessageBoxHandler handler = installedHandler) return handler(box);
    std::fprintf(stderr, "%s: %s\n", ToUtf8(box.caption).c_str(), ToUtf8(box.text).c_str());
    return box.Refusal();
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    return std::exchange(installedHandler, std::move(handler));
}

const std::string& ApplicationTitle() {
    return applicationTitle;
}

void SetApplicationTitle(std::string title) {
    applicationTitle = std::move(title);
}

}  // namespace velmora
