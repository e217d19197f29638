/*
 * Paints the toolbar icons at run time with QPainter, so no image files are needed.
 * DrawToolbarIcon renders an icon at normal and at double resolution, and both passes go through
 * Draw, which has one case per icon on a grid of 24 by 24 units. Pen and brush stay as the last
 * step left them, so each case sets its own, directly or through Chip and Arrow, and later shapes
 * cover earlier ones.
 */
#include "vimo/ui/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vimo::ui {
namespace {

// Side of the grid in logical units. The coordinates in Draw are written for 24, so changing this
// alone would crop the icons or leave a margin.
constexpr int kSize = 24;

const QColor kInk(0x30, 0x36, 0x3F);
const QColor kGreen(0x2E, 0x9E, 0x4F);
const QColor kRed(0xC8, 0x3A, 0x32);
const QColor kBlue(0x2F, 0x6D, 0xB5);
const QColor kAmber(0xE0, 0x9A, 0x1A);

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // Runs from the tip back to the tail, so the two barbs turn about the tip. An arrow from (2.5,
    // 12) to (11, 12) gives an angle of 180 degrees and barbs at 215 and 145.
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(5);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(5);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// A small chip: the target board the remote and real-time buttons talk to.
void Chip(QPainter& p, QRectF r) {
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(QColor(0xE8, 0xEB, 0xEF));
    p.drawRoundedRect(r, 1.5, 1.5);
    for (int i = 0; i < 3; ++i) {
        // Spreads three pins evenly, starting 2 units inside the top and bottom edges. For a chip
        // with top 7 and height 10 they lie at y = 9, 12 and 15; being 2 units long, they widen a
        // chip from x = 14 to 21 into 12 to 23.
        const qreal y = r.top() + 2 + i * (r.height() - 4) / 2;
        p.drawLine(QPointF(r.left() - 2, y), QPointF(r.left(), y));
        p.drawLine(QPointF(r.right(), y), QPointF(r.right() + 2, y));
    }
}

// There is no default case: a value without a case draws nothing, and its icon stays transparent.
void Draw(QPainter& p, ToolbarIcon icon) {
    switch (icon) {
        case ToolbarIcon::kRun: {
            QPainterPath triangle;
            triangle.moveTo(7, 4);
            triangle.lineTo(20, 12);
            triangle.lineTo(7, 20);
            triangle.closeSubpath();
            p.setPen(QPen(kGreen.darker(130), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(kGreen);
            p.drawPath(triangle);
            break;
        }
        case ToolbarIcon::kHalt:
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawRoundedRect(QRectF(6, 5, 4.5, 14), 1, 1);
            p.drawRoundedRect(QRectF(13.5, 5, 4.5, 14), 1, 1);
            break;
        case ToolbarIcon::kSave:
            p.setPen(QPen(kBlue.darker(140), 1.3));
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7.5, 4, 9, 5.5));
            p.setBrush(QColor(0xDD, 0xE6, 0xF3));
            p.drawRect(QRectF(7, 13, 10, 7));
            break;
        case ToolbarIcon::kLoad: {
            p.setPen(QPen(kAmber.darker(150), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(kAmber);
            QPainterPath folder;
            folder.moveTo(3, 7);
            folder.lineTo(9, 7);
            folder.lineTo(11, 9);
            folder.lineTo(20, 9);
            folder.lineTo(20, 19);
            folder.lineTo(3, 19);
            folder.closeSubpath();
            p.drawPath(folder);
            // The lighter front is painted second so that it covers the lower part of the back.
            // Both end at the same bottom edge, from x = 3 to 20.
            p.setBrush(kAmber.lighter(125));
            QPainterPath front;
            front.moveTo(5, 12);
            front.lineTo(22, 12);
            front.lineTo(20, 19);
            front.lineTo(3, 19);
            front.closeSubpath();
            p.drawPath(front);
            break;
        }
        case ToolbarIcon::kTiled:
            p.setPen(QPen(kInk, 1.3));
            p.setBrush(QColor(0xDD, 0xE6, 0xF3));
            p.drawRect(QRectF(3.5, 4.5, 8, 6.5));
            p.drawRect(QRectF(12.5, 4.5, 8, 6.5));
            p.drawRect(QRectF(3.5, 12.5, 17, 7));
            break;
        case ToolbarIcon::kTabbed:
            p.setPen(QPen(kInk, 1.3));
            p.setBrush(QColor(0xDD, 0xE6, 0xF3));
            p.drawRect(QRectF(3.5, 8.5, 17, 11));
            // The white tab starts higher than the two grey ones, at 4.5 against 5.5, which makes
            // it look selected. All three end at y = 8.5, where the page begins.
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3.5, 4.5, 6, 4));
            p.setBrush(QColor(0xC4, 0xCC, 0xD6));
            p.drawRect(QRectF(10, 5.5, 5, 3));
            p.drawRect(QRectF(15.5, 5.5, 5, 3));
            break;
        case ToolbarIcon::kRefresh: {
            p.setPen(QPen(kGreen, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            const QRectF ring(5, 5, 14, 14);
            // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock. The
            // arc runs from 40 to 290 degrees, and the arrow head below sits at its 40 degree end.
            p.drawArc(ring, 40 * 16, 250 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            QPainterPath head;
            head.moveTo(19.5, 3);
            head.lineTo(20.5, 10);
            head.lineTo(13.5, 8);
            head.closeSubpath();
            p.drawPath(head);
            break;
        }
        case ToolbarIcon::kRemoteTransmit:
            Chip(p, QRectF(14, 7, 7, 10));
            // The tip stops at x = 11, one unit short of the chip's pins. The receive icon swaps
            // the two points to turn the arrow round.
            Arrow(p, QPointF(2.5, 12), QPointF(11, 12), kBlue);
            break;
        case ToolbarIcon::kRemoteReceive:
            Chip(p, QRectF(14, 7, 7, 10));
            Arrow(p, QPointF(11, 12), QPointF(2.5, 12), kGreen);
            break;
        case ToolbarIcon::kRealtimeWrite:
            Chip(p, QRectF(14, 7, 7, 10));
            p.setPen(QPen(kAmber.darker(140), 1.2));
            p.setBrush(kAmber);
            // Drawn after the chip, because the disc reaches x = 13 and overlaps the pins that
            // start at 12.
            p.drawEllipse(QRectF(2, 6, 11, 11));
            Arrow(p, QPointF(4.5, 11.5), QPointF(10.5, 11.5), Qt::white);
            break;
        case ToolbarIcon::kRealtimeRead:
            Chip(p, QRectF(14, 7, 7, 10));
            p.setPen(QPen(kAmber.darker(140), 1.2));
            p.setBrush(kAmber);
            p.drawEllipse(QRectF(2, 6, 11, 11));
            Arrow(p, QPointF(10.5, 11.5), QPointF(4.5, 11.5), Qt::white);
            break;
        case ToolbarIcon::kAutomation: {
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(QColor(0xC4, 0xCC, 0xD6));
            QPainterPath gear;
            for (int i = 0; i < 8; ++i) {
                QTransform t;
                // The later call acts on the points first: a tooth is turned about the origin and
                // then moved to the centre. For i = 2 the tooth's top, 9.5 units above the origin,
                // ends at (21.5, 12).
                t.translate(12, 12);
                t.rotate(i * 45);
                gear.addPolygon(t.map(QPolygonF(QRectF(-1.8, -9.5, 3.6, 4))));
            }
            gear.addEllipse(QPointF(12, 12), 6.5, 6.5);
            // Teeth and disc overlap by one unit, since the teeth start 5.5 from the centre and
            // the disc has radius 6.5. The default odd-even rule would leave holes there;
            // simplified then removes the inner outlines.
            gear.setFillRule(Qt::WindingFill);
            p.drawPath(gear.simplified());
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
            break;
        }
        case ToolbarIcon::kExit:
            p.setPen(QPen(kInk, 1.4));
            p.setBrush(QColor(0xE8, 0xEB, 0xEF));
            p.drawRect(QRectF(4.5, 3.5, 10, 17));
            Arrow(p, QPointF(10, 12), QPointF(21, 12), kRed);
            break;
        case ToolbarIcon::kHelp: {
            p.setPen(QPen(kBlue.darker(130), 1.2));
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(3, 3, 18, 18));
            QFont font = p.font();
            font.setBold(true);
            // A size in pixels keeps the glyph fitted to the disc whatever the device's
            // resolution.
            font.setPixelSize(14);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, "?");
            break;
        }
    }
}

}  // namespace

QIcon DrawToolbarIcon(ToolbarIcon icon) {
    QIcon result;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(kSize * scale, kSize * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Lets Draw use the same 24 unit coordinates for the 24 and the 48 pixel pixmap.
        painter.scale(scale, scale);
        Draw(painter, icon);
        painter.end();
        // Set only after painting: a painter on a pixmap with ratio 2 would already scale by 2,
        // and scale would double that again. With the ratio set, both pixmaps count as 24 by 24 in
        // the icon.
        pixmap.setDevicePixelRatio(scale);
        result.addPixmap(pixmap);
    }
    return result;
}

}  // namespace vimo::ui
