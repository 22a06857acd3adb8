// Every file a report is saved as, read back by a reader that is not ours: pdftotext, python3-xlrd, unrtf and
// an XML reader for the HTML page.
#include "components/report/ReportFixture.h"
#include "components/report/ReportLayout.h"
#include "components/report/ReportWriters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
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
