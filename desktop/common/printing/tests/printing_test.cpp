#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "desktop/common/printing/mul_div.h"
#include "desktop/common/printing/pdf_image.h"
#include "desktop/common/printing/picture_writers.h"
#include "desktop/common/printing/print_picture.h"
#include "desktop/common/printing/scheme_picture.h"
#include "desktop/common/reports/pdf_info.h"
#include "desktop/common/reports/print_job.h"
#include "desktop/common/reports/report.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

using namespace velmora;

namespace {

// A red square on the left, a blue one below it.
void PaintSample(QPainter& painter) {
    painter.fillRect(QRect{10, 10, 30, 30}, Qt::red);
    painter.fillRect(QRect{10, 50, 30, 30}, Qt::blue);
}

QImage Decoded(const std::string& bytes, const char* format) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), format);
    return image;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream stream{file, std::ios::binary};
    return {std::istreambuf_iterator<char>{stream}, {}};
}

class Pictures : public testing::Test, public UiTestBed {
protected:
    QImage bitmap = DrawPictureBitmap(120, 90, PaintSample);
    TVectorPicture vector{120, 90, "Насос 1"_cp, PaintSample};
};

}  // namespace

TEST_F(Pictures, RasterFormatsCarryThePixels) {
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
    const std::string bmp = EncodeBmp(bitmap);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24);  // bits per pixel
    for (const auto& [bytes, format] :
         {std::pair{bmp, "BMP"}, {EncodePng(bitmap, "T", "C"), "PNG"}, {EncodeGif(bitmap), "GIF"}}) {
        const QImage back = Decoded(bytes, format);
        ASSERT_FALSE(back.isNull()) << format;
        EXPECT_EQ(back.size(), bitmap.size()) << format;
        EXPECT_EQ(back.pixelColor(20, 20), QColor{Qt::red}) << format;
        EXPECT_EQ(back.pixelColor(20, 60), QColor{Qt::blue}) << format;
        EXPECT_EQ(back.pixelColor(100, 80), QColor{Qt::white}) << format;
    }
    const QImage jpeg = Decoded(EncodeJpeg(bitmap), "JPEG");
    EXPECT_NEAR(jpeg.pixelColor(20, 20).red(), 255, 8);
    EXPECT_NEAR(jpeg.pixelColor(20, 20).blue(), 0, 8);
    EXPECT_EQ(vector.Raster().pixelColor(20, 60), QColor{Qt::blue});
}

// A picture of more than 256 colours, a photograph on a scheme say, is reduced and still looks the same.
TEST_F(Pictures, AGifOfManyColoursKeepsThePicture) {
    QImage many{64, 64, QImage::Format_RGB888};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) many.setPixelColor(x, y, QColor{x * 4, y * 4, 128});
    }
    const QImage back = Decoded(EncodeGif(many), "GIF");
    ASSERT_EQ(back.size(), many.size());
    for (const QPoint at : {QPoint{0, 0}, QPoint{63, 0}, QPoint{30, 40}, QPoint{63, 63}}) {
        EXPECT_NEAR(back.pixelColor(at).red(), many.pixelColor(at).red(), 24);
        EXPECT_NEAR(back.pixelColor(at).green(), many.pixelColor(at).green(), 24);
        EXPECT_NEAR(back.pixelColor(at).blue(), 128, 24);
    }
}

TEST_F(Pictures, PngCarriesTheTitleAndTheNoticeAsTextChunks) {
    // A Latin-1 text stays a tEXt chunk; a Cyrillic one is read back as written, not as Latin-1 letters.
    const std::string png = EncodePng(bitmap, "Насос 1"_cp, "(c) X");
    EXPECT_NE(png.find(std::string{"tEXtCopyright\0", 14} + "(c) X"), std::string::npos);
    EXPECT_NE(png.find(std::string{"iTXtTitle\0\0\0\0\0", 14} + ToUtf8("Насос 1"_cp)), std::string::npos);
    const QImage back = Decoded(png, "PNG");
    EXPECT_EQ(back.text("Copyright"), "(c) X");
    EXPECT_EQ(back.text("Title"), ToQt("Насос 1"_cp));
    EXPECT_EQ(Decoded(EncodePng(bitmap, "Pump", PictureCopyright()), "PNG").text("Copyright"),
              ToQt(PictureCopyright()));
}

TEST_F(Pictures, MetafilesWrapOneBitmap) {
    const std::string wmf = EncodeWmf(vector);
    EXPECT_EQ(wmf.substr(0, 4), "\xD7\xCD\xC6\x9A");
    EXPECT_EQ(static_cast<unsigned char>(wmf[14]) | static_cast<unsigned char>(wmf[15]) << 8, 96);
    std::uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2) {
        sum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(wmf[i]) | static_cast<unsigned char>(wmf[i + 1])
                                                                                   << 8);
    }
    EXPECT_EQ(sum, static_cast<unsigned char>(wmf[20]) | static_cast<unsigned char>(wmf[21]) << 8);

    const std::string emf = EncodeEmf(vector);
    EXPECT_EQ(emf.substr(40, 4), " EMF");
    const auto u32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        std::memcpy(&value, emf.data() + at, 4);
        return value;
    };
    EXPECT_EQ(u32(48), emf.size());
    const std::u16string description = ToUtf16(PictureCopyright()) + u'\0' + ToUtf16("Насос 1"_cp) + u'\0' + u'\0';
    EXPECT_EQ(u32(60), description.size());
    EXPECT_EQ(std::memcmp(emf.data() + u32(64), description.data(), description.size() * 2), 0);
}

TEST(PdfPicture, TheDefaultPageAndMarginsGiveTheKnownBox) {
    TPDFImage2 pdf;
    pdf.Resolution = 96;
    pdf.MarginLeft = 2500;
    pdf.MarginTop = pdf.MarginRight = pdf.MarginBottom = 1000;
    EXPECT_EQ(pdf.Width(), 793);
    EXPECT_EQ(pdf.Height(), 1123);
    const QImage small{100, 50, QImage::Format_RGB888};
    pdf.Assign(&small);
    EXPECT_EQ(pdf.ImageRect(), QRect(64, 25, 100, 50));
    const QImage wide{1408, 100, QImage::Format_RGB888};  // twice the box
    pdf.Assign(&wide);
    EXPECT_EQ(pdf.ImageRect(), QRect(64, 25, 704, 50));
    const QImage tall{100, 2146, QImage::Format_RGB888};
    pdf.Assign(&tall);
    EXPECT_EQ(pdf.ImageRect(), QRect(64, 25, 50, 1073));
    pdf.Landscape = true;
    pdf.Assign(&small);
    EXPECT_EQ(pdf.Width(), 1123);
}

TEST(PdfPicture, TheDocumentNamesItselfAndItsProducer) {
    TPDFImage2 pdf;
    pdf.Title = "AB";
    pdf.Creator = "C";
    pdf.DocDate = *EncodeDateTime({.year = 2021, .month = 3, .day = 5, .hour = 14, .minute = 30});
    const QImage small{10, 10, QImage::Format_RGB888};
    pdf.Assign(&small);
    std::ostringstream stream;
    pdf.SaveToStream(stream);
    const std::string text = stream.str();
    EXPECT_EQ(text.substr(0, 8), "%PDF-1.4");
    EXPECT_NE(text.find("/Title <FEFF00410042>"), std::string::npos);
    EXPECT_NE(text.find("/CreationDate (D:20210305143000)"), std::string::npos);
    EXPECT_NE(text.find("/MediaBox [0 0 595 842]"), std::string::npos);
    EXPECT_NE(text.find("/Producer <FEFF004700720061"), std::string::npos);
}

TEST(PrintPlacement, PicturesKeepTheirSizeOrShrinkToTheBox) {
    // 210 x 297 mm at 100 pixels per 10 mm, printable from (50, 40).
    const TPrinterPage page{
        .horzRes = 2000, .vertRes = 2800, .horzSize = 200, .vertSize = 280, .offsetX = 50, .offsetY = 40};
    const TPageMargins margins{.left = 2000, .top = 1000, .right = 1000, .bottom = 1000};
    // left 200 - 50, top and bottom 100 - 40, right 100 - 50: a box of 1800 x 2680.
    const TPrintPlacement small = PlacePrintPicture(96, 48, 96, 96, margins, page);
    EXPECT_EQ(small.clip, QRect(150, 60, 1800, 2680));
    EXPECT_EQ(small.target, QRect(150, 60, 254, 127));  // natural size: 25.4 by 12.7 mm
    const int twiceTheBox = 1800 * 2 * 96 / 254;
    const TPrintPlacement wide = PlacePrintPicture(twiceTheBox, 96, 96, 96, margins, page);
    EXPECT_EQ(wide.target.width(), 1800);
    EXPECT_EQ(wide.target.height(), 127);
    EXPECT_THROW(PlacePrintPicture(10, 10, 96, 96, {.left = 20000, .right = 20000}, page), Exception);
}

TEST(PrintPlacement, MulDivRoundsHalvesAwayFromZeroAndRoundHalvesToEven) {
    EXPECT_EQ(MulDivRound(2500, 254, 10000), 64);  // 63.5
    EXPECT_EQ(MulDivRound(-2500, 254, 10000), -64);
    EXPECT_EQ(MulDivRound(1000, 254, 10000), 25);
    EXPECT_EQ(RoundEven(62.5), 62);
    EXPECT_EQ(RoundEven(63.5), 64);
}

TEST_F(Pictures, FilesAreChosenByExtensionAndAnOldOneIsKeptAsBackup) {
    const ScratchFolder sandbox;
    const std::filesystem::path jpeg = sandbox.Path() / "scheme.JPEG";
    SavePictureFile(jpeg, bitmap, vector, "t", {});
    EXPECT_FALSE(Decoded(Read(jpeg), "JPEG").isNull());
    SavePictureFile(jpeg, bitmap, vector, "t", {});
    EXPECT_TRUE(std::filesystem::exists(sandbox.Path() / "scheme.~JPEG"));
    try {
        SavePictureFile(sandbox.Path() / "scheme.tiff", bitmap, vector, "t", {});
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Неизвестный тип файла \".tiff\"."_cp);
    }
    EXPECT_FALSE(std::filesystem::exists(sandbox.Path() / "scheme.tiff"));
    const double time = *EncodeDateTime({.year = 2021, .month = 3, .day = 5, .hour = 14, .minute = 30});
    EXPECT_EQ(ProposedPictureFileName("Насос 1 - Станция"_cp, time), "Насос_1_-_Станция_2021_03_05_1430"_cp);
}

TEST_F(Pictures, PrintingPlacesThePictureOnOnePageOrRefusesMarginsWithoutRoom) {
    const ScratchFolder sandbox;
    const std::filesystem::path file = sandbox.Path() / "printed.pdf";
    QPrinter printer{QPrinter::HighResolution};
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    std::vector<int> pages;
    const TPrintPicture picture{.bitmap = &bitmap};
    PrintPicture(
        printer, picture, 96, 96, {}, [&](int page, int count) { pages.push_back(page * 10 + count); }, "doc");
    EXPECT_EQ(pages, std::vector<int>{11});
    EXPECT_EQ(Read(file).substr(0, 5), "%PDF-");

    const std::filesystem::path none = sandbox.Path() / "none.pdf";
    printer.setOutputFileName(QString::fromStdString(none.string()));
    EXPECT_THROW(PrintPicture(printer, picture, 96, 96, {.left = 30000}, {}, "doc"), Exception);
    EXPECT_FALSE(std::filesystem::exists(none));
}

// On paper the picture keeps its size on the screen, drawn as a bitmap or played as a metafile alike: the red
// square of 30 pixels at 96 pixels per inch prints 7.9 mm wide, whatever the printer's own resolution.
TEST_F(Pictures, APrintedPictureKeepsItsSizeOnPaperAsBitmapOrMetafile) {
    const ScratchFolder sandbox;
    QPrinter& printer = ReportPrinter();
    const int resolution = printer.resolution();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(1200);
    for (const bool metafile : {false, true}) {
        const std::filesystem::path file = sandbox.Path() / (metafile ? "metafile.pdf" : "bitmap.pdf");
        printer.setOutputFileName(QString::fromStdString(file.string()));
        TPrintPicture picture;
        if (metafile) {
            picture.vector = &vector;
        } else {
            picture.bitmap = &bitmap;
        }
        std::string error;
        ASSERT_TRUE(ExecutePrintPicture(picture, 96, 96, "Насос 1"_cp, error, {})) << error;
        // Ten pixels to the millimetre.
        const std::filesystem::path page = sandbox.Path() / "page";
        RunProgram({"pdftoppm", "-r", "254", "-png", "-singlefile", file.string(), page.string()});
        const QImage image{QString::fromStdString(page.string() + ".png")};
        ASSERT_FALSE(image.isNull()) << metafile;
        int widest = 0;
        for (int y = 0; y < image.height(); y += 5) {
            int red = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                red += colour.red() > 200 && colour.green() < 60 && colour.blue() < 60 ? 1 : 0;
            }
            widest = std::max(widest, red);
        }
        EXPECT_NEAR(widest, 79, 4) << (metafile ? "metafile" : "bitmap");
    }
    printer.setOutputFileName({});
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setResolution(resolution);
}

TEST(PrintErrors, TextsLoseTheirFullStopsAndLineBreaks) {
    EXPECT_EQ(PrintErrorText("Out of paper.\r\n\r\nTry again..."), "Out of paper. Try again");
}

// VELMORA_KEEP_PICTURES names a folder that keeps the files, for opening them in other programs.
TEST_F(Pictures, EveryFormatOfTheSaveDialogIsWritten) {
    const ScratchFolder scratch;
    const char* const keep = std::getenv("VELMORA_KEEP_PICTURES");
    const std::filesystem::path folder = keep != nullptr ? std::filesystem::path{keep} : scratch.Path();
    for (const std::string_view extension : {".bmp", ".wmf", ".emf", ".gif", ".jpg", ".png", ".pdf"}) {
        const std::filesystem::path file = folder / ("scheme" + std::string{extension});
        SavePictureFile(file, bitmap, vector, "Насос 1"_cp, {});
        EXPECT_GT(std::filesystem::file_size(file), 100u) << extension;
    }
}

// A one-page PDF names its author: the mimic diagrams' unless the caller names another.
TEST_F(Pictures, APdfPictureNamesTheCallersCreator) {
    const ScratchFolder scratch;
    const std::filesystem::path file = scratch.Path() / "trend.pdf";
    SavePictureFile(file, bitmap, vector, "t", {}, "Архивные тренды"_cp);
    std::ifstream in{file, std::ios::binary};
    const std::string pdf{std::istreambuf_iterator<char>{in}, {}};
    EXPECT_NE(pdf.find(PdfTextString("Архивные тренды"_cp)), std::string::npos);
    EXPECT_EQ(pdf.find(PdfTextString("Мнемосхемы Велмора-САУ"_cp)), std::string::npos);
}

namespace {

class SampleHost : public TPictureHost {
public:
    bool content = true;
    bool noSave = false;
    int paints = 0;
    TPageMargins margins;

    bool HasContent() override { return content; }
    QSize ContentSize() override { return {120, 90}; }
    void PaintScheme(QPainter& painter) override {
        ++paints;
        PaintSample(painter);
    }
    std::string GetSchemeWindowTitle() override { return "Насос 1 - Станция"_cp; }
    TPageMargins& Margins() override { return margins; }
    QWidget* DialogOwner() override { return nullptr; }
    bool NoSaveImage() override { return noSave; }
};

class Commands : public testing::Test, public UiTestBed {
protected:
    Commands() {
        previous_ = SetPictureFileDialog([this](QWidget*, const std::string& proposed) {
            proposals.push_back(proposed);
            return chosen;
        });
    }
    ~Commands() override { SetPictureFileDialog(previous_); }

    SampleHost host;
    ScratchFolder folder;
    std::filesystem::path chosen;
    std::vector<std::string> proposals;

private:
    TPictureFileDialog previous_;
};

}  // namespace

TEST_F(Commands, SavingWritesTheChosenFileOrShowsWhyNot) {
    chosen = folder / "picture.png";
    SaveSchemeImage(host);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].rfind("Насос_1_-_Станция_"_cp, 0), 0u);
    EXPECT_EQ(Decoded(Read(chosen), "PNG").pixelColor(20, 60), QColor{Qt::blue});

    chosen = folder / "picture.tif";
    SaveSchemeImage(host);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].icon, TMessageIcon::Warning);
    EXPECT_EQ(messageBoxes[0].text,
              "Не удается сохранить снимок мнемосхемы в файл из-за следующей ошибки:\r\r"
              "Неизвестный тип файла \".tif\"."_cp);

    chosen.clear();  // cancelled
    SaveSchemeImage(host);
    EXPECT_EQ(messageBoxes.size(), 1u);
}

// The operator picks a format in the save dialog and types a name without its extension: the file gets the format's.
TEST_F(Commands, TheChosenFormatOfTheSaveDialogGivesTheExtension) {
    SetPictureFileDialog({});
    QTimer::singleShot(0, [this] {
        auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* const types = dialog->findChild<QComboBox*>("fileTypeCombo");
        auto* const name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(types != nullptr && name != nullptr);
        ASSERT_EQ(types->count(), 7);
        types->setCurrentIndex(5);
        emit types->activated(5);  // as a choice of the operator does
        emit types->textActivated(types->itemText(5));
        name->setText(QString::fromStdString((folder / "picture").string()));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    SaveSchemeImage(host);
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_FALSE(Decoded(Read(folder / "picture.png"), "PNG").isNull());
}

// A snapshot saved while a pop-up of the station stays on top: the save dialog opens above it, within reach.
TEST_F(Commands, TheSaveDialogStaysOnTopWhileAPopUpDoes) {
    SetPictureFileDialog({});
    QWidget popUp;
    popUp.setWindowFlag(Qt::WindowStaysOnTopHint);
    popUp.show();
    bool onTop = false;
    QTimer::singleShot(0, [&] {
        auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        dialog->reject();
    });
    SaveSchemeImage(host);
    EXPECT_TRUE(onTop);
}

// Printing and the page setup from a pop-up's menu: their dialogs open above the pop-up, within reach. The print
// dialog needs a printer (none on a build machine).
TEST_F(Commands, ThePrintAndPageDialogsStayOnTopWhileAPopUpDoes) {
    QWidget popUp;
    popUp.setWindowFlag(Qt::WindowStaysOnTopHint);
    popUp.show();
    std::vector<bool> onTop;
    const auto seeAndCancel = [&] {
        QTimer::singleShot(0, [&] {
            QWidget* const dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            onTop.push_back(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QMetaObject::invokeMethod(dialog, "reject");
        });
    };
    TPageMargins margins{};
    seeAndCancel();
    EXPECT_FALSE(EditPageMargins(nullptr, margins));
    std::string error;
    std::vector<bool> expected{true};
    if (CheckPrinter(error)) {
        seeAndCancel();
        PrintSchemeImage(host);
        expected.push_back(true);
    }
    EXPECT_EQ(onTop, expected);
}

TEST_F(Commands, NothingIsDrawnWithoutContentOrWhenSavingIsRefused) {
    for (const auto& [content, noSave] : {std::pair{false, false}, {true, true}}) {
        host.content = content;
        host.noSave = noSave;
        SaveSchemeImage(host);
        CopySchemeImage(host);
    }
    host.content = false;
    PrintSchemeImage(host);
    EXPECT_TRUE(proposals.empty());
    EXPECT_EQ(host.paints, 0);
    EXPECT_TRUE(messageBoxes.empty());
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        host.content = true;
        PrintSchemeImage(host);
        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_EQ(messageBoxes[0].text.rfind("Перед тем как производить печать, необходимо установить принтер. "_cp, 0),
                  0u);
        EXPECT_EQ(host.paints, 0);
    }
    host.content = true;
    EXPECT_FALSE(DrawSchemeMetafile(host).Empty());
    host.content = false;
    EXPECT_TRUE(DrawSchemeMetafile(host).Empty());
}

TEST_F(Commands, CopyingPutsThePictureOnTheClipboard) {
    CopySchemeImage(host);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(120, 90));
    EXPECT_EQ(copied.pixelColor(20, 20), QColor{Qt::red});
}

// Needs a printer (none on a build machine): the job runs in its progress window and reaches the printer.
TEST_F(Pictures, APrintJobReachesTheChosenPrinter) {
    std::string error;
    if (!CheckPrinter(error)) GTEST_SKIP() << error;
    const TPrintPicture picture{.bitmap = &bitmap};
    EXPECT_TRUE(ExecutePrintPicture(picture, 96, 96, "Насос 1"_cp, error, {})) << error;
    EXPECT_EQ(error, "");
    EXPECT_FALSE(ExecutePrintPicture(picture, 96, 96, "Насос 1"_cp, error, {.left = 30000}));
    EXPECT_EQ(error, "Поля страницы не оставляют места для печати"_cp);
}

// Cancel in the progress window drops the job: the printer's queue gets nothing, a finished job once.
TEST_F(Pictures, ACancelledPrintLeavesTheQueueEmpty) {
    int handed = 0;
    const TPrintSubmitter previous = SetPrintSubmitter([&](const TSpoolTicket&, std::string&) { return ++handed > 0; });
    ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
    const TPrintPicture picture{.bitmap = &bitmap};
    EXPECT_THROW(PrintPicture(
                     ReportPrinter(), picture, 96, 96, {}, [](int, int) { Abort(); }, "Насос 1"_cp),
                 EAbort);
    EXPECT_EQ(handed, 0);
    PrintPicture(ReportPrinter(), picture, 96, 96, {}, nullptr, "Насос 1"_cp);
    EXPECT_EQ(handed, 1);
    ReportPrinter().setOutputFormat(QPrinter::NativeFormat);
    SetPrintSubmitter(previous);
}
