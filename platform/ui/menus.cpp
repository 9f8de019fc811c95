#include "platform/ui/menus.h"

#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>

#include "platform/ui/actions.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

using Kind = TMenuItem::Kind;
using Choice = std::function<void()>;

constexpr int kGridMargin = 2;

class MenuGridWidget : public QWidget {
public:
    MenuGridWidget(TMenuGrid grid, Choice& choice) : grid_{std::move(grid)}, choice_{choice} {
        grid_.columns = std::max(grid_.columns, 1);
        setMouseTracking(true);
    }

    QSize sizeHint() const override {
        const int rows = (grid_.count + grid_.columns - 1) / grid_.columns;
        return {grid_.columns * grid_.cellSize.width + 2 * kGridMargin, rows * grid_.cellSize.height + 2 * kGridMargin};
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter{this};
        PainterCanvas canvas{painter, FromQt(rect())};
        for (int index = 0; index < grid_.count; ++index) {
            const TCanvas::InkScope ink{canvas};
            const TCanvas::ClipScope clip{canvas, CellRect(index)};
            TPartStates states;
            states.Set(TPartState::Checked, index == grid_.selected);
            states.Set(TPartState::Hot, index == hot_);
            DrawPart(canvas, TPart::ToolButton, CellRect(index), states);
            grid_.draw(canvas, CellRect(index), index);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override { SetHot(CellAt(event->pos())); }
    void leaveEvent(QEvent* /*event*/) override { SetHot(-1); }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const int index = CellAt(event->pos());
        if (index < 0) return;
        choice_ = [pick = grid_.onPick, index] { pick(index); };
        while (QWidget* const popup = QApplication::activePopupWidget()) popup->close();
    }

private:
    // A list's cells are as wide as the menu.
    TRect CellRect(int index) const {
        const TSize size{grid_.columns == 1 ? width() - 2 * kGridMargin : grid_.cellSize.width, grid_.cellSize.height};
        return TRect::At({index % grid_.columns * size.width, index / grid_.columns * size.height}, size)
            .Moved(kGridMargin, kGridMargin);
    }

    int CellAt(QPoint point) const {
        for (int index = 0; index < grid_.count; ++index) {
            if (CellRect(index).Contains(FromQt(point))) return index;
        }
        return -1;
    }

    void SetHot(int index) {
        if (std::exchange(hot_, index) != index) update();
    }

    TMenuGrid grid_;
    Choice& choice_;
    int hot_ = -1;
};

void AddGrid(QMenu& menu, const TMenuItem& item, Choice& choice) {
    auto* const action = new QWidgetAction{&menu};
    action->setDefaultWidget(new MenuGridWidget{*item.grid, choice});
    action->setEnabled(item.enabled);
    menu.addAction(action);
}

void AddCommand(QMenu& menu, const TMenuItem& item, Choice& choice) {
    const std::string shortCut = ShortCutToText(item.shortCut);
    QAction* const action = menu.addAction(ToQt(shortCut.empty() ? item.caption : item.caption + '\t' + shortCut));
    action->setEnabled(item.enabled && item.kind != Kind::Heading);
    action->setCheckable(item.kind == Kind::Check || item.kind == Kind::Radio || item.checked);
    action->setChecked(item.checked);
    action->setStatusTip(ToQt(GetLongHint(item.hint)));
    // Being in a group is what gives an action the round mark.
    if (item.kind == Kind::Radio) action->setActionGroup(new QActionGroup{&menu});
    if (!item.image.Empty()) action->setIcon(QPixmap::fromImage(ToQt(item.image)));
    if (item.isDefault || item.kind == Kind::Heading) {
        QFont bold = menu.font();
        bold.setBold(true);
        action->setFont(bold);
    }
    // Once the menu shows, or it would forget it.
    if (item.active) QTimer::singleShot(0, &menu, [&menu, action] { menu.setActiveAction(action); });
    if (item.items.empty()) {
        QObject::connect(action, &QAction::triggered, [&choice, onClick = item.onClick] { choice = onClick; });
    } else {
        auto* const subMenu = new QMenu{&menu};
        FillMenu(*subMenu, item.items, choice);
        action->setMenu(subMenu);
    }
}

// Typing the start of an entry selects it; each character within two seconds of the last one extends what is sought,
// up to 32 characters, and Backspace starts afresh. Only for menus whose entries have no accelerator, which the same
// keys would otherwise choose.
class KeyboardSearch final : public QObject {
public:
    explicit KeyboardSearch(QMenu& menu) : QObject{&menu}, menu_{menu} { menu.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &menu_ || event->type() != QEvent::KeyPress) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Backspace) {
            sought_.clear();
            return true;
        }
        const QString text = key.text();
        if (text.size() != 1 || text.front() < QChar{' '} || (key.modifiers() & ~Qt::ShiftModifier) != 0) return false;
        constexpr qint64 kPauseMs = 2000;
        constexpr qsizetype kLongest = 32;
        if (!typed_.isValid() || typed_.elapsed() > kPauseMs) sought_.clear();
        typed_.start();
        if (sought_.size() < kLongest) sought_ += text;
        for (QAction* action : menu_.actions()) {
            if (action->isSeparator() || !action->isEnabled()) continue;
            if (action->text()
                    .replace(QStringLiteral("&&"), QStringLiteral("&"))
                    .startsWith(sought_, Qt::CaseInsensitive)) {
                menu_.setActiveAction(action);
                break;
            }
        }
        return true;
    }

private:
    QMenu& menu_;
    QString sought_;
    QElapsedTimer typed_;
};

bool HasAccelerator(const std::string& caption) {
    for (std::size_t at = caption.find('&'); at != std::string::npos; at = caption.find('&', at + 2)) {
        if (at + 1 < caption.size() && caption[at + 1] != '&') return true;
    }
    return false;
}

}  // namespace

void FillMenu(QMenu& menu, const TMenuItems& items, Choice& choice) {
    bool accelerators = false;
    for (const TMenuItem& item : items) {
        accelerators = accelerators || HasAccelerator(item.caption);
        if (item.grid) {
            AddGrid(menu, item, choice);
        } else if (item.kind == Kind::Separator) {
            menu.addSeparator();
        } else {
            AddCommand(menu, item, choice);
        }
    }
    if (!accelerators && !items.empty()) new KeyboardSearch{menu};
}

TMenuItems MenuItemsOf(const QMenu& menu) {
    TMenuItems items;
    for (QAction* const action : menu.actions()) {
        if (action->isSeparator()) {
            items.push_back(TMenuItem::Separator());
            continue;
        }
        auto* const command = dynamic_cast<Action*>(action);
        if (command != nullptr) command->Update();
        if (!action->isVisible()) continue;
        // An action's text carries its first shortcut after a tab.
        TMenuItem item{.caption = FromQt(action->text().section('\t', 0, 0))};
        if (command != nullptr && !command->ShortCuts().empty()) item.shortCut = command->ShortCuts().front();
        item.enabled = action->isEnabled();
        item.kind = action->isCheckable() ? Kind::Check : Kind::Command;
        item.checked = action->isChecked();
        item.hint = FromQt(action->toolTip() + '|' + action->statusTip());
        if (const QMenu* const submenu = action->menu()) {
            item.items = MenuItemsOf(*submenu);
        } else {
            item.onClick = [command = QPointer<Action>{command}, plain = QPointer<QAction>{action}] {
                if (command) {
                    command->Execute();
                } else if (plain && plain->isEnabled()) {
                    plain->trigger();
                }
            };
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace velmora
