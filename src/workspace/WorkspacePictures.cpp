/*
 * Paints the window's pictures in code instead of loading image files. Each public method makes a
 * new pixmap of the requested size, opens a painter on it, turns on smoothing and lays shapes over
 * one another, so the order of the drawing calls decides what covers what. Nearly all measures are
 * fractions of the size, with lower limits on fonts and many pens to keep small pictures legible.
 * Nothing is kept between calls except three constant colours. QPixmap needs a QGuiApplication, so
 * none of these methods may run before one exists.
 */
#include "workspace/WorkspacePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Shared by several pictures, so a change here recolours the emblem and, for the two blues, the
// globe of the menu as well.
const QColor Navy(0, 0, 128);
const QColor PortalBlue(0, 84, 166);
const QColor PortalGreen(0, 150, 70);

// A new pixmap has undefined pixels, so it is cleared here before a painter is opened on it.
// Whatever the caller leaves unpainted then shows the control behind it.
QPixmap transparentPicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    return picture;
}

// Render hints belong to one painter and are not inherited by the next, so each picture calls this
// straight after opening its own.
void antialias(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The emblem of the electronic invoice: a green sheet folded at the corner, "NF-e" across it on a blue band.
void drawEmblem(QPainter& painter, const QRectF& area)
{
    const qreal w = area.width();
    const qreal h = area.height();
    // The fold is measured from the width on both axes, which keeps the cut at 45 degrees whatever
    // the sheet's proportions.
    const qreal fold = w * 0.28;
    QPainterPath sheet;
    sheet.moveTo(area.left(), area.top());
    sheet.lineTo(area.right() - fold, area.top());
    sheet.lineTo(area.right(), area.top() + fold);
    sheet.lineTo(area.right(), area.bottom());
    sheet.lineTo(area.left(), area.bottom());
    sheet.closeSubpath();
    QLinearGradient paper(area.topLeft(), area.bottomRight());
    paper.setColorAt(0, QColor(120, 200, 120));
    paper.setColorAt(1, PortalGreen);
    painter.setPen(QPen(QColor(0, 100, 50), 1.2));
    painter.setBrush(paper);
    painter.drawPath(sheet);

    QPainterPath corner;
    corner.moveTo(area.right() - fold, area.top());
    corner.lineTo(area.right() - fold, area.top() + fold);
    corner.lineTo(area.right(), area.top() + fold);
    corner.closeSubpath();
    painter.setBrush(QColor(200, 235, 200));
    painter.drawPath(corner);

    // Text lines of the sheet above and below the band.
    painter.setPen(QPen(QColor(230, 250, 230), qMax<qreal>(1, h * 0.04), Qt::SolidLine, Qt::RoundCap));
    // The upper two lines stop 0.36 of the width short of the right edge, clear of the fold, which
    // takes 0.28. The heights also avoid the band, which covers 0.4 to 0.72 of the sheet.
    for (qreal y : { 0.2, 0.3, 0.82, 0.9 })
        painter.drawLine(QPointF(area.left() + w * 0.14, area.top() + h * y),
            QPointF(area.right() - w * (y < 0.5 ? 0.36 : 0.14), area.top() + h * y));

    // Sticks out of the sheet by 0.12 of its width on both sides (0.12 + 1 + 0.12 = 1.24), so a
    // caller must leave that margin around the area it passes.
    const QRectF band(area.left() - w * 0.12, area.top() + h * 0.4, w * 1.24, h * 0.32);
    painter.setPen(QPen(Navy, 1));
    painter.setBrush(PortalBlue);
    painter.drawRoundedRect(band, h * 0.06, h * 0.06);
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // The size is truncated to whole pixels and never falls below 6, as Qt rejects a pixel size of
    // zero or less.
    font.setPixelSize(qMax(6, int(band.height() * 0.8)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, QStringLiteral("NF-e"));
}

}

QPixmap WorkspacePictures::nfeBanner(QSize size)
{
    // Not cleared first, unlike the other pictures: the opaque gradient below covers every pixel.
    // If that fill became translucent or smaller, undefined pixels would show.
    QPixmap picture(size);
    QPainter painter(&picture);
    antialias(painter);
    const QRectF all(QPointF(0, 0), size);
    const qreal h = all.height();

    QLinearGradient ground(all.topLeft(), all.bottomLeft());
    ground.setColorAt(0, QColor(232, 244, 253));
    ground.setColorAt(1, QColor(186, 220, 246));
    painter.fillRect(all, ground);

    // A soft sweep across the band, and a navy rule under it.
    QPainterPath sweep;
    sweep.moveTo(all.width() * 0.3, all.bottom());
    sweep.cubicTo(all.width() * 0.55, h * 0.35, all.width() * 0.8, h * 0.9, all.right(), h * 0.25);
    sweep.lineTo(all.right(), all.bottom());
    sweep.closeSubpath();
    painter.fillPath(sweep, QColor(255, 255, 255, 90));
    painter.fillRect(QRectF(0, h - 3, all.width(), 3), Navy);

    const qreal emblemHeight = h * 0.72;
    // Centred in the height left above the 3-pixel rule: at a height of 60 the emblem is 43.2 tall
    // and starts at (60 - 3 - 43.2) / 2 = 6.9.
    drawEmblem(painter, QRectF(h * 0.35, (h - 3 - emblemHeight) / 2, emblemHeight * 0.78, emblemHeight));

    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setItalic(true);
    font.setPixelSize(qMax(8, int(h * 0.38)));
    painter.setFont(font);
    // Starts to the right of the emblem, whose band ends at about 0.98 of the height, and leaves
    // 0.15 of the height free at the right. A 600 by 60 banner gives the words x from 81 to 591.
    const QRectF words(h * 1.35, 0, all.width() - h * 1.5, h - 3);
    painter.setPen(QColor(255, 255, 255, 200));
    // The pale copy, shifted by 1.5 pixels, has to be drawn before the navy text, or it would
    // cover it.
    painter.drawText(
        words.translated(1.5, 1.5), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Comunicação NF-e"));
    painter.setPen(Navy);
    painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Comunicação NF-e"));
    return picture;
}

QPixmap WorkspacePictures::saveXml(QSize size)
{
    QPixmap picture = transparentPicture(size);
    QPainter painter(&picture);
    antialias(painter);
    const qreal w = size.width();
    const qreal h = size.height();

    // The disk: a blue body, a metal shutter on top and a white label below.
    const QRectF disk(w * 0.06, h * 0.06, w * 0.72, h * 0.72);
    QLinearGradient body(disk.topLeft(), disk.bottomRight());
    body.setColorAt(0, QColor(70, 120, 200));
    body.setColorAt(1, QColor(20, 50, 120));
    // This pen also outlines the shutter, its slot and the label, since only the brush changes
    // until the sheet is drawn.
    painter.setPen(QPen(QColor(15, 30, 80), 1));
    painter.setBrush(body);
    painter.drawRoundedRect(disk, w * 0.05, w * 0.05);
    painter.setBrush(QColor(205, 210, 220));
    const QRectF shutter(
        disk.left() + disk.width() * 0.22, disk.top(), disk.width() * 0.52, disk.height() * 0.32);
    painter.drawRect(shutter);
    painter.setBrush(QColor(40, 50, 80));
    painter.drawRect(QRectF(shutter.left() + shutter.width() * 0.62, shutter.top() + shutter.height() * 0.15,
        shutter.width() * 0.2, shutter.height() * 0.7));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(disk.left() + disk.width() * 0.14, disk.top() + disk.height() * 0.5,
        disk.width() * 0.72, disk.height() * 0.42));

    // The document saved: a sheet with "XML" overlapping the disk's corner.
    const QRectF sheet(w * 0.44, h * 0.42, w * 0.5, h * 0.54);
    painter.setPen(QPen(QColor(150, 90, 0), 1));
    painter.setBrush(QColor(255, 250, 235));
    painter.drawRect(sheet);
    // Begins 0.04 of the picture's width left of the sheet, so it looks wrapped around it. In a
    // 48-pixel picture the tag is about 10.4 high, which gives the letters 8 pixels.
    const QRectF tag(sheet.left() - w * 0.04, sheet.top() + sheet.height() * 0.3, sheet.width() * 0.9,
        sheet.height() * 0.4);
    painter.setBrush(QColor(235, 120, 0));
    painter.drawRect(tag);
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(qMax(5, int(tag.height() * 0.8)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(tag, Qt::AlignCenter, QStringLiteral("XML"));
    return picture;
}

QPixmap WorkspacePictures::danfe(QSize size)
{
    QPixmap picture = transparentPicture(size);
    QPainter painter(&picture);
    antialias(painter);
    const qreal w = size.width();
    const qreal h = size.height();

    // A sheet with a folded corner, lines of text, and the access key's bars across its top.
    const QRectF sheet(w * 0.16, h * 0.04, w * 0.68, h * 0.92);
    const qreal fold = sheet.width() * 0.28;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    // One pixel up to a width of 45, then growing with the picture: a width of 90 gives 2.
    painter.setPen(QPen(QColor(60, 70, 90), qMax<qreal>(1, w / 45)));
    painter.setBrush(Qt::white);
    painter.drawPath(outline);
    painter.setBrush(QColor(215, 220, 230));
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    painter.drawPath(corner);

    // Without a pen the bars keep their exact widths; an outline would thicken the thin ones and
    // close the gaps.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const qreal barsTop = sheet.top() + sheet.height() * 0.12;
    const qreal barsHeight = sheet.height() * 0.18;
    // Eleven bars share 0.8 of the width left of the fold. Starting at 0.1 of the sheet, they end
    // before 0.68 of it, while the fold begins at 0.72.
    const qreal step = (sheet.width() - fold) * 0.8 / 11;
    for (int bar = 0; bar < 11; ++bar) {
        // Bars 0, 3, 6 and 9 are twice as thick as the rest. The pattern is fixed and encodes no
        // key.
        const qreal thick = bar % 3 == 0 ? step * 0.7 : step * 0.35;
        painter.drawRect(QRectF(sheet.left() + sheet.width() * 0.1 + bar * step, barsTop, thick, barsHeight));
    }
    painter.setBrush(QColor(120, 130, 150));
    for (int line = 0; line < 5; ++line) {
        // The five lines start at 0.42 of the sheet's height, below the bars, which end at 0.30,
        // and the last starts at 0.86.
        const qreal y = sheet.top() + sheet.height() * (0.42 + line * 0.11);
        const qreal length = sheet.width() * (line % 2 ? 0.62 : 0.78);
        painter.drawRect(QRectF(sheet.left() + sheet.width() * 0.1, y, length, qMax<qreal>(1, h * 0.04)));
    }
    return picture;
}

QPixmap WorkspacePictures::closePanel(QSize size)
{
    QPixmap picture = transparentPicture(size);
    QPainter painter(&picture);
    antialias(painter);
    // The ball takes the shorter side and is centred on the longer one, with a 1-pixel inset for
    // its outline. A size of 40 by 24 gives a 22-pixel ball at (9, 1).
    const qreal side = qMin(size.width(), size.height());
    const QRectF ball(
        QPointF((size.width() - side) / 2 + 1, (size.height() - side) / 2 + 1), QSizeF(side - 2, side - 2));

    // The gradient's centre lies up and to the left of the ball's, which places the light there.
    QRadialGradient red(ball.center() - QPointF(side * 0.15, side * 0.15), side * 0.65);
    red.setColorAt(0, QColor(255, 120, 110));
    red.setColorAt(0.6, QColor(220, 30, 30));
    red.setColorAt(1, QColor(150, 0, 0));
    painter.setPen(QPen(QColor(120, 0, 0), 1));
    painter.setBrush(red);
    painter.drawEllipse(ball);

    // A gloss on the upper half makes it read as a button.
    QLinearGradient gloss(ball.topLeft(), QPointF(ball.left(), ball.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, 150));
    // Fully transparent by the ball's middle, so the lower edge of the gloss ellipse does not show
    // as a line.
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gloss);
    painter.drawEllipse(
        QRectF(ball.left() + side * 0.15, ball.top() + side * 0.05, side * 0.66, side * 0.45));

    const qreal arm = side * 0.19;
    painter.setPen(QPen(Qt::white, qMax<qreal>(2, side * 0.11), Qt::SolidLine, Qt::RoundCap));
    const QPointF c = ball.center();
    painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
    return picture;
}

QPixmap WorkspacePictures::refresh(QSize size)
{
    QPixmap picture = transparentPicture(size);
    QPainter painter(&picture);
    antialias(painter);
    const qreal side = qMin(size.width(), size.height()) * 0.78;
    const QRectF ring(QPointF((size.width() - side) / 2, (size.height() - side) / 2), QSizeF(side, side));
    const qreal pen = qMax<qreal>(1.6, side * 0.16);

    // Two arcs chasing each other, each ending in an arrow head.
    painter.setPen(QPen(QColor(20, 130, 60), pen, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the pen to keep the arcs'
    // outer edge on the ring.
    const QRectF path = ring.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arcs
    // cover 100 to 240 and 280 to 420 degrees, leaving two gaps of 40 for the arrow heads. The
    // flat caps keep the strokes out of those gaps.
    painter.drawArc(path, 100 * 16, 140 * 16);
    painter.drawArc(path, 280 * 16, 140 * 16);

    const qreal radius = path.width() / 2;
    const QPointF centre = path.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 130, 60));
    for (qreal end : { 100.0, 280.0 }) {
        const qreal angle = qDegreesToRadians(end);
        // The middle of the head's base, not its point: it sits on the start of an arc. The sine
        // is subtracted because y grows downwards on the screen.
        const QPointF tip(centre.x() + radius * qCos(angle), centre.y() - radius * qSin(angle));
        // The head points along the arc's travel (clockwise, towards smaller angles).
        const QPointF along(qSin(angle), qCos(angle));
        const QPointF across(qCos(angle), -qSin(angle));
        // Keeps the head inside its gap: with the pen at 0.16 of the side, it spans about 30 of
        // the 40 degrees. A larger factor, or longer arcs, would run it into the next arc.
        const qreal head = pen * 1.5;
        QPolygonF arrow;
        arrow << tip + along * head << tip + across * head << tip - across * head;
        painter.drawPolygon(arrow);
    }
    return picture;
}

QPixmap WorkspacePictures::menuPortal(QSize size)
{
    QPixmap picture = transparentPicture(size);
    QPainter painter(&picture);
    antialias(painter);
    const qreal side = qMin(size.width(), size.height()) - 1;
    // The half-pixel offset and the side reduced by one make room for the 1-pixel outline: at 16
    // pixels the globe runs from 0.5 to 15.5 and its stroke fills 0 to 16.
    const QRectF globe(0.5, 0.5, side, side);

    QRadialGradient sea(globe.center() - QPointF(side * 0.2, side * 0.2), side * 0.8);
    sea.setColorAt(0, QColor(140, 200, 255));
    sea.setColorAt(1, PortalBlue);
    painter.setPen(QPen(Navy, 1));
    painter.setBrush(sea);
    painter.drawEllipse(globe);

    // Meridians and parallels.
    painter.setPen(QPen(QColor(255, 255, 255, 190), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(globe.adjusted(side * 0.28, 0, -side * 0.28, 0));
    painter.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
    painter.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    // At this height the circle's edge is about 0.05 of the side in from the globe's left and
    // right, so the inset of 0.12 keeps both parallels within it.
    painter.drawLine(QPointF(globe.left() + side * 0.12, globe.top() + side * 0.28),
        QPointF(globe.right() - side * 0.12, globe.top() + side * 0.28));
    painter.drawLine(QPointF(globe.left() + side * 0.12, globe.bottom() - side * 0.28),
        QPointF(globe.right() - side * 0.12, globe.bottom() - side * 0.28));
    return picture;
}

QPixmap WorkspacePictures::menuDetails(QSize size)
{
    QPixmap picture = transparentPicture(size);
    QPainter painter(&picture);
    antialias(painter);
    const qreal w = size.width();
    const qreal h = size.height();

    const QRectF sheet(w * 0.1, h * 0.03, w * 0.62, h * 0.8);
    painter.setPen(QPen(QColor(90, 90, 110), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setPen(QPen(QColor(120, 140, 180), 1));
    for (int line = 0; line < 4; ++line) {
        const qreal y = sheet.top() + sheet.height() * (0.2 + line * 0.18);
        painter.drawLine(QPointF(sheet.left() + w * 0.1, y), QPointF(sheet.right() - w * 0.1, y));
    }

    // A magnifier over the sheet's corner.
    const QRectF lens(w * 0.42, h * 0.42, w * 0.36, h * 0.36);
    painter.setPen(QPen(QColor(110, 70, 20), qMax<qreal>(1.8, w * 0.13), Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, so that the rim covers its rounded inner end.
    painter.drawLine(
        lens.center() + QPointF(lens.width() * 0.4, lens.height() * 0.4), QPointF(w * 0.95, h * 0.95));
    painter.setPen(QPen(Navy, qMax<qreal>(1.2, w * 0.08)));
    // Slightly transparent, so the sheet's edge and lines show through the glass.
    painter.setBrush(QColor(200, 230, 255, 200));
    painter.drawEllipse(lens);
    return picture;
}
