// The picture commands of a window that shows a scheme or another view: save a picture to a file, copy it to the
// clipboard, set up the page margins and print it. The window answers through TPictureHost; everything runs on the
// main thread at the operator's command, and the pictures are drawn before any dialog opens.
#pragma once

#include <QImage>
#include <QSize>
#include <filesystem>
#include <string>

#include "desktop/common/printing/picture.h"
#include "desktop/common/printing/print_picture.h"

class QPainter;
class QWidget;

namespace velmora {

class TPictureHost {
public:
    virtual ~TPictureHost() = default;

    // Without content the commands other than page setup do nothing.
    virtual bool HasContent() = 0;
    // The whole content at its present zoom, in screen pixels; the host builds it first when it has none.
    virtual QSize ContentSize() = 0;
    virtual void PaintScheme(QPainter& painter) = 0;
    // The frame's caption, " - " and the project's name.
    virtual std::string GetSchemeWindowTitle() = 0;
    virtual TPageMargins& Margins() = 0;
    // The owner of the dialogs and boxes.
    virtual QWidget* DialogOwner() = 0;
    // Before the file dialog opens, for a host that moves its hidden main form to the window's monitor.
    virtual void BeforeFileDialog() {}

    // The task's settings.
    virtual bool NoSaveImage() { return false; }
    virtual bool NoPrint() { return false; }
    virtual bool SmoothPrint() { return false; }
};

// Title, "_" and the local time as yyyy_mm_dd_hhnn, made a valid file name.
std::string ProposedPictureFileName(std::string_view title, double localTime);

// Writes the file whose extension (any letter case) selects the format; an existing file becomes its backup first.
// An unknown extension throws "Неизвестный тип файла". A PDF names the creator as its author; the mimic diagrams'
// by default.
void SavePictureFile(const std::filesystem::path& file, const QImage& bitmap, const TVectorPicture& vector,
                     const std::string& title, const TPageMargins& margins, std::string_view creator = {});

// The content at (0, 0); nothing without content.
void PaintSchemeImage(TPictureHost& host, QPainter& painter);
// The vector picture of the content; an empty one without content.
TVectorPicture DrawSchemeMetafile(TPictureHost& host);

// The four commands. A failure is shown in its box; none throws.
void SaveSchemeImage(TPictureHost& host);
void CopySchemeImage(TPictureHost& host);
void PrintSchemeImage(TPictureHost& host);
void PageSetup1Execute(TPictureHost& host);

// The file dialog of SaveSchemeImage: the chosen file, or empty when cancelled. Tests replace it.
using TPictureFileDialog = std::function<std::filesystem::path(QWidget* owner, const std::string& proposedName)>;
TPictureFileDialog SetPictureFileDialog(TPictureFileDialog dialog);

}  // namespace velmora
