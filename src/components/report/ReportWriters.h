#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QPageLayout;
class QPainter;
class QPdfWriter;
struct ReportDocument;

// The files a prepared report is saved as. Every writer takes the pages first..last (0-based, both included,
// clamped to the document) and writes the texts as the pages show them, whatever characters they hold.
namespace ReportWriters {

enum class Format { Html, Pdf, Xls, Rtf };

QList<Format> formats();
QString formatName(Format format); // the name the user reads
QString suffix(Format format); // without the dot

// An HTML page (CSS level 2, UTF-8) drawing each page with positioned boxes; well-formed as XML too.
QByteArray html(const ReportDocument& document, int first, int last);
// A PDF whose texts stay text: they can be searched and copied.
QByteArray pdf(const ReportDocument& document, int first, int last);
// One sheet: the first column header, then one row per detail row, then the summary. Texts fall in the column
// of the header caption they stand under.
QByteArray xls(const ReportDocument& document, int first, int last);
// Rich text: each line of a band is a paragraph with tab stops at the texts' places; one page per page.
QByteArray rtf(const ReportDocument& document, int first, int last);

// The page layout of the document's pages for a PDF writer: their size in millimetres, no margins.
QPageLayout pdfPageLayout(const ReportDocument& document);
// Draws every page of the document on a writer already drawing (pages of other documents before them, say),
// each on a new page of its own size; starts with a new page unless startsPage is false.
void appendPdfPages(QPdfWriter& writer, QPainter& painter, const ReportDocument& document, bool startsPage);

QByteArray write(const ReportDocument& document, Format format, int first, int last);
// Replaces the file only once it is whole; throws Failure with the system's text.
void save(const ReportDocument& document, Format format, const QString& path, int first, int last);

}
