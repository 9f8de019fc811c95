#include "platform/ui/qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/base/exception_handler.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/services/beep.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/controls/services/message_box.h"
#include "platform/ui/graphics/font_faces.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/menus.h"
#include "platform/ui/modal_raise.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/title_bar.h"

namespace velmora {
namespace {

class QtGraphics : public IGraphicsService {
public:
    const TFontMetrics& Metrics(const TFontData& font) override { return FaceOf(font).metrics; }

    std::unique_ptr<ICanvasDevice> OpenBitmap(TBitmap& bitmap, double scale) override {
        return OpenBitmapDevice(bitmap, scale);
    }

    TBitmap DecodeImage(ByteView file, std::optional<TSize> size) override {
        QByteArray bytes{reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())};
        QBuffer buffer{&bytes};
        QImageReader reader{&buffer};
        if (size) reader.setScaledSize({size->width, size->height});
        return FromQt(reader.read());
    }
};

class QtClipboard : public IClipboard {
public:
    void SetText(std::string_view text, std::string_view format) override {
        auto* const data = new QMimeData;
        data->setText(ToQt(text));
        if (!format.empty()) data->setData(MimeTypeOf(format), QByteArray{kMarker, sizeof kMarker});
        QApplication::clipboard()->setMimeData(data);
    }

    std::string Text() override { return FromQt(QApplication::clipboard()->text()); }
    bool HasText() override { return Has(QStringLiteral("text/plain")); }
    bool HasFormat(std::string_view format) override { return Has(MimeTypeOf(format)); }

private:
    static constexpr char kMarker[] = {4, 0};

    static QString MimeTypeOf(std::string_view format) { return "application/x-" + ToQt(format); }

    static bool Has(const QString& mimeType) {
        const QMimeData* const data = QApplication::clipboard()->mimeData();
        return data != nullptr && data->hasFormat(mimeType);
    }
};

// "Pictures|*.bmp;*.png|All|*.*" gives "Pictures (*.bmp *.png)" and "All (*)".
QStringList NameFilters(std::string_view filter) {
    const QStringList fields = ToQt(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QString patterns = QString{fields[i + 1]}.replace("*.*", "*").replace(';', ' ');
        filters << fields[i].section(" (*", 0, 0) + " (" + patterns + ")";
    }
    return filters;
}

// The extension of a saved file comes from the filter chosen, or, for all files, from the default one. It is added to
// a name without one only when the name is accepted. Held by the dialog while a name is typed, it is also tried on
// each start of the name: typing "t.xml" where that file exists selects it at "t", and when the name box has lost the
// focus for a moment, the selection writes "t.xml" into the box and the rest of the keys give "t.xml.xml". A name
// proposed from a caption holds the dots of its dates: what follows its last dot is an extension only when a filter
// lists it or it is a word of letters and digits.
class FileDialog final : public QFileDialog {
public:
    FileDialog(const QString& caption, QString defaultSuffix)
        : QFileDialog{QApplication::activeWindow(), caption}, defaultSuffix_{std::move(defaultSuffix)} {}

    void accept() override {
        const QString suffix = ChosenSuffix();
        const QStringList names = selectedFiles();
        if (acceptMode() == AcceptSave && names.size() == 1 && !suffix.isEmpty()) {
            const QFileInfo name{names.front()};
            if (!name.isDir() && !name.fileName().isEmpty() && !IsExtension(name.suffix())) {
                const QString completed = names.front() + '.' + suffix;
                selectFile(completed);
                // selectFile leaves a name box that has the focus as it is, and Enter there is how a name is
                // usually accepted.
                auto* const edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (edit != nullptr && edit->hasFocus()) edit->setText(QFileInfo{completed}.fileName());
            }
        }
        setDefaultSuffix(suffix);
        QFileDialog::accept();
        // Refused (no such file, or no overwrite): the user types on.
        if (isVisible()) setDefaultSuffix({});
    }

    // The picture dialogs: the picture under the cursor of the list, scaled to fit, and its size below it.
    void AddPicturePreview() {
        setOption(DontUseNativeDialog);
        auto* const grid = qobject_cast<QGridLayout*>(layout());
        if (grid == nullptr) return;
        auto* const panel = new QFrame{this};
        panel->setFrameShape(QFrame::StyledPanel);
        auto* const column = new QVBoxLayout{panel};
        auto* const picture = new QLabel{panel};
        picture->setObjectName(QStringLiteral("picturePreview"));
        picture->setAlignment(Qt::AlignCenter);
        picture->setFixedSize(kPreviewSide, kPreviewSide);
        auto* const size = new QLabel{panel};
        size->setObjectName(QStringLiteral("picturePreviewSize"));
        size->setAlignment(Qt::AlignCenter);
        column->addWidget(picture);
        column->addWidget(size);
        column->addStretch();
        grid->addWidget(panel, 1, grid->columnCount(), grid->rowCount() - 1, 1);
        resize(width() + panel->sizeHint().width(), height());  // the list keeps its width beside the picture
        connect(this, &QFileDialog::currentChanged, panel, [picture, size](const QString& path) {
            QImageReader reader{path};
            const QSize full = reader.size();
            if (full.isValid() && (full.width() > kPreviewSide || full.height() > kPreviewSide)) {
                reader.setScaledSize(full.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
            }
            const QImage image = QFileInfo{path}.isFile() ? reader.read() : QImage{};
            picture->setPixmap(image.isNull() ? QPixmap{} : QPixmap::fromImage(image));
            size->setText(image.isNull() ? QString{} : QStringLiteral("%1 x %2").arg(full.width()).arg(full.height()));
        });
    }

private:
    static constexpr int kPreviewSide = 160;

    // "*.txt" of "Text (*.txt)"; nothing for all files.
    static QString FirstExtension(const QString& filter) {
        static const QRegularExpression pattern{QStringLiteral(R"(\*\.(\w+))")};
        const QRegularExpressionMatch match = pattern.match(filter);
        return match.hasMatch() ? match.captured(1) : QString{};
    }

    QString ChosenSuffix() const {
        const QString chosen = FirstExtension(selectedNameFilter());
        return chosen.isEmpty() ? defaultSuffix_ : chosen;
    }

    bool IsExtension(const QString& suffix) const {
        if (suffix.isEmpty()) return false;
        for (const QString& filter : nameFilters()) {
            if (filter.contains("*." + suffix, Qt::CaseInsensitive)) return true;
        }
        return std::ranges::all_of(suffix, [](QChar c) { return c.isLetterOrNumber(); });
    }

    const QString defaultSuffix_;
};

QString& LastFolder() {
    static QString folder;
    return folder;
}

class QtDialogs : public TDialogService {
public:
    bool ChooseColor(TColor& color, std::vector<TColor>& customColors) override {
        const int count = QColorDialog::customCount();
        for (int i = 0; i < std::min<int>(count, std::ssize(customColors)); ++i) {
            QColorDialog::setCustomColor(i, ToQt(customColors[i]));
        }
        const QColor chosen = QColorDialog::getColor(ToQt(color), QApplication::activeWindow());
        customColors.resize(count);
        for (int i = 0; i < count; ++i) customColors[i] = FromQt(QColorDialog::customColor(i));
        if (chosen.isValid()) color = FromQt(chosen);
        return chosen.isValid();
    }

    bool ChooseFont(TFontData& font) override {
        QFont initial = ToQt(font);
        initial.setPointSize(std::max(std::abs(FontHeightToSize(font.height)), 1));
        // The dialog finds only installed families and their styles by name: it opens on the font that stands in for
        // one that is missing, in the style that font has, or else on the first style it lists, which is bold.
        const QFontInfo shown{initial};
        initial.setFamily(shown.family());
        initial.setStyleName(shown.styleName());
        bool accepted = false;
        const QFont chosen = QFontDialog::getFont(&accepted, initial, QApplication::activeWindow());
        if (!accepted) return false;
        // The stored name stays when the user has kept the font that stands in for it.
        if (chosen.family() != initial.family()) font.name = FromQt(chosen.family());
        if (chosen.pointSize() != initial.pointSize()) font.height = FontSizeToHeight(chosen.pointSize());
        font.style.Set(TFontStyle::fsBold, chosen.bold());
        font.style.Set(TFontStyle::fsItalic, chosen.italic());
        font.style.Set(TFontStyle::fsUnderline, chosen.underline());
        font.style.Set(TFontStyle::fsStrikeOut, chosen.strikeOut());
        return true;
    }

    bool ChooseFile(TFileDialog& request) override {
        const bool saving = request.kind == TFileDialog::Kind::Save;
        const QStringList filters = NameFilters(request.filter);
        FileDialog dialog{ToQt(request.title), ToQt(request.defaultExt)};
        dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.filterIndex - 1));
        SelectStartFile(dialog, QString::fromStdString(request.fileName.string()));
        if (request.picturePreview) dialog.AddPicturePreview();
        KeepModalOnTop(dialog);
        if (dialog.exec() != QDialog::Accepted) return false;
        KeepStartFolder(dialog);
        request.fileName = dialog.selectedFiles().value(0).toStdString();
        request.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return true;
    }

    bool ChooseFiles(TFileDialog& request, std::vector<std::filesystem::path>& files) override {
        const QStringList filters = NameFilters(request.filter);
        FileDialog dialog{ToQt(request.title), ToQt(request.defaultExt)};
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.filterIndex - 1));
        SelectStartFile(dialog, {});
        if (request.picturePreview) dialog.AddPicturePreview();
        KeepModalOnTop(dialog);
        if (dialog.exec() != QDialog::Accepted) return false;
        KeepStartFolder(dialog);
        files.clear();
        for (const QString& file : dialog.selectedFiles()) files.emplace_back(file.toStdString());
        if (files.empty()) return false;
        request.fileName = files.front();
        request.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return true;
    }

    bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value) override {
        bool accepted = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), ToQt(caption), ToQt(prompt),
                                                   QLineEdit::Normal, ToQt(value), &accepted);
        if (accepted) value = FromQt(text);
        return accepted;
    }

    // The menu has no parent: the window under it may close while it is open.
    std::function<void()> ChooseFromMenu(const TMenuItems& items, TPoint screenPoint) override {
        std::function<void()> choice;
        QMenu menu;
        FillMenu(menu, items, choice);
        menu.exec(ToQt(screenPoint));
        return choice;
    }
};

QString CaptionOf(TModalResult button) {
    constexpr std::u16string_view kCaptions[] = {
        u"",    u"OK",   u"Отмена", u"&Прервать",     u"По&втор",     u"П&ропустить",
        u"&Да", u"&Нет", u"&Все",   u"Н&ет для всех", u"Д&а для всех"};
    return QStringView{kCaptions[static_cast<int>(button)]}.toString();
}

// Lines break only between words, so a word wider than the box, such as a long address, would be cut, its closing
// quote with it. Such a word may break after any of its characters past the first few.
constexpr qsizetype kLongestUnbrokenWord = 40;
constexpr QChar kWordBreak{0x200B};  // zero width space

QString WithBreaksInLongWords(const QString& text) {
    QString result;
    result.reserve(text.size());
    qsizetype wordLength = 0;
    for (const QChar c : text) {
        wordLength = c.isSpace() ? 0 : wordLength + 1;
        if (wordLength > kLongestUnbrokenWord) result += kWordBreak;
        result += c;
    }
    return result;
}

TModalResult RunMessageBox(const TMessageBox& box) {
    constexpr QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning,
                                            QMessageBox::Critical, QMessageBox::Question};
    // Texts break their lines with CR as often as with LF.
    QString text = ToQt(box.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar{'\r'}, QChar{'\n'});
    QMessageBox dialog{kIcons[static_cast<int>(box.icon)], ToQt(box.caption), WithBreaksInLongWords(text)};
    dialog.setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> buttons;
    for (const TModalResult result : box.buttons) {
        QPushButton* const button = dialog.addButton(CaptionOf(result), QMessageBox::ActionRole);
        if (buttons.empty() || result == box.defaultButton) dialog.setDefaultButton(button);
        if (result == box.Refusal()) dialog.setEscapeButton(button);
        buttons << button;
    }
    KeepModalOnTop(dialog);
    FitCaption(dialog);
    // It may open in the middle of a long job.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    dialog.exec();
    QApplication::restoreOverrideCursor();
    const qsizetype clicked = buttons.indexOf(dialog.clickedButton());
    return clicked >= 0 ? box.buttons[clicked] : box.Refusal();
}

void ShowBusy(bool busy) {
    if (busy) return QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
}

}  // namespace

void SelectStartFile(QFileDialog& dialog, const QString& fileName) {
    if (fileName.isEmpty() || QFileInfo{fileName}.isRelative()) {
        dialog.setDirectory(LastFolder().isEmpty() ? QDir::homePath() : LastFolder());
    }
    if (!fileName.isEmpty()) dialog.selectFile(fileName);
}

void KeepStartFolder(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty()) LastFolder() = QFileInfo{files.front()}.absolutePath();
}

QtServices::QtServices()
    : graphics_{std::make_unique<QtGraphics>()},
      clipboard_{std::make_unique<QtClipboard>()},
      dialogs_{std::make_unique<QtDialogs>()} {
    InstallGraphics(graphics_.get());
    InstallClipboard(clipboard_.get());
    InstallDialogs(dialogs_.get());
    SetMessageBoxHandler(RunMessageBox);
    SetBeepHook([] { QApplication::beep(); });
    SetExceptionHook(ShowException);
    WaitCursor::SetHook(ShowBusy);
}

QtServices::~QtServices() {
    WaitCursor::SetHook(nullptr);
    SetExceptionHook(nullptr);
    SetBeepHook(nullptr);
    SetMessageBoxHandler(nullptr);
    InstallDialogs(nullptr);
    InstallClipboard(nullptr);
    InstallGraphics(nullptr);
    ForgetFontFaces();
}

}  // namespace velmora
