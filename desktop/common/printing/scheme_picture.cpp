#include "desktop/common/printing/scheme_picture.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <fstream>

#include "desktop/common/printing/pdf_image.h"
#include "desktop/common/printing/picture_writers.h"
#include "desktop/common/reports/report.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/modal_raise.h"
#include "platform/ui/qt_services.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

struct ExportFilter {
    std::string_view text;
    std::string_view extension;  // of the mask, without "*."
};

constexpr ExportFilter kExportFilters[] = {
    {"Точечный рисунок Windows (*.bmp)"_cp, "bmp"},
    {"Метафайл Windows (*.wmf)"_cp, "wmf"},
    {"Расширенный метафайл Windows (*.emf)"_cp, "emf"},
    {"Формат GIF (*.gif)"_cp, "gif"},
    {"Формат JPEG Image (*.jpg)"_cp, "jpg"},
    {"Формат PNG (*.png)"_cp, "png"},
    {"Файл Adobe PDF (*.pdf)"_cp, "pdf"},
};

constexpr std::string_view kPdfCreator = "Мнемосхемы Велмора-САУ"_cp;

double LocalNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return EncodeDateTime({.year = now.date().year(),
                           .month = now.date().month(),
                           .day = now.date().day(),
                           .hour = now.time().hour(),
                           .minute = now.time().minute(),
                           .second = now.time().second(),
                           .millisecond = now.time().msec()})
        .value_or(0);
}

std::string WithoutFullStops(std::string text) {
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

void ShowFailure(std::string_view pattern, const std::string& message, TMessageIcon icon) {
    ShowMessageBox({.text = Format(pattern, WithoutFullStops(message)), .icon = icon});
}

int ScreenDpiX() {
    const QScreen* const screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
}

int ScreenDpiY() {
    const QScreen* const screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
}

TPicturePainter PainterOf(TPictureHost& host) {
    return [&host](QPainter& painter) { PaintSchemeImage(host, painter); };
}

std::filesystem::path DefaultFileDialog(QWidget* owner, const std::string& proposedName) {
    QFileDialog dialog{owner, ToQt("Сохранить снимок мнемосхемы"_cp)};
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromLatin1(kExportFilters[0].extension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    QStringList filters;
    for (const ExportFilter& filter : kExportFilters) filters << ToQt(filter.text);
    dialog.setNameFilters(filters);
    // A name typed without an extension takes the one of the chosen format.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& chosen) {
        const auto index = filters.indexOf(chosen);
        if (index >= 0) dialog.setDefaultSuffix(QString::fromLatin1(kExportFilters[index].extension));
    });
    SelectStartFile(dialog, ToQt(proposedName));
    dialog.setSizeGripEnabled(true);
    KeepModalOnTop(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    KeepStartFolder(dialog);
    return std::filesystem::path{dialog.selectedFiles().front().toStdString()};
}

TPictureFileDialog& FileDialog() {
    static TPictureFileDialog dialog = DefaultFileDialog;
    return dialog;
}

// The file's bytes by its extension, which may be in any letter case.
std::string EncodePictureFile(const std::string& extension, const QImage& bitmap, const TVectorPicture& vector,
                              const std::string& title, const TPageMargins& margins, std::string_view creator) {
    const std::string lower = ToLowerAscii(extension);
    if (lower == ".bmp") return EncodeBmp(bitmap);
    if (lower == ".emf") return EncodeEmf(vector);
    if (lower == ".wmf") return EncodeWmf(vector);
    if (lower == ".gif") return EncodeGif(bitmap);
    if (lower == ".jpg" || lower == ".jpeg") return EncodeJpeg(bitmap);
    if (lower == ".png") return EncodePng(bitmap, title, PictureCopyright());
    if (lower == ".pdf") {
        TPDFImage2 pdf;
        pdf.Title = title;
        pdf.Creator = std::string{creator.empty() ? kPdfCreator : creator};
        pdf.DocDate = LocalNow();
        std::string ignored;
        pdf.Landscape = CheckPrinter(ignored) && ReportPrinter().pageLayout().orientation() == QPageLayout::Landscape;
        pdf.MarginLeft = margins.left;
        pdf.MarginTop = margins.top;
        pdf.MarginRight = margins.right;
        pdf.MarginBottom = margins.bottom;
        pdf.Assign(&bitmap);
        std::ostringstream stream;
        pdf.SaveToStream(stream);
        return std::move(stream).str();
    }
    throw Exception{Format("Неизвестный тип файла \"%s\"."_cp, extension)};
}

}  // namespace

void PaintSchemeImage(TPictureHost& host, QPainter& painter) {
    if (host.HasContent()) host.PaintScheme(painter);
}

TVectorPicture DrawSchemeMetafile(TPictureHost& host) {
    if (!host.HasContent()) return {};
    const QSize size = host.ContentSize();
    return TVectorPicture{size.width(), size.height(), host.GetSchemeWindowTitle(), PainterOf(host)};
}

std::string ProposedPictureFileName(std::string_view title, double localTime) {
    return MakeValidFileName(std::string{title} + "_" + FormatDateTime("yyyy_mm_dd_hhnn", localTime), '_');
}

void SavePictureFile(const std::filesystem::path& file, const QImage& bitmap, const TVectorPicture& vector,
                     const std::string& title, const TPageMargins& margins, std::string_view creator) {
    const std::string bytes = EncodePictureFile(file.extension().string(), bitmap, vector, title, margins, creator);
    RenameToBackup(file);  // when that fails, the file is simply overwritten
    std::ofstream stream{file, std::ios::binary | std::ios::trunc};
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    if (!stream) throw EInOutError{Format("Не удается записать файл \"%s\""_cp, FromUtf8(file.string()))};
}

TPictureFileDialog SetPictureFileDialog(TPictureFileDialog dialog) {
    return std::exchange(FileDialog(), dialog ? std::move(dialog) : TPictureFileDialog{DefaultFileDialog});
}

void SaveSchemeImage(TPictureHost& host) {
    try {
        if (host.NoSaveImage() || !host.HasContent()) return;
        const WaitCursor busy;
        const QSize size = host.ContentSize();
        const std::string title = host.GetSchemeWindowTitle();
        const QImage bitmap = DrawPictureBitmap(size.width(), size.height(), PainterOf(host));
        const TVectorPicture vector = DrawSchemeMetafile(host);
        host.BeforeFileDialog();
        const std::filesystem::path file = FileDialog()(host.DialogOwner(), ProposedPictureFileName(title, LocalNow()));
        if (file.empty()) return;
        try {
            SavePictureFile(file, bitmap, vector, title, host.Margins());
        } catch (const std::exception& error) {
            ShowFailure("Не удается сохранить снимок мнемосхемы в файл из-за следующей ошибки:\r\r%s."_cp, error.what(),
                        TMessageIcon::Warning);
        }
    } catch (const std::exception& error) {
        ShowFailure("Не удается сохранить снимок мнемосхемы в файл из-за следующей ошибки:\r\r%s."_cp, error.what(),
                    TMessageIcon::Warning);
    }
}

void CopySchemeImage(TPictureHost& host) {
    try {
        if (host.NoSaveImage() || !host.HasContent()) return;
        const WaitCursor busy;
        const QSize size = host.ContentSize();
        const QImage bitmap = DrawPictureBitmap(size.width(), size.height(), PainterOf(host));
        QClipboard* const clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) throw Exception{"Буфер обмена недоступен"_cp};
        clipboard->setImage(bitmap);
    } catch (const std::exception& error) {
        ShowFailure("Не удается копировать снимок мнемосхемы в буфер обмена из-за следующей ошибки:\r\r%s."_cp,
                    error.what(), TMessageIcon::Warning);
    }
}

void PrintSchemeImage(TPictureHost& host) {
    try {
        if (host.NoPrint() || !host.HasContent()) return;
        const WaitCursor busy;
        std::string error;
        if (!CheckPrinter(error)) {
            ShowMessageBox({.text = error, .icon = TMessageIcon::Warning});
            return;
        }
        const QSize size = host.ContentSize();
        const std::string title = host.GetSchemeWindowTitle();
        QImage bitmap;
        TVectorPicture vector;
        TPrintPicture picture;
        if (host.SmoothPrint()) {
            vector = DrawSchemeMetafile(host);
            picture.vector = &vector;
        } else {
            bitmap =
                DrawPictureBitmap(size.width(), size.height(), PainterOf(host)).convertToFormat(QImage::Format_RGB32);
            picture.bitmap = &bitmap;
        }
        QPrintDialog dialog{&ReportPrinter(), host.DialogOwner()};
        KeepModalOnTop(dialog);
        if (dialog.exec() != QDialog::Accepted) return;
        if (ExecutePrintPicture(picture, ScreenDpiX(), ScreenDpiY(), title, error, host.Margins())) return;
        if (!error.empty()) {
            ShowFailure("Не удается распечатать мнемосхему из-за следующей ошибки:\r\r%s."_cp, error,
                        TMessageIcon::Error);
        } else {
            ShowMessageBox({.text = "Печать мнемосхемы отменена пользователем."_cp, .icon = TMessageIcon::Warning});
        }
    } catch (const std::exception& error) {
        ShowFailure("Не удается распечатать мнемосхему из-за следующей ошибки:\r\r%s."_cp, error.what(),
                    TMessageIcon::Error);
    }
}

void PageSetup1Execute(TPictureHost& host) {
    try {
        const WaitCursor busy;
        std::string error;
        if (!CheckPrinter(error)) {
            ShowMessageBox({.text = error, .icon = TMessageIcon::Warning});
            return;
        }
        EditPageMargins(host.DialogOwner(), host.Margins());
    } catch (const std::exception& error) {
        ShowMessageBox({.text = WithoutFullStops(error.what()) + ".", .icon = TMessageIcon::Warning});
    }
}

}  // namespace velmora
