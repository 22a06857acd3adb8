#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <vector>

class QAbstractItemModel;

// What a report prints, in page dots (1/96 inch): bands of elements over the rows of an item model. The
// engine knows nothing of what the rows mean; the program hangs its rules on the "before print" hooks.

enum class ReportBandType { Title, ColumnHeader, Detail, Summary, PageFooter };

// Values the engine knows by itself when it prints.
enum class ReportSystemValue { PageNumber, PageCount, Date, Time };

// A field about to print: the hook may replace its text or hide it.
struct ReportFieldPrint
{
    int row = -1;
    QVariant value; // as the model stores it (EditRole)
    QString text; // as the model shows it (DisplayRole); what prints
    bool visible = true;
};

struct ReportElement
{
    enum class Kind { Text, Field, Rectangle, Line, Picture, System };

    Kind kind = Kind::Text;
    QString name; // lets a band hook address the element
    QRect rect; // relative to the band; for texts the box the alignment works in
    QString text; // Text: what prints
    QString fieldName; // Field: the model's column of that header name
    ReportSystemValue system = ReportSystemValue::PageNumber;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor pen = Qt::black; // text, border and line colour
    QColor fill; // rectangles: invalid for none
    bool border = true; // rectangles
    QImage picture;
    std::function<void(ReportFieldPrint&)> beforePrint; // fields only

    static ReportElement makeText(
        const QString& text, const QRect& rect, const QFont& font, Qt::Alignment alignment = Qt::AlignLeft);
    static ReportElement makeField(const QString& fieldName, const QRect& rect, const QFont& font,
        Qt::Alignment alignment = Qt::AlignLeft);
    static ReportElement makeSystem(ReportSystemValue value, const QRect& rect, const QFont& font,
        Qt::Alignment alignment = Qt::AlignLeft);
    static ReportElement makeRectangle(const QRect& rect, const QColor& fill = QColor(), bool border = true);
    static ReportElement makeLine(const QPoint& from, int length); // horizontal
    static ReportElement makePicture(const QImage& picture, const QRect& rect);
};

// A band about to print: the hook may change the texts of its named elements or leave the band out.
class ReportBandPrint
{
public:
    int row = -1; // the detail row, -1 elsewhere
    bool visible = true;

    void setText(const QString& elementName, const QString& text);
    // The replaced text of an element, or null when the hook left it alone.
    QString replacedText(const QString& elementName) const;

private:
    std::vector<std::pair<QString, QString>> m_texts;
};

struct ReportBand
{
    ReportBandType type = ReportBandType::Detail;
    int height = 0;
    std::vector<ReportElement> elements;
    std::function<void(ReportBandPrint&)> beforePrint;

    ReportElement& add(ReportElement element);
};

struct ReportPageSetup
{
    QSize size { 1123, 794 }; // A4 landscape at 96 dpi
    int margin = 19; // 5 mm, on every side
    bool frame = true; // a frame around the printable area

    QRect printable() const { return QRect(QPoint(0, 0), size).adjusted(margin, margin, -margin, -margin); }
};

class ReportTemplate
{
public:
    ReportPageSetup page;
    QString title; // names the document in the files and the print queue
    // One detail row per model row, in the model's order; fields are found by horizontal header text.
    const QAbstractItemModel* model = nullptr;

    // Created (empty, height 0) on first use. The reference stays good while the template lives, whatever
    // bands are created after it.
    ReportBand& band(ReportBandType type);
    const ReportBand* findBand(ReportBandType type) const;

private:
    std::deque<ReportBand> m_bands; // a deque: creating a band moves none of the others
};
