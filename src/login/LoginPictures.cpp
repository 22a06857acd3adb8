/*
 * Paints two pixmaps at the size asked for: a plain white one and a padlock built back to front,
 * shackle, body, dial, marks, knob. The main shapes scale with the size, while outlines and corner
 * radius stay fixed in pixels.
 */
#include "login/LoginPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

QPixmap LoginPictures::whiteBackground(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    return picture;
}

QPixmap LoginPictures::padlock(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal w = size.width();
    const qreal h = size.height();
    const QRectF body(w * 0.12, h * 0.42, w * 0.76, h * 0.52);

    // Shackle: a thick steel arc above the body.
    QPen steel(QColor(120, 125, 135), w * 0.11, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(steel);
    const QRectF arc(w * 0.27, h * 0.08, w * 0.46, h * 0.5);
    // Angles are in sixteenths of a degree, so this is the upper half turn. The legs then run from
    // the arc's middle to the body: at height 100, from y 33 to 42.
    painter.drawArc(arc, 0, 180 * 16);
    painter.drawLine(QPointF(arc.left(), arc.center().y()), QPointF(arc.left(), body.top()));
    painter.drawLine(QPointF(arc.right(), arc.center().y()), QPointF(arc.right(), body.top()));

    // Body with a brass gradient.
    QLinearGradient brass(body.topLeft(), body.bottomRight());
    brass.setColorAt(0, QColor(240, 200, 90));
    brass.setColorAt(1, QColor(170, 120, 30));
    painter.setPen(QPen(QColor(110, 80, 20), 1.5));
    painter.setBrush(brass);
    painter.drawRoundedRect(body, 8, 8);

    // Combination dial with its marks.
    const QPointF centre = body.center();
    // The shorter side keeps the dial inside the body: for 100 by 100 the body is 76 by 52 and the
    // radius 17.68.
    const qreal radius = qMin(body.width(), body.height()) * 0.34;
    painter.setBrush(QColor(45, 45, 50));
    painter.setPen(QPen(QColor(20, 20, 20), 1.5));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(Qt::white, 1.2));
    // Twelve marks 30 degrees apart, from 0.7 to 0.9 of the radius, outside the knob's 0.35.
    for (int mark = 0; mark < 12; ++mark) {
        const qreal angle = mark * M_PI / 6;
        const QPointF outer(centre.x() + radius * 0.9 * qCos(angle), centre.y() + radius * 0.9 * qSin(angle));
        const QPointF inner(centre.x() + radius * 0.7 * qCos(angle), centre.y() + radius * 0.7 * qSin(angle));
        painter.drawLine(inner, outer);
    }
    painter.setBrush(QColor(200, 200, 205));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, radius * 0.35, radius * 0.35);
    return picture;
}
