#pragma once

#include "components/report/ReportDocument.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

// Places the boxes and texts of DANFE pages on a ReportDocument, in page dots (96 to the inch). A field is a
// box with its caption in small capitals at the top and its value below; a text that does not fit its
// width is broken at its words into lines, each placed as a text of its own, so every word stays a word for
// a reader of the file, and a word wider than its cell is broken anywhere. Boxes that meet share one line.
class DanfeCanvas
{
public:
    explicit DanfeCanvas(ReportDocument& document);

    static constexpr double dotsPerMm = 96.0 / 25.4;

    // Starts a new page; the items that follow go on it.
    void newPage();

    // The fonts: a caption, a value, a value in bold, and any other size.
    QFont captionFont() const;
    QFont valueFont() const;
    QFont font(int pixelSize, bool bold) const;
    static int lineHeight(const QFont& font);

    // Lines of text as they fit in width, broken at words (a word longer than the width at characters), in
    // time that grows with the text's length, never with its square.
    static QStringList lines(const QString& text, const QFont& font, int width);
    // The text, or its first characters and the mark when it is longer than most: what a DANFE prints of a
    // field is bounded by the field's size in the layout (DanfeFieldSizes).
    static QString cut(const QString& text, qsizetype most);
    static inline const QString cutMark = QStringLiteral("…");

    void box(const QRect& rect);
    void line(int x1, int x2, int y, const QColor& colour = Qt::black);
    void rule(int x1, int x2, int y); // a dashed line across the page: the receipt stub's tear line
    // One line of text, never broken: the caller made sure it fits (or it is a short code).
    void text(const QRect& rect, const QString& text, const QFont& font,
        Qt::Alignment alignment = Qt::AlignLeft, const QColor& colour = Qt::black);
    // Text broken into the lines that fit the rect's width, from its top; returns the height used.
    int wrapped(
        const QRect& rect, const QString& text, const QFont& font, Qt::Alignment alignment = Qt::AlignLeft);
    // A boxed field: caption at the top, the value's lines below it.
    void field(const QRect& rect, const QString& caption, const QString& value,
        Qt::Alignment alignment = Qt::AlignLeft, bool bold = false);
    // The height a field needs for its value at this width.
    int fieldHeight(int width, const QString& value, bool bold = false) const;
    // A section's title above its boxes ("DESTINATÁRIO / REMETENTE").
    void section(int x, int y, const QString& title);
    void barCode(const QRect& rect, const QString& data);
    void qrCode(const QRect& rect, const QString& data);
    // Large translucent words across the area, as large as it takes them (a cancelled note's "CANCELADA").
    void stamp(const QRect& area, const QString& words);
    static inline const QColor stampColour = QColor(200, 0, 0, 90);

    static constexpr int captionHeight = 9;
    static constexpr int sectionHeight = 12;
    static constexpr int padding = 2; // above and below a text in its box
    static constexpr int inset = 4; // left and right of a text in its box: a number never touches the line

private:
    ReportItem& add(ReportItem::Kind kind, const QRect& rect);

    ReportDocument& m_document;
};
