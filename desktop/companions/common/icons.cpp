#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

#include "desktop/companions/common/tray_icon.h"

namespace velmora {
namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};

// Drawn for each size, in one style: a coloured rounded square and a white sign.
template <class Sign>
QIcon Drawn(QColor background, Sign sign) {
    QIcon icon;
    for (const int size : kSizes) {
        QPixmap picture{size, size};
        picture.fill(Qt::transparent);
        QPainter painter{&picture};
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box{0.5, 0.5, size - 1.0, size - 1.0};
        painter.setPen(QPen{background.darker(140), 1});
        painter.setBrush(background);
        painter.drawRoundedRect(box, size / 5.0, size / 5.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        sign(painter, static_cast<double>(size));
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace

// A running node: a play sign.
QIcon RuntimeIcon() {
    return Drawn(QColor{0x2E, 0x8B, 0x57}, [](QPainter& painter, double s) {
        QPainterPath play;
        play.moveTo(s * 0.36, s * 0.25);
        play.lineTo(s * 0.76, s * 0.5);
        play.lineTo(s * 0.36, s * 0.75);
        play.closeSubpath();
        painter.drawPath(play);
    });
}

// A project server: three stacked drives.
QIcon ServerIcon() {
    return Drawn(QColor{0x1E, 0x5A, 0xA8}, [](QPainter& painter, double s) {
        for (int i = 0; i < 3; ++i) {
            painter.drawRoundedRect(QRectF{s * 0.22, s * (0.2 + i * 0.22), s * 0.56, s * 0.15}, s * 0.03, s * 0.03);
        }
    });
}

// An OPC server: three points joined to one, the plant's points served to clients.
QIcon OpcServerIcon() {
    return Drawn(QColor{0xC0, 0x6A, 0x10}, [](QPainter& painter, double s) {
        const QPointF hub{s * 0.7, s * 0.5};
        const QPointF leaves[] = {{s * 0.28, s * 0.26}, {s * 0.28, s * 0.5}, {s * 0.28, s * 0.74}};
        painter.setPen(QPen{Qt::white, std::max(1.0, s / 14)});
        for (const QPointF& leaf : leaves) painter.drawLine(leaf, hub);
        painter.setPen(Qt::NoPen);
        for (const QPointF& leaf : leaves) painter.drawEllipse(leaf, s * 0.09, s * 0.09);
        painter.drawEllipse(hub, s * 0.13, s * 0.13);
    });
}

}  // namespace velmora
