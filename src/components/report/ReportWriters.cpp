/*
 * Turns a prepared report into the bytes of a chosen file format and saves them. save() calls
 * write(), which passes the page range on to the writer of that format. PDF pages are painted
 * through ReportPainter, either into a complete file by pdf() or onto a writer that is already
 * drawing by appendPdfPages(). Both take the paper size from pdfPageLayout(), so a page has the
 * same measures either way.
 */
#include "components/report/ReportWriters.h"

#include "components/core/ReplacingFile.h"
#include "components/report/ReportDocument.h"
#include "components/report/ReportTexts.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "components/report/ReportPainter.h"

QList<ReportWriters::Format> ReportWriters::formats()
{
    return { Format::Html, Format::Pdf, Format::Xls, Format::Rtf };
}

QString ReportWriters::formatName(Format format)
{
    switch (format) {
    case Format::Html:
        return ReportTexts::get("Web Page");
    case Format::Pdf:
        return ReportTexts::get("PDF Document");
    case Format::Xls:
        return ReportTexts::get("Excel Spreadsheet");
    case Format::Rtf:
        return ReportTexts::get("Rich Text Format");
    }
    return QString();
}

QString ReportWriters::suffix(Format format)
{
    switch (format) {
    case Format::Html:
        return QStringLiteral("htm");
    case Format::Pdf:
        return QStringLiteral("pdf");
    case Format::Xls:
        return QStringLiteral("xls");
    case Format::Rtf:
        return QStringLiteral("rtf");
    }
    return QString();
}

QPageLayout ReportWriters::pdfPageLayout(const ReportDocument& document)
{
    // There are 96 dots and 25.4 mm to the inch, so a page of 1123 x 794 dots comes to about 297 x
    // 210 mm.
    constexpr double dotsPerMm = 96.0 / 25.4;
    const QSize size = document.page.size;
    const bool landscape = size.width() > size.height();
    // The short side goes in as the width even for a wide page, because the Landscape orientation
    // below swaps the sides. Passing the wide size as it is would turn the page back upright.
    const QSizeF portraitMm
        = QSizeF(qMin(size.width(), size.height()), qMax(size.width(), size.height())) / dotsPerMm;
    return QPageLayout(QPageSize(portraitMm, QPageSize::Millimeter),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

void ReportWriters::appendPdfPages(
    QPdfWriter& writer, QPainter& painter, const ReportDocument& document, bool startsPage)
{
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 || startsPage) {
            // A layout set while painting takes effect with the next page, so it must come before
            // newPage(). With startsPage false the first page is drawn on the page already open,
            // in the layout the caller gave it.
            writer.setPageLayout(pdfPageLayout(document));
            writer.newPage();
        }
        ReportPainter::drawPage(painter, document, page);
    }
}

QByteArray ReportWriters::pdf(const ReportDocument& document, int first, int last)
{
    // In a document of three pages, -1..99 becomes 0..2.
    first = qMax(0, first);
    last = qMin(last, document.pageCount() - 1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter first and then the writer, which completes the PDF in
        // the buffer before the bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Quelbor"));
        writer.setPageLayout(pdfPageLayout(document));
        // At 96 dpi one painter unit is one page dot, so the pages are drawn without scaling.
        writer.setResolution(96);
        QPainter painter(&writer);
        for (int page = first; page <= last; ++page) {
            if (page > first)
                writer.newPage();
            ReportPainter::drawPage(painter, document, page);
        }
    }
    return bytes;
}

QByteArray ReportWriters::write(const ReportDocument& document, Format format, int first, int last)
{
    switch (format) {
    case Format::Html:
        return html(document, first, last);
    case Format::Pdf:
        return pdf(document, first, last);
    case Format::Xls:
        return xls(document, first, last);
    case Format::Rtf:
        return rtf(document, first, last);
    }
    return QByteArray();
}

void ReportWriters::save(
    const ReportDocument& document, Format format, const QString& path, int first, int last)
{
    // The whole content is built in memory before ReplacingFile is called, so a writer that throws
    // leaves the path untouched.
    ReplacingFile::write(path, write(document, format, first, last));
}
