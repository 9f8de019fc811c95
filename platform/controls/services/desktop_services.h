// What controls need of a desktop: fonts, pictures, the clipboard and the common dialogs. platform/ui installs the real
// ones at start-up, and a test may install its own. Without any, nothing is measured or drawn and dialogs are
// cancelled.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/graphics/bitmap.h"
#include "platform/controls/graphics/text_metrics.h"
#include "platform/os/bytes.h"

namespace velmora {

class ICanvasDevice;
struct TMenuItem;

class IGraphicsService {
public:
    virtual ~IGraphicsService() = default;

    virtual const TFontMetrics& Metrics(const TFontData& font) = 0;
    virtual std::unique_ptr<ICanvasDevice> OpenBitmap(TBitmap& bitmap, double scale) = 0;
    // BMP, PNG, JPEG, GIF, ICO or SVG, scaled to `size` if one is given. Empty when it cannot be read.
    virtual TBitmap DecodeImage(ByteView file, std::optional<TSize> size) = 0;
};

// Texts are CP1251 here and UTF-8 on the clipboard; line ends are kept.
class IClipboard {
public:
    virtual ~IClipboard() = default;

    // A format, if given, marks what kind of text it is.
    virtual void SetText(std::string_view text, std::string_view format = {}) = 0;
    virtual std::string Text() = 0;
    virtual bool HasText() = 0;
    virtual bool HasFormat(std::string_view format) = 0;
};

struct TFileDialog {
    enum class Kind { Open, Save };  // saving asks before it overwrites

    Kind kind = Kind::Open;
    std::string title{};
    std::string filter{};  // "Pictures|*.bmp;*.png|All files|*.*"
    std::string defaultExt{};
    std::filesystem::path fileName{};
    int filterIndex = 1;          // from 1; afterwards the one chosen
    bool picturePreview = false;  // the picture dialogs show the chosen picture and its size beside the files
};

// Each returns false when it is cancelled. This class cancels them all; a test overrides the one it expects.
class TDialogService {
public:
    virtual ~TDialogService() = default;

    // The custom colours come back also from a cancelled dialog.
    virtual bool ChooseColor(TColor& /*color*/, std::vector<TColor>& /*customColors*/) { return false; }
    virtual bool ChooseFont(TFontData& /*font*/) { return false; }
    virtual bool ChooseFile(TFileDialog& /*dialog*/) { return false; }
    // An open dialog in which several files may be chosen, in the order the dialog gives them; by default one.
    virtual bool ChooseFiles(TFileDialog& dialog, std::vector<std::filesystem::path>& files) {
        if (!ChooseFile(dialog)) return false;
        files = {dialog.fileName};
        return true;
    }
    virtual bool InputQuery(std::string_view /*caption*/, std::string_view /*prompt*/, std::string& /*value*/) {
        return false;
    }
    // What to run for the item chosen; null for none. ShowPopupMenu is the usual way in.
    virtual std::function<void()> ChooseFromMenu(const std::vector<TMenuItem>& /*items*/, TPoint /*screenPoint*/) {
        return nullptr;
    }
};

// Null in a program without a display.
IGraphicsService* Graphics();
// Without a display: one that only this process sees.
IClipboard& Clipboard();
TDialogService& Dialogs();

// Each returns the one before. Null uninstalls.
IGraphicsService* InstallGraphics(IGraphicsService* service);
IClipboard* InstallClipboard(IClipboard* clipboard);
TDialogService* InstallDialogs(TDialogService* dialogs);

// Data that commands depend on has changed: update the actions and tool bars at the next turn of the event loop.
void RequestActionUpdate();
void SetActionUpdateHook(std::function<void()> hook);

}  // namespace velmora
