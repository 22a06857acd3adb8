/*
 * Builds the parts of a report's layout: elements of several kinds, the bands that hold them and
 * the template that holds the bands. The make functions each fill in what their kind needs and
 * leave the other members at their defaults. Text replacements are kept by element name, apart
 * from the elements themselves, so the layout stays as it was designed.
 */
#include "components/report/ReportTemplate.h"

ReportElement ReportElement::makeText(
    const QString& text, const QRect& rect, const QFont& font, Qt::Alignment alignment)
{
    ReportElement element;
    element.kind = Kind::Text;
    element.text = text;
    element.rect = rect;
    element.font = font;
    element.alignment = alignment;
    return element;
}

ReportElement ReportElement::makeField(
    const QString& fieldName, const QRect& rect, const QFont& font, Qt::Alignment alignment)
{
    // Shares the setup of a plain text with makeSystem(); the kind must be set afterwards, since
    // makeText() sets its own.
    ReportElement element = makeText(QString(), rect, font, alignment);
    element.kind = Kind::Field;
    element.fieldName = fieldName;
    return element;
}

ReportElement ReportElement::makeSystem(
    ReportSystemValue value, const QRect& rect, const QFont& font, Qt::Alignment alignment)
{
    ReportElement element = makeText(QString(), rect, font, alignment);
    element.kind = Kind::System;
    element.system = value;
    return element;
}

ReportElement ReportElement::makeRectangle(const QRect& rect, const QColor& fill, bool border)
{
    ReportElement element;
    element.kind = Kind::Rectangle;
    element.rect = rect;
    element.fill = fill;
    element.border = border;
    return element;
}

// Lines are horizontal and stored as a rectangle one dot high: from (10, 20) with length 100 it
// covers 100 x 1 dots.
ReportElement ReportElement::makeLine(const QPoint& from, int length)
{
    ReportElement element;
    element.kind = Kind::Line;
    element.rect = QRect(from, QSize(length, 1));
    return element;
}

ReportElement ReportElement::makePicture(const QImage& picture, const QRect& rect)
{
    ReportElement element;
    element.kind = Kind::Picture;
    element.picture = picture;
    element.rect = rect;
    return element;
}

// Setting the same name again overwrites its entry, so a name occurs once in the list.
void ReportBandPrint::setText(const QString& elementName, const QString& text)
{
    for (auto& [name, replaced] : m_texts) {
        if (name == elementName) {
            replaced = text;
            return;
        }
    }
    // A null text is entered as an empty one, because replacedText() answers null for a name it
    // does not find. With isNull() a caller can tell a text replaced by nothing from one not
    // replaced.
    m_texts.emplace_back(elementName, text.isNull() ? QStringLiteral("") : text);
}

QString ReportBandPrint::replacedText(const QString& elementName) const
{
    for (const auto& [name, replaced] : m_texts) {
        if (name == elementName)
            return replaced;
    }
    return QString();
}

// The reference is to the element stored in the band, so changes made through it take effect
// there.
ReportElement& ReportBand::add(ReportElement element)
{
    elements.push_back(std::move(element));
    return elements.back();
}

// Creates the band at its first use, so asking for one already adds it to the template. Use
// findBand() to look without adding; it answers null for a type that is not there.
ReportBand& ReportTemplate::band(ReportBandType type)
{
    for (ReportBand& existing : m_bands) {
        if (existing.type == type)
            return existing;
    }
    ReportBand created;
    created.type = type;
    m_bands.push_back(std::move(created));
    return m_bands.back();
}

const ReportBand* ReportTemplate::findBand(ReportBandType type) const
{
    for (const ReportBand& existing : m_bands) {
        if (existing.type == type)
            return &existing;
    }
    return nullptr;
}
