/*
 * Builds the list of issued notes as a template of five bands and supplies the callbacks that fill
 * in its figures while it prints. Small helpers turn a left edge, right edge or centre into a text
 * box, and one builder per band places its elements with them. Each VALOR passes through
 * valueRule, which adds to two program-wide counters, and summaryRule later writes those counters
 * into named summary texts. The counters outlive the template, so they have to be reset before
 * every run.
 */
#include "report/NotesReport.h"

#include "components/core/NumberFormat.h"
#include "database/Settings.h"
#include "presentation/FontFaces.h"

#include <QLocale>
#include <cmath>

double TotalValorNotas = 0;
int QtdeNotas = 0;

using FontFaces::verdana;

namespace {

const QColor lightGrey(234, 234, 234);

int lineHeight(int pixelSize)
{
    // One and a half times the font size in whole pixels: 11 gives 16, 9 gives 13, 8 gives 12.
    return pixelSize * 3 / 2;
}

constexpr int wide = 400; // room for a text to the right of (or around) its anchor

// A text starting at left.
QRect at(int left, int top, int pixelSize, int width = wide)
{
    return QRect(left, top, width, lineHeight(pixelSize));
}

// A text ending at right.
QRect endingAt(int right, int top, int pixelSize)
{
    // Laid out backwards from the anchor: right 437 gives a box from 37, 400 wide. The text itself
    // reaches the anchor only with Qt::AlignRight on the element.
    return QRect(right - wide, top, wide, lineHeight(pixelSize));
}

// A text centred on x.
QRect centredOn(int x, int top, int pixelSize)
{
    return QRect(x - wide, top, 2 * wide, lineHeight(pixelSize));
}

QString vendorLine(const NotesReport::Vendor& vendor, int index)
{
    // The settings may hold fewer lines than the layout has places; an index past the end gives an
    // empty text instead of an out-of-range access.
    return index < vendor.lines.size() ? vendor.lines.at(index) : QString();
}

void addTitle(ReportTemplate& report, const QString& runTitle, const NotesReport::Vendor& vendor)
{
    ReportBand& title = report.band(ReportBandType::Title);
    title.height = 71;
    title.add(ReportElement::makeRectangle(QRect(9, 2, 1064, 66)));
    if (!vendor.logo.isNull())
        title.add(ReportElement::makePicture(vendor.logo, QRect(11, 4, 83, 62)));
    title.add(ReportElement::makeText(vendorLine(vendor, 0), at(342, 7, 11), verdana(11, true)));
    title.add(ReportElement::makeText(
        QStringLiteral("Relação de Notas Emitidas"), at(453, 27, 11), verdana(11, true)));
    title.add(ReportElement::makeText(runTitle, centredOn(500, 47, 11), verdana(11, true), Qt::AlignHCenter));
    title.add(ReportElement::makeText(QStringLiteral("Data/Hora:"), at(856, 47, 9, 64), verdana(9, true)));
    title.add(ReportElement::makeSystem(ReportSystemValue::Date, at(920, 47, 9, 72), verdana(9)));
    title.add(ReportElement::makeSystem(ReportSystemValue::Time, at(992, 47, 9, 72), verdana(9)));
}

void addColumnHeader(ReportTemplate& report)
{
    ReportBand& header = report.band(ReportBandType::ColumnHeader);
    header.height = 24;
    header.add(ReportElement::makeRectangle(QRect(9, 2, 1064, 19), lightGrey));
    const std::pair<const char*, int> captions[] = { { "Chave", 24 }, { "Valor(R$)", 371 }, { "Tipo", 464 },
        { "Data", 556 }, { "Hora", 642 }, { "Protocolo", 716 }, { "Numero", 852 }, { "Recibo", 940 } };
    for (const auto& [caption, left] : captions)
        header.add(
            ReportElement::makeText(QString::fromUtf8(caption), at(left, 5, 11, 90), verdana(11, true)));
}

void addDetail(ReportTemplate& report)
{
    ReportBand& detail = report.band(ReportBandType::Detail);
    detail.height = 21;
    const QFont font = verdana(11);
    detail.add(ReportElement::makeField(QStringLiteral("CHAVE"), at(28, 2, 11, 340), font));
    ReportElement& valor = detail.add(
        ReportElement::makeField(QStringLiteral("VALOR"), endingAt(437, 2, 11), font, Qt::AlignRight));
    // Hung on this field alone: the rule counts a row each time it is called, so a second field
    // carrying it would count rows twice.
    valor.beforePrint = NotesReport::valueRule;
    const std::pair<const char*, int> fields[] = { { "TIPO", 464 }, { "DATA", 560 }, { "HORA", 640 },
        { "PROTOCOLO", 720 }, { "NUMERO", 856 }, { "RECIBO", 944 } };
    for (const auto& [field, left] : fields)
        detail.add(ReportElement::makeField(QString::fromUtf8(field), at(left, 2, 11, 130), font));
}

void addSummary(ReportTemplate& report)
{
    ReportBand& summary = report.band(ReportBandType::Summary);
    summary.height = 24;
    summary.beforePrint = NotesReport::summaryRule;
    const QFont bold = verdana(11, true);
    summary.add(ReportElement::makeRectangle(QRect(9, 2, 1064, 19), lightGrey));
    summary.add(ReportElement::makeText(QStringLiteral("Total"), at(24, 5, 11, 90), bold));
    // The name must match the one summaryRule passes to setText, which supplies the text at print
    // time.
    summary.add(ReportElement::makeText(QString(), endingAt(436, 5, 11), bold, Qt::AlignRight)).name
        = QStringLiteral("total");
    summary.add(ReportElement::makeText(QStringLiteral("Total Registros"), at(888, 5, 11, 140), bold));
    summary.add(ReportElement::makeText(QString(), endingAt(1052, 5, 11), bold, Qt::AlignRight)).name
        = QStringLiteral("count");
}

void addPageFooter(ReportTemplate& report, const NotesReport::Vendor& vendor)
{
    ReportBand& footer = report.band(ReportBandType::PageFooter);
    footer.height = 48;
    // Read from the page as it stands now, so a page size changed after build would not move the
    // line or the centred texts.
    const int width = report.page.printable().width();
    footer.add(ReportElement::makeLine(QPoint(0, 0), width));
    const int tops[] = { 7, 18, 32 };
    for (int i = 0; i < 3; ++i) {
        footer.add(ReportElement::makeText(vendorLine(vendor, i + 1), QRect(0, tops[i], width, lineHeight(8)),
            verdana(8, true), Qt::AlignHCenter));
    }
    footer.add(ReportElement::makeText(QStringLiteral("Página:"), at(933, 20, 9, 48), verdana(9, true)));
    footer.add(ReportElement::makeSystem(ReportSystemValue::PageNumber, at(981, 20, 9, 80), verdana(9)));
}

}

NotesReport::Vendor NotesReport::vendorFromSettings()
{
    const Settings& settings = Settings::current();
    Vendor vendor;
    // An empty path leaves the logo null, as does a file QImage cannot load; addTitle then adds no
    // picture.
    if (!settings.reportLogoFile.isEmpty())
        vendor.logo = QImage(settings.reportLogoFile);
    vendor.lines = settings.reportVendorLines;
    return vendor;
}

double NotesReport::readValue(const QString& text)
{
    QLocale locale;
    // Where the comma is the decimal mark and the point groups thousands, "1234,56" reads as
    // 1234.56, but "1.234,56" is refused and gives 0.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // "inf" and "nan" read as numbers to the locale, but a stored value that says so is no amount.
    return ok && std::isfinite(value) ? value : 0.0;
}

void NotesReport::valueRule(ReportFieldPrint& field)
{
    // Counted before the text is read, so a row with an unreadable value still raises the count
    // and adds 0 to the sum.
    ++QtdeNotas;
    const double value = readValue(field.text);
    TotalValorNotas += value;
    // Replaced only after reading: the formatted text can hold group separators, which readValue
    // refuses. The total keeps the unrounded value.
    field.text = NumberFormat::format(value, QStringLiteral("#,##0.00"));
}

QString NotesReport::totalText()
{
    return NumberFormat::format(TotalValorNotas, QStringLiteral("#,###,##0.00"));
}

QString NotesReport::countText()
{
    return NumberFormat::format(QtdeNotas, QStringLiteral("000"));
}

void NotesReport::summaryRule(ReportBandPrint& band)
{
    band.setText(QStringLiteral("total"), totalText());
    band.setText(QStringLiteral("count"), countText());
}

void NotesReport::resetRunState()
{
    // build does not do this itself; a run started without it would add its rows to the previous
    // run's figures.
    TotalValorNotas = 0;
    QtdeNotas = 0;
}

ReportTemplate NotesReport::build(
    const QAbstractItemModel* model, const QString& runTitle, const Vendor& vendor)
{
    ReportTemplate report;
    report.title = QStringLiteral("Relação de Notas Emitidas");
    report.model = model;
    addTitle(report, runTitle, vendor);
    addColumnHeader(report);
    addDetail(report);
    addSummary(report);
    addPageFooter(report, vendor);
    return report;
}
