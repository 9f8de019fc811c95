#include "desktop/workbench/iec_editor/declarations/element_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace velmora {
namespace {

constexpr int kSize = 16;

QPixmap Blank() {
    QPixmap pixmap{kSize, kSize};
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap Folder(bool open) {
    QPixmap pixmap = Blank();
    QPainter painter{&pixmap};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen{QColor{0x8A, 0x6A, 0x10}, 1});
    painter.setBrush(QColor{0xE8, 0xC0, 0x50});
    const QPointF back[] = {{1.5, 3.5}, {6.5, 3.5}, {8, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}};
    painter.drawPolygon(back, 6);
    painter.setBrush(QColor{0xF8, 0xDC, 0x80});
    if (open) {
        const QPointF front[] = {{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}};
        painter.drawPolygon(front, 4);
    } else {
        painter.drawRect(QRectF{1.5, 6.5, 13, 7});
    }
    return pixmap;
}

// The diagram's variable is a long hexagon, its constant a box with cut corners.
QPixmap Declaration(bool constant) {
    QPixmap pixmap = Blank();
    QPainter painter{&pixmap};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen{Qt::black, 1});
    if (constant) {
        painter.setBrush(QColor{0xC0, 0xE8, 0xFF});
        const QPointF box[] = {{3.5, 3.5},   {12.5, 3.5}, {14.5, 5.5}, {14.5, 10.5},
                               {12.5, 12.5}, {3.5, 12.5}, {1.5, 10.5}, {1.5, 5.5}};
        painter.drawPolygon(box, 8);
        painter.setPen(QPen{QColor{0x20, 0x40, 0x80}, 1.5});
        painter.drawLine(QPointF{5.5, 7}, QPointF{10.5, 7});
        painter.drawLine(QPointF{5.5, 9.5}, QPointF{10.5, 9.5});
    } else {
        painter.setBrush(QColor{0xFF, 0xB0, 0xF0});
        const QPointF hexagon[] = {{1, 8}, {4, 4.5}, {12, 4.5}, {15, 8}, {12, 11.5}, {4, 11.5}};
        painter.drawPolygon(hexagon, 6);
    }
    return pixmap;
}

// A dark arrow out of the lower right corner: what the function gives back.
void ResultMark(QPixmap& pixmap) {
    QPainter painter{&pixmap};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen{Qt::white, 1});
    painter.setBrush(QColor{0x00, 0x60, 0x00});
    const QPointF arrow[] = {{8, 11}, {12, 11}, {12, 9}, {16, 12.5}, {12, 16}, {12, 14}, {8, 14}};
    painter.drawPolygon(arrow, 7);
}

// A label is a tag, a jump an arrow to the right, a return an arrow that turns back.
QPixmap Flow(ElementPicture picture) {
    QPixmap pixmap = Blank();
    QPainter painter{&pixmap};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen{Qt::black, 1});
    switch (picture) {
        case ElementPicture::Label: {
            painter.setBrush(QColor{0xFF, 0xF0, 0x90});
            const QPointF tag[] = {{1.5, 4.5}, {11.5, 4.5}, {15, 8}, {11.5, 11.5}, {1.5, 11.5}};
            painter.drawPolygon(tag, 5);
            painter.drawEllipse(QPointF{11, 8}, 1.2, 1.2);
            break;
        }
        case ElementPicture::Jump: {
            painter.setBrush(QColor{0x40, 0x90, 0xE0});
            const QPointF arrow[] = {{1.5, 6.5}, {9.5, 6.5}, {9.5, 3}, {15, 8}, {9.5, 13}, {9.5, 9.5}, {1.5, 9.5}};
            painter.drawPolygon(arrow, 7);
            break;
        }
        default: {
            QPainterPath path;
            path.moveTo(13.5, 2.5);
            path.lineTo(13.5, 9.5);
            path.lineTo(5.5, 9.5);
            painter.setPen(QPen{QColor{0xC0, 0x20, 0x20}, 2.5});
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            painter.setPen(QPen{QColor{0xC0, 0x20, 0x20}, 1});
            painter.setBrush(QColor{0xC0, 0x20, 0x20});
            const QPointF head[] = {{1.5, 9.5}, {6.5, 5}, {6.5, 14}};
            painter.drawPolygon(head, 3);
            break;
        }
    }
    return pixmap;
}

QColor LibraryColour(TUnitKind unitKind) {
    switch (unitKind) {
        case ukStd: return QColor{0x60, 0x90, 0xE0};
        case ukLib:
        case ukUser: return QColor{0x50, 0xB0, 0x50};
        case ukVelLib: return QColor{0xE8, 0x98, 0x30};
        default: return QColor{0xA0, 0xA0, 0xA0};
    }
}

// A function is a box with an f, a block a box under a dark band, as their calls stand on a diagram.
QPixmap Unit(TUnitClass unitClass, TUnitKind unitKind) {
    QPixmap pixmap = Blank();
    QPainter painter{&pixmap};
    painter.setPen(QPen{Qt::black, 1});
    painter.setBrush(LibraryColour(unitKind));
    painter.drawRect(QRectF{2.5, 1.5, 11, 13});
    if (unitClass == ucBlock) {
        painter.setBrush(QColor{0x30, 0x30, 0x30});
        painter.drawRect(QRectF{2.5, 1.5, 11, 3});
        painter.drawLine(QPointF{6, 8.5}, QPointF{10, 8.5});
        painter.drawLine(QPointF{6, 11.5}, QPointF{10, 11.5});
    } else {
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        font.setItalic(true);
        painter.setFont(font);
        painter.drawText(QRectF{2.5, 1.5, 11, 13}, Qt::AlignCenter, QStringLiteral("f"));
    }
    return pixmap;
}

QIcon Same(const QPixmap& pixmap) {
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

}  // namespace

QIcon UnitImage(TUnitClass unitClass, TUnitKind unitKind) {
    return Same(Unit(unitClass, unitKind));
}

QIcon ElementImage(ElementPicture picture, bool resultMark) {
    QIcon icon;
    switch (picture) {
        case ElementPicture::Section:
            icon.addPixmap(Folder(false), QIcon::Normal);
            icon.addPixmap(Folder(true), QIcon::Selected);
            return icon;
        case ElementPicture::Variable:
        case ElementPicture::Constant: {
            QPixmap pixmap = Declaration(picture == ElementPicture::Constant);
            if (resultMark) ResultMark(pixmap);
            return Same(pixmap);
        }
        case ElementPicture::Label:
        case ElementPicture::Jump:
        case ElementPicture::Return: return Same(Flow(picture));
    }
    return icon;
}

}  // namespace velmora
