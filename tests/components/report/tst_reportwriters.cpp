// Every file a report is saved as, read back by a reader that is not ours: pdftotext, python3-xlrd, unrtf and
// an XML reader for the HTML page.
#include "components/report/ReportFixture.h"
#include "components/report/ReportLayout.h"
#include "components/report/ReportWriters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Texts a database may hold that mean something to one format or another, and accented Portuguese.
const QStringList awkward = {
    QStringLiteral("<b>negrito</b> & \"aspas\""),
    QStringLiteral("{\\rtf1 \\par} chaves"),
    QStringLiteral("São João Ação Çedilha Ü"),
    QStringLiteral("</div><script>alert(1)</script>"),
};

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << program << QString::fromUtf8(process.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}

class TestReportWriters : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ReportFixture m_fixture;
    std::optional<ReportDocument> m_document;
    int m_rows = 0;

    QString save(ReportWriters::Format format, int first = 0, int last = 1000)
    {
        const QString path = m_dir.filePath(
            QStringLiteral("relatorio%1-%2.%3").arg(first).arg(last).arg(ReportWriters::suffix(format)));
        ReportWriters::save(*m_document, format, path, first, last);
        return path;
    }

    QStringList expectedTexts() const
    {
        QStringList texts = awkward;
        for (int row = 0; row < m_rows - awkward.size(); ++row)
            texts << ReportFixture::key(row);
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_fixture.fill(0);
        for (const QString& text : awkward)
            m_fixture.addRow(text, QStringLiteral("1"));
        for (int row = 0; row < 66; ++row)
            m_fixture.addRow(ReportFixture::key(row), QString::number(row));
        m_rows = m_fixture.model->rowCount();
        m_document = ReportLayout::run(m_fixture.build());
        QVERIFY(m_document);
        QCOMPARE(m_document->pageCount(), 3);
    }

    void pdfKeepsItsTextsAsText()
    {
        const QString text
            = run(QStringLiteral("pdftotext"), { save(ReportWriters::Format::Pdf), QStringLiteral("-") });
        QVERIFY(!text.isEmpty());
        for (const QString& expected : expectedTexts())
            QVERIFY2(text.contains(expected), qPrintable(expected));
        QCOMPARE(text.count(QStringLiteral("Página:")), 3);
        QVERIFY(text.contains(QStringLiteral("Relação de Notas Emitidas")));
        QVERIFY(text.contains(QStringLiteral("v65")));
        QCOMPARE(text.count(QLatin1Char('\f')), 3); // one form feed after each page

        const QString info = run(QStringLiteral("pdfinfo"), { save(ReportWriters::Format::Pdf) });
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595"))),
            qPrintable(info));
    }

    // Bar codes and QR codes are drawn as shapes a scanner reads off the printed page; a wrapped text breaks
    // at its words inside its box and a turned one (a stamp across the page) still reads as text.
    void pdfCodesWrapsAndStamps()
    {
        const QString key = QStringLiteral("35250211111111000191550010000012341000012346");
        const QString address = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?p=") + key
            + QStringLiteral("|2|1|1|3A8F0C6D1B2E4F5061728394A5B6C7D8E9F00112");
        ReportDocument document;
        document.page.size = QSize(794, 1123); // A4 portrait
        document.page.frame = false;
        const int font = document.fontIndex(QFont(QStringLiteral("Liberation Sans"), 9));
        ReportPlacedBand& band = document.pages.emplace_back().bands.emplace_back();
        const auto add = [&](ReportItem::Kind kind, const QRect& rect, const QString& text) -> ReportItem& {
            ReportItem& item = band.items.emplace_back();
            item.kind = kind;
            item.rect = rect;
            item.text = text;
            item.font = font;
            return item;
        };
        add(ReportItem::Kind::BarCode, QRect(100, 60, 400, 50), key);
        add(ReportItem::Kind::QrCode, QRect(100, 200, 150, 200), address);
        add(ReportItem::Kind::Text, QRect(300, 200, 120, 200),
            QStringLiteral("Informações complementares que não cabem numa linha só da caixa"))
            .wrap
            = true;
        add(ReportItem::Kind::Text, QRect(200, 600, 400, 60), QStringLiteral("CANCELADA")).rotation = 45;

        const QString pdf = m_dir.filePath(QStringLiteral("codes.pdf"));
        ReportWriters::save(document, ReportWriters::Format::Pdf, pdf, 0, 0);
        // Read off the page as a scanner would see it printed at 200 dpi.
        run(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), pdf, m_dir.filePath(QStringLiteral("codes")) });
        const QStringList read = run(QStringLiteral("zbarimg"),
            { QStringLiteral("--raw"), QStringLiteral("-q"), m_dir.filePath(QStringLiteral("codes.png")) })
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(QSet<QString>(read.begin(), read.end()), (QSet<QString> { key, address }));

        const QString text
            = run(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), pdf, QStringLiteral("-") });
        // A reader takes the turned word a letter to a line.
        QVERIFY2(
            QString(text).remove(QLatin1Char('\n')).contains(QStringLiteral("CANCELADA")), qPrintable(text));
        // The wrapped text kept its words, on more than one line within its 120 dots.
        QVERIFY2(text.contains(QStringLiteral("Informações")) && text.contains(QStringLiteral("caixa")),
            qPrintable(text));
        // The page as HTML shows each code as a picture named by what it encodes.
        const QString html = m_dir.filePath(QStringLiteral("codes.html"));
        ReportWriters::save(document, ReportWriters::Format::Html, html, 0, 0);
        QFile page(html);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString markup = QString::fromUtf8(page.readAll());
        QVERIFY(markup.contains(QStringLiteral("<img alt=\"%1\" src=\"data:image/png;base64,").arg(key)));
        QVERIFY(markup.contains(QStringLiteral("transform: rotate(-45deg);")));
        const QString wrapped = text.mid(text.indexOf(QStringLiteral("Informações")));
        QVERIFY2(wrapped.left(wrapped.indexOf(QStringLiteral("caixa"))).contains(QLatin1Char('\n')),
            qPrintable(text));
    }

    // A range of pages holds those pages only.
    void pdfPageRange()
    {
        const QString text = run(
            QStringLiteral("pdftotext"), { save(ReportWriters::Format::Pdf, 1, 1), QStringLiteral("-") });
        QCOMPARE(text.count(QLatin1Char('\f')), 1);
        QVERIFY(!text.contains(ReportFixture::key(0)));
        QVERIFY(text.contains(ReportFixture::key(30)));
        QVERIFY(!text.contains(ReportFixture::key(65)));
        QVERIFY(text.contains(QStringLiteral("Chave"))); // the column header opens the page
    }

    // One row per detail row, the header caption above and the summary below; each text in its caption's
    // column.
    void xlsRowsAndColumns()
    {
        const QString script = QStringLiteral("import json, sys, xlrd\n"
                                              "sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                              "print(json.dumps([[sheet.cell_value(r, c) for c in "
                                              "range(sheet.ncols)] for r in range(sheet.nrows)]))\n");
        // Debian's own interpreter, which the python3-xlrd package serves.
        const QString out = run(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-c"), script, save(ReportWriters::Format::Xls) });
        const QJsonArray rows = QJsonDocument::fromJson(out.toUtf8()).array();
        QCOMPARE(rows.size(), m_rows + 2);
        QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral("Chave"));
        QCOMPARE(rows[0].toArray()[1].toString(), QStringLiteral("Valor(R$)"));
        for (int i = 0; i < awkward.size(); ++i) {
            QCOMPARE(rows[i + 1].toArray()[0].toString(), awkward[i]);
            QCOMPARE(rows[i + 1].toArray()[1].toString(), QStringLiteral("v1"));
        }
        QCOMPARE(rows[m_rows].toArray()[0].toString(), ReportFixture::key(65));
        QCOMPARE(rows[m_rows].toArray()[1].toString(), QStringLiteral("v65"));
        QCOMPARE(rows[m_rows + 1].toArray()[0].toString(), QStringLiteral("Total Registros"));
        QCOMPARE(rows[m_rows + 1].toArray()[1].toString(), QString::number(m_rows));
    }

    void rtfReadsBackLiterally()
    {
        // unrtf writes characters beyond ASCII as entities only in its HTML output.
        QTextDocument page;
        page.setHtml(
            run(QStringLiteral("unrtf"), { QStringLiteral("--html"), save(ReportWriters::Format::Rtf) }));
        const QString text = page.toPlainText();
        QVERIFY(!text.isEmpty());
        for (const QString& expected : expectedTexts())
            QVERIFY2(
                text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text.left(2000)));
        QCOMPARE(text.count(QStringLiteral("Página:")), 3);
    }

    // Well-formed as XML, its texts exactly the pages' texts: no stored text turns into markup.
    void htmlParsesWithItsTexts()
    {
        QFile file(save(ReportWriters::Format::Html));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList texts;
        int pages = 0;
        while (!xml.atEnd()) {
            if (!xml.readNext() || !xml.isStartElement())
                continue;
            QVERIFY2(xml.name() != QLatin1String("script") && xml.name() != QLatin1String("b"),
                qPrintable(xml.name().toString()));
            const QString cls = xml.attributes().value(QStringLiteral("class")).toString();
            if (cls == QLatin1String("page"))
                ++pages;
            else if (cls.startsWith(QLatin1String("t ")))
                texts << xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(pages, 3);
        for (const QString& expected : expectedTexts())
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        QCOMPARE(texts.count(QStringLiteral("Página:")), 3);
    }
};

QTEST_MAIN(TestReportWriters)
#include "tst_reportwriters.moc"
