/*
 * Builds a ready-made report, and the model behind it, for tests that know the resulting numbers
 * in advance. The model is filled first, then build() returns a template that holds a bare pointer
 * to that model and hooks that count into the fixture. The fixture therefore has to stay alive and
 * in place until the layout has run. The counters are not reset by build(), so a second layout
 * with the same hooks counts on from the first.
 */
#pragma once

#include "components/report/ReportTemplate.h"

#include <QFont>
#include <QStandardItemModel>
#include <memory>

// A small report over a two-column model: the band heights of a landscape A4 list, so that the first page
// holds 29 rows and every further page 32.
struct ReportFixture
{
    // Title 71, header 24, footer 48 and 21 a row: the first page takes 71 + 24 + 29 * 21 + 48 =
    // 752, the others 24 + 32 * 21 + 48 = 744. Changing a band height in build() can change how
    // many rows fit.
    static constexpr int rowsOnFirstPage = 29;
    static constexpr int rowsOnOtherPages = 32;

    std::unique_ptr<QStandardItemModel> model = std::make_unique<QStandardItemModel>(0, 2);
    int detailHooks = 0;
    int fieldHooks = 0;
    int summaryHooks = 0;

    // Leading zeros, key(7) being KEY00007, keep one key from being part of another when a test
    // searches a whole text.
    static QString key(int row) { return QStringLiteral("KEY%1").arg(row, 5, 10, QLatin1Char('0')); }

    void fill(int rows)
    {
        model->setHorizontalHeaderLabels({ QStringLiteral("NAME"), QStringLiteral("VALUE") });
        for (int row = 0; row < rows; ++row)
            addRow(key(row), QString::number(row));
    }

    void addRow(const QString& name, const QString& value)
    {
        model->appendRow({ new QStandardItem(name), new QStandardItem(value) });
    }

    ReportTemplate build()
    {
        ReportTemplate report;
        report.title = QStringLiteral("Relação de teste");
        report.model = model.get();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        QFont bold = font;
        bold.setBold(true);

        ReportBand& title = report.band(ReportBandType::Title);
        title.height = 71;
        title.add(ReportElement::makeRectangle(QRect(9, 2, 1064, 66)));
        title.add(ReportElement::makeText(
            QStringLiteral("Relação de Notas Emitidas"), QRect(453, 27, 400, 16), bold));

        ReportBand& header = report.band(ReportBandType::ColumnHeader);
        header.height = 24;
        header.add(ReportElement::makeRectangle(QRect(9, 2, 1064, 19), QColor(234, 234, 234)));
        header.add(ReportElement::makeText(QStringLiteral("Chave"), QRect(24, 5, 90, 16), bold));
        header.add(ReportElement::makeText(QStringLiteral("Valor(R$)"), QRect(371, 5, 90, 16), bold));

        ReportBand& detail = report.band(ReportBandType::Detail);
        detail.height = 21;
        detail.beforePrint = [this](ReportBandPrint&) { ++detailHooks; };
        detail.add(ReportElement::makeField(QStringLiteral("NAME"), QRect(28, 2, 340, 16), font));
        ReportElement& value = detail.add(
            ReportElement::makeField(QStringLiteral("VALUE"), QRect(237, 2, 200, 16), font, Qt::AlignRight));
        // The prefix shows that the hook's text is the one printed: 7 becomes v7.
        value.beforePrint = [this](ReportFieldPrint& field) {
            ++fieldHooks;
            field.text = QStringLiteral("v") + field.text;
        };

        ReportBand& summary = report.band(ReportBandType::Summary);
        summary.height = 24;
        // Counts the value fields printed so far, so it relies on their hooks having run before
        // this one.
        summary.beforePrint = [this](ReportBandPrint& band) {
            ++summaryHooks;
            band.setText(QStringLiteral("count"), QString::number(fieldHooks));
        };
        summary.add(ReportElement::makeText(QStringLiteral("Total Registros"), QRect(24, 5, 140, 16), bold));
        summary.add(ReportElement::makeText(QString(), QRect(236, 5, 200, 16), bold, Qt::AlignRight)).name
            = QStringLiteral("count");

        ReportBand& footer = report.band(ReportBandType::PageFooter);
        footer.height = 48;
        // Tests pick the footer's items by this order: 2 is the page number, 3 the page count.
        footer.add(ReportElement::makeLine(QPoint(0, 0), 1085));
        footer.add(ReportElement::makeText(QStringLiteral("Página:"), QRect(933, 20, 48, 14), bold));
        footer.add(ReportElement::makeSystem(ReportSystemValue::PageNumber, QRect(981, 20, 30, 14), font));
        footer.add(ReportElement::makeSystem(ReportSystemValue::PageCount, QRect(1011, 20, 30, 14), font));
        return report;
    }
};
