#include "desktop/common/dialogs/about_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "desktop/common/forms/base_forms.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/actions.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

class TAboutForm : public TThemedForm {
public:
    TAboutForm() { setObjectName("TAboutForm"); }
};

QScreen* MonitorOf(TDefaultMonitor monitor) {
    QWidget* form = nullptr;
    switch (monitor) {
        case TDefaultMonitor::dmDesktop: return nullptr;
        case TDefaultMonitor::dmPrimary: return QGuiApplication::primaryScreen();
        case TDefaultMonitor::dmMainForm: form = MainForm(); break;
        case TDefaultMonitor::dmActiveForm: form = QApplication::activeWindow(); break;
    }
    return form != nullptr ? form->screen() : QGuiApplication::primaryScreen();
}

// The comments are an address or a mail, opened by the desktop.
QLabel* LinkLabel(const std::string& text) {
    auto* const label = new QLabel;
    const QString shown = ToQt(text).toHtmlEscaped();
    label->setText("<a href=\"link\">" + shown + "</a>");
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    const QString target = ToQt(text);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [target] { QDesktopServices::openUrl(QUrl::fromUserInput(target)); });
    QObject::connect(label, &QLabel::customContextMenuRequested, label, [label, target](const QPoint& at) {
        QMenu menu;
        menu.addAction(ToQt("Копировать адрес ссылки"_cp), [target] { QApplication::clipboard()->setText(target); });
        menu.exec(label->mapToGlobal(at));
    });
    return label;
}

}  // namespace

std::string TAboutDialog::DefaultVersionFormat() {
    return "Версия %s"_cp;
}

std::string TAboutDialog::DefaultCaptionFormat() {
    return "О программе \"%s\""_cp;
}

bool TAboutDialog::Execute() {
    const std::string title = Caption.empty() ? ApplicationTitle() : Caption;
    const QString caption = ToQt(Format(CaptionFormat, title));
    for (QWidget* const window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "TAboutForm" && window->isVisible() && window->windowTitle() == caption) {
            window->raise();
            window->activateWindow();
            return true;
        }
    }

    std::string product = Product;
    std::string version = Version;
    std::string copyright = Copyright;
    std::string comments = Comments;
    if (UseResource) {
        product = GetFileVersionString({}, "FileDescription", product);
        version = GetFileVersionString({}, "FileVersion", version);
        copyright = GetFileVersionString({}, "LegalCopyright", copyright);
        comments = GetFileVersionString({}, "Comments", comments);
        const std::string name = GetFileVersionString({}, "ProductName");
        if (!name.empty() && name != product) product = name + " ® "_cp + product;
    }
    product = Format(ProductFormat, product);
    version = Format(VersionFormat, version);
    copyright = Format(CopyrightFormat, copyright);

    TAboutForm form;
    form.setWindowTitle(caption);
    form.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* const icon = new QLabel;
    const QIcon picture = Picture.isNull() ? QApplication::windowIcon() : Picture;
    icon->setPixmap(picture.pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    icon->setVisible(!picture.isNull());  // no empty square where a program without an icon would show one
    auto* const texts = new QVBoxLayout;
    auto* const productLabel = new QLabel{ToQt(product)};
    QFont bold = productLabel->font();
    bold.setBold(true);
    productLabel->setFont(bold);
    texts->addWidget(productLabel);
    texts->addWidget(new QLabel{ToQt(version)});
    texts->addWidget(new QLabel{ToQt(copyright)});
    if (!comments.empty()) texts->addWidget(LinkLabel(comments));
    auto* const top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* const ok = new QPushButton{"OK"};
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* const layout = new QVBoxLayout{&form};
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The window manager cuts a caption that is wider than the window.
    // Window managers draw captions in bold, beside their buttons.
    QFont captionFont = form.font();
    captionFont.setBold(true);
    layout->addStrut(QFontMetrics{captionFont}.horizontalAdvance(caption) + 120);
    if (QScreen* const monitor = MonitorOf(DefaultMonitor)) {
        form.adjustSize();
        QRect place{QPoint{}, form.size()};
        place.moveCenter(monitor->availableGeometry().center());
        form.move(place.topLeft());
    }
    if (X != -1 || Y != -1) form.move(X != -1 ? X : form.x(), Y != -1 ? Y : form.y());

    if (OnShow) OnShow();
    const int result = form.exec();
    if (OnHide) OnHide();
    return result == QDialog::Accepted;
}

}  // namespace velmora
