#include "platform/controls/services/desktop_services.h"

#include <utility>

namespace velmora {
namespace {

class PrivateClipboard : public IClipboard {
public:
    void SetText(std::string_view text, std::string_view format) override {
        text_ = text;
        format_ = format;
    }
    std::string Text() override { return text_; }
    bool HasText() override { return !text_.empty(); }
    bool HasFormat(std::string_view format) override { return !format.empty() && format == format_; }

private:
    std::string text_;
    std::string format_;
};

IGraphicsService* installedGraphics = nullptr;
IClipboard* installedClipboard = nullptr;
TDialogService* installedDialogs = nullptr;
std::function<void()> actionUpdateHook;

}  // namespace

IGraphicsService* Graphics() {
    return installedGraphics;
}

IClipboard& Clipboard() {
    static PrivateClipboard fallback;
    return installedClipboard != nullptr ? *installedClipboard : fallback;
}

TDialogService& Dialogs() {
    static TDialogService fallback;
    return installedDialogs != nullptr ? *installedDialogs : fallback;
}

IGraphicsService* InstallGraphics(IGraphicsService* service) {
    return std::exchange(installedGraphics, service);
}

IClipboard* InstallClipboard(IClipboard* clipboard) {
    return std::exchange(installedClipboard, clipboard);
}

TDialogService* InstallDialogs(TDialogService* dialogs) {
    return std::exchange(installedDialogs, dialogs);
}

void RequestActionUpdate() {
    if (actionUpdateHook) actionUpdateHook();
}

void SetActionUpdateHook(std::function<void()> hook) {
    actionUpdateHook = std::move(hook);
}

}  // namespace velmora
