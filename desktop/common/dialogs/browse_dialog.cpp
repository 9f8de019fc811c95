#include "desktop/common/dialogs/browse_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <typeinfo>

#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/common/forms/form_preventer.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/title_bar.h"

namespace velmora {
namespace {

constexpr int kDesignPixelsPerInch = 96;

// For the life of the program only.
std::map<std::string, std::string>& RememberedBounds() {
    static std::map<std::string, std::string> entries;
    return entries;
}

std::optional<QRect> ParseBounds(std::string_view hex) {
    if (hex.size() != 32) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(std::stoi(std::string{hex.substr(i * 2, 2)}, nullptr, 16));
    }
    std::int32_t edges[4];
    std::memcpy(edges, bytes.data(), sizeof edges);
    return QRect{QPoint{edges[0], edges[1]}, QPoint{edges[2] - 1, edges[3] - 1}};
}

}  // namespace

TCustomBrowseDialog::TCustomBrowseDialog(QWidget* parent)
    : TExtendedForm{parent},
      title_{new QLabel},
      panel_{new QWidget},
      ok_{new QPushButton{"OK"}},
      cancel_{new QPushButton{ToQt("Отмена"_cp)}} {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    title_->setWordWrap(true);
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    // The grip keeps to the dialog's corner by itself; the buttons leave it its room.
    buttons->addSpacing((new TSizeGrip{*this})->width());
    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(title_);
    layout->addWidget(panel_, 1);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    SetCancelButton(cancel_);
    connect(ok_, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrOk); });
    connect(cancel_, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
}

void TCustomBrowseDialog::SetTitle(std::string_view text) {
    title_->setText(ToQt(text));
}

std::string TCustomBrowseDialog::ClassName() const {
    return typeid(*this).name();
}

std::string TCustomBrowseDialog::BoundsEntry(std::string_view className, const QRect& bounds) {
    const std::int32_t edges[4] = {bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                                   bounds.top() + bounds.height()};
    std::uint8_t bytes[sizeof edges];
    std::memcpy(bytes, edges, sizeof edges);
    std::string entry{className};
    entry += '=';
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (const std::uint8_t byte : bytes) {
        entry += kDigits[byte >> 4];
        entry += kDigits[byte & 0xF];
    }
    return entry;
}

// Before the window is mapped, so that the window manager places it where it was.
void TCustomBrowseDialog::setVisible(bool visible) {
    if (visible && !isVisible()) Prepare();
    TExtendedForm::setVisible(visible);
}

void TCustomBrowseDialog::Prepare() {
    Preventer().SetOptions(kDialogPreventOptions);
    // Over the window that asks, as every modal window of the program stands. The window manager also places a
    // window of no owner by its frame, so that one brought back to where it was closed came a title bar lower each
    // time.
    if (parentWidget() == nullptr) {
        if (QWidget* const owner = QApplication::activeWindow(); owner != nullptr && owner != this) {
            setParent(owner, windowFlags());
        }
    }
    if (pixelsPerInch_ == 0) {
        ensurePolished();
        if (!testAttribute(Qt::WA_Resized)) adjustSize();
        pixelsPerInch_ = screen() != nullptr ? static_cast<int>(screen()->logicalDotsPerInch()) : kDesignPixelsPerInch;
        if (pixelsPerInch_ != kDesignPixelsPerInch) {
            resize(size() * pixelsPerInch_ / kDesignPixelsPerInch);
        }
        // A size set by the descendant never cuts the texts of its buttons, nor its caption in the title bar, which
        // also holds the window's icon and buttons.
        resize(size().expandedTo(QSize{std::max(sizeHint().width(), CaptionFittingWidth(*this)), 0}));
        if (minimumWidth() == 0) setMinimumWidth(width());
        if (minimumHeight() == 0) setMinimumHeight(height());
        const auto found = RememberedBounds().find(ClassName());
        const std::optional<QRect> bounds =
            found != RememberedBounds().end()
                ? ParseBounds(std::string_view{found->second}.substr(found->second.find('=') + 1))
                : std::nullopt;
        if (bounds) {
            setGeometry(*bounds);
        } else if (const QWidget* const owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr) {
            // The first time, over the middle of the window that asks.
            QRect centred{QPoint{}, size()};
            centred.moveCenter(owner->frameGeometry().center());
            move(centred.topLeft());
        }
    }
}

void TCustomBrowseDialog::hideEvent(QHideEvent* event) {
    TExtendedForm::hideEvent(event);
    // The window's own area, not its frame: before the window is mapped its frame is not known, and the window
    // manager places a window that has an owner by its own area, so bounds taken with the frame would open it a title
    // bar higher each time.
    RememberedBounds()[ClassName()] = BoundsEntry(ClassName(), geometry());
}

TCustomBrowseDialog2::TCustomBrowseDialog2(QWidget* parent)
    : TCustomBrowseDialog{parent}, folder_{new QLineEdit}, open_{new Action{this, "OK"}} {
    setWindowTitle(ToQt("Выбор папки"_cp));
    SetTitle("Выберите папку из списка или введите ее имя в поле ввода ниже."_cp);
    auto* const label = new QLabel{ToQt("&Папка:"_cp)};
    label->setBuddy(folder_);
    auto* const row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(folder_, 1);
    static_cast<QVBoxLayout*>(layout())->insertLayout(2, row);
    open_->OnExecute = [this] { SetModalResult(TModalResult::mrOk); };
    // The name is taken trimmed, so blanks alone are no name: OK with them would answer an empty one.
    open_->OnUpdate = [this](Action& action) { action.setEnabled(!Trim(FromQt(folder_->text())).empty()); };
    disconnect(&OkButton(), &QPushButton::clicked, this, nullptr);
    connect(&OkButton(), &QPushButton::clicked, this, [this] { open_->Execute(); });
    connect(folder_, &QLineEdit::textChanged, this, [this] {
        open_->Update();
        OkButton().setEnabled(open_->isEnabled());
    });
    OkButton().setEnabled(false);
}

}  // namespace velmora
