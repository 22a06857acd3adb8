// The month closing against the real portal database: every linked company's XML of January 2026 in its
// folder and ZIP file, with the summary and its workbook; a second run that writes nothing; a cancel halfway;
// a server killed halfway; a disk that fills, during the files and during the ZIP. The ZIP files are read
// back with unzip and every file is compared with the bytes stored in the database.
#include "ClosingFixture.h"
#include "closing/MonthClosingRun.h"
#include "closing/MonthClosingSummaryModel.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "storage/FaultyVolume.h"
#include "support/FolderTree.h"
#include "support/PrivateServer.h"
#include "support/ServerRelay.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace ClosingFixture;
using Status = MonthClosingSummary::Status;
using Output = MonthClosingSummary::Output;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray unzipOutput(const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("unzip"), arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

QString zipPathOf(const Company& company)
{
    return company.folder + QLatin1Char('/') + company.folder + QStringLiteral("-012026.zip");
}

// Which files were replaced: a file written again is a new file (renamed over the old), with a new inode.
QMap<QString, QPair<quint64, qint64>> identities(const QString& target)
{
    QMap<QString, QPair<quint64, qint64>> files;
    for (const QString& path : FolderTree::of(target)) {
        struct stat info;
        if (::stat(QFile::encodeName(target + QLatin1Char('/') + path).constData(), &info) == 0)
            files.insert(path,
                { quint64(info.st_ino), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec });
    }
    return files;
}

const MonthClosingSummary::Company* lineOf(const MonthClosingSummary& summary, const Company& company)
{
    for (const MonthClosingSummary::Company& line : summary.companies) {
        if (line.key == company.cnpj)
            return &line;
    }
    return nullptr;
}

MonthClosingRun::Company runCompany(const Company& company)
{
    return { company.cnpj, company.name };
}

// Big notes whose bytes do not compress: their ZIP takes nearly as much room as their files.
QByteArray incompressibleXml(const QString& key, int bytes)
{
    QByteArray noise(bytes * 3 / 4, Qt::Uninitialized);
    QRandomGenerator generator(key.right(8).toUInt());
    for (char& c : noise)
        c = char(generator.bounded(256));
    return xmlOf(key, QStringLiteral("Indústria Grande"))
        .replace("</nfeProc>", "<!-- " + noise.toBase64() + " --></nfeProc>");
}

}

class TestMonthClosing : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QTemporaryDir> m_target;
    bool m_canMount = false;

    QString target() const { return m_target->path(); }

    MonthClosingSummary runClosing(const QList<MonthClosingRun::Company>& companies,
        MonthClosingRun::Options options, const QString& where,
        const std::function<void(MonthClosingRun&, const MonthClosingRun::Progress&)>& onProgress = {})
    {
        MonthClosingRun run(*m_connection, where, month, options);
        if (onProgress)
            run.setProgress([&run, &onProgress](
                                const MonthClosingRun::Progress& progress) { onProgress(run, progress); });
        return run.run(companies);
    }

    static MonthClosingRun::Options zipAndNumbering()
    {
        MonthClosingRun::Options options;
        options.zip = true;
        options.numbering = true;
        return options;
    }

    static QList<MonthClosingRun::Company> allCompanies()
    {
        QList<MonthClosingRun::Company> companies;
        for (const Company& company : linkedCompanies())
            companies << runCompany(company);
        return companies;
    }

    // Every expected file is there with the bytes stored for it, and nothing else is: no temporary file, no
    // note of another month or status.
    void verifyTree(const QString& where, const QMap<QString, QByteArray>& files, const QStringList& others)
    {
        QStringList expected = files.keys() + others;
        expected.sort();
        QCOMPARE(FolderTree::of(where), expected);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY2(readAll(where + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
    }

    // unzip finds the archive sound, with exactly the company's files, each with the bytes of its file.
    void verifyZip(const QString& where, const Company& company, const QMap<QString, QByteArray>& files)
    {
        const QString zip = where + QLatin1Char('/') + zipPathOf(company);
        int exitCode = -1;
        const QByteArray test = unzipOutput({ QStringLiteral("-t"), zip }, &exitCode);
        QVERIFY2(exitCode == 0 && test.contains("No errors detected"), test.constData());
        QStringList names = QString::fromUtf8(unzipOutput({ QStringLiteral("-Z1"), zip }))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        names.sort();
        QStringList expected;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.key().startsWith(company.folder + QLatin1Char('/')))
                expected << it.key().section(QLatin1Char('/'), -1);
        }
        QCOMPARE(names, expected);
        for (const QString& name : std::as_const(expected)) {
            const QString path = company.folder + QStringLiteral("/012026/") + name;
            QCOMPARE(unzipOutput({ QStringLiteral("-p"), zip, name }), files.value(path));
        }
    }

    QStringList zipsAndWorkbook(const QList<Company>& companies) const
    {
        QStringList paths { QStringLiteral("Fechamento-012026.xls") };
        for (const Company& company : companies)
            paths << zipPathOf(company);
        return paths;
    }

private slots:
    void initTestCase()
    {
        // Before any other thread starts: the tmpfs is mounted in a mount namespace of the test's own.
        m_canMount = FaultyVolume::canMount();
        QUELBOR_REQUIRE_DATABASE();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Settings::setCurrent(TestDatabase::appSettings());
    }

    void init()
    {
        TestDatabase::resetPortal();
        TestDatabase::exec(insertSql(linkedCompanies(), notes()));
        m_connection = std::make_unique<Connection>();
        m_connection->setParams(TestDatabase::appParams());
        m_target = std::make_unique<QTemporaryDir>();
        QVERIFY(m_target->isValid());
    }

    void cleanup()
    {
        m_connection.reset();
        m_target.reset();
    }

    // The linked companies as the data module reads them, closed into their folders and ZIP files, with the
    // summary the accountant books from.
    void firstRun()
    {
        DataSet linked(*m_connection);
        linked.setCommandText(Tdm::linkedCompaniesStatement());
        linked.paramByName(QStringLiteral("LOGIN")).setAsString(login);
        linked.open();
        const QList<MonthClosingRun::Company> companies = MonthClosingRun::companiesOf(linked);
        QCOMPARE(companies.size(), 4);

        QList<MonthClosingRun::Progress> reports;
        QElapsedTimer clock;
        clock.start();
        const MonthClosingSummary summary = runClosing(companies, zipAndNumbering(), target(),
            [&reports](MonthClosingRun&, const MonthClosingRun::Progress& progress) { reports << progress; });
        qInfo("A closing of the fixture (4 companies, ZIP and numbering) took %lld ms", clock.elapsed());

        const QMap<QString, QByteArray> files = expectedFiles(linkedCompanies(), notes());
        QCOMPARE(files.size(), 7);
        verifyTree(target(), files, zipsAndWorkbook(linkedCompanies()));
        for (const Company& company : linkedCompanies())
            verifyZip(target(), company, files);

        QCOMPARE(summary.companies.size(), 4);
        const MonthClosingSummary::Company* padariaLine = lineOf(summary, padaria());
        QVERIFY(padariaLine);
        QCOMPARE(padariaLine->status, Status::Done);
        QCOMPARE(padariaLine->statusText(), QStringLiteral("Concluída"));
        QCOMPARE(padariaLine->folder, padaria().folder);
        QCOMPARE(padariaLine->authorised, 3);
        QCOMPARE(padariaLine->cancelled, 1);
        QCOMPARE(padariaLine->totalValue, 1234.56 + 100.00 + 10.50);
        QCOMPARE(padariaLine->withoutXml, 1);
        QCOMPARE(padariaLine->written, 2);
        QCOMPARE(padariaLine->unchanged, 0);
        QCOMPARE(padariaLine->missingNumbers, std::optional<qint64>(1));
        QCOMPARE(padariaLine->missingText, QStringLiteral("Modelo 55 Série 1: 104"));
        QCOMPARE(padariaLine->zip, Output::Written);
        QCOMPARE(padariaLine->danfe, Output::NotAsked);
        for (const Company& company : { loja(), mercadoC(), mercadoD() }) {
            const MonthClosingSummary::Company* line = lineOf(summary, company);
            QVERIFY(line);
            QCOMPARE(line->status, Status::Done);
            QCOMPARE(line->folder, company.folder);
            QCOMPARE(line->missingNumbers, std::optional<qint64>(0));
        }
        QCOMPARE(lineOf(summary, loja())->written, 3);
        QCOMPARE(lineOf(summary, loja())->totalValue, 6.0);

        // Progress: every company in turn, counted from 1, the files written so far, the name shown.
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.first().company, 1);
        QCOMPARE(reports.last().company, 4);
        QCOMPARE(reports.last().companies, 4);
        QCOMPARE(reports.last().notesWritten, 7);
        QVERIFY(reports.last().secondsLeft >= 0);
        QVERIFY(reports.last().text().startsWith(
            QStringLiteral("Empresa 4 de 4: Mercado Bom Preço – 7 arquivos XML gravados")));

        // The summary as the grid shows it and as the workbook saves it.
        QCOMPARE(summary.workbookPath, target() + QStringLiteral("/Fechamento-012026.xls"));
        QVERIFY(readAll(summary.workbookPath).startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
        MonthClosingSummaryModel model;
        model.setSummary(summary);
        QCOMPARE(model.rowCount(), 4);
        const int valueColumn = int(MonthClosingSummary::fieldNames().indexOf(QStringLiteral("VALOR_TOTAL")));
        QCOMPARE(model.headerData(valueColumn, Qt::Horizontal).toString(), QStringLiteral("VALOR_TOTAL"));
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.index(r, 0).data().toString() != padaria().cnpj)
                continue;
            QCOMPARE(model.index(r, valueColumn).data().toString(), QStringLiteral("1.345,06"));
            QCOMPARE(
                model.index(r, valueColumn).data(MonthClosingSummaryModel::RawValueRole).toDouble(), 1345.06);
        }
        QCOMPARE(summary.closingText(),
            QStringLiteral(
                "Fechamento de 01/2026: 4 empresas, 7 arquivos XML gravados, 0 já estavam em dia."));
    }

    // The same month again writes nothing and says so; what changed since is all the next run writes.
    void secondRunWritesNothing()
    {
        runClosing(allCompanies(), zipAndNumbering(), target());
        const QMap<QString, QPair<quint64, qint64>> before = identities(target());

        const MonthClosingSummary again = runClosing(allCompanies(), zipAndNumbering(), target());
        QMap<QString, QPair<quint64, qint64>> after = identities(target());
        // Only the summary's workbook is the new run's own.
        const QString workbook = QStringLiteral("Fechamento-012026.xls");
        QVERIFY(after.contains(workbook));
        QMap<QString, QPair<quint64, qint64>> notesBefore = before;
        notesBefore.remove(workbook);
        after.remove(workbook);
        QCOMPARE(after, notesBefore);
        for (const MonthClosingSummary::Company& line : again.companies) {
            QCOMPARE(line.status, Status::Done);
            QCOMPARE(line.written, 0);
            QCOMPARE(line.zip, Output::Unchanged);
            QCOMPARE(line.statusText(), QStringLiteral("Concluída: nada novo"));
        }
        QCOMPARE(lineOf(again, padaria())->unchanged, 2);
        QCOMPARE(again.closingText(),
            QStringLiteral(
                "Fechamento de 01/2026: 4 empresas, nada novo: nenhum arquivo XML gravado, 7 já estavam "
                "em dia."));

        // A document corrected on the server and a note arrived since: those two files, and the ZIP files of
        // their companies, are all the third run writes.
        QList<Note> changed = notes();
        Note& first = changed[0];
        first.xml = *first.xml + "<!-- corrigida -->";
        TestDatabase::exec(QStringLiteral("update DETALHE_NOTA set XML = %1 where CHAVE = '%2'")
                               .arg(TestDatabase::hexLiteral(*first.xml), first.key));
        const QString newKey = keyOf(loja().cnpj, 1, 4, QDate(2026, 1, 31));
        const Note arrived { loja().cnpj, newKey, QStringLiteral("APROVADA"), QDate(2026, 1, 31),
            QStringLiteral("12:00:00"), QStringLiteral("4"), QStringLiteral("4,00"),
            xmlOf(newKey, loja().name) };
        changed << arrived;
        TestDatabase::exec(insertSql({}, { arrived }, false));

        const MonthClosingSummary third = runClosing(allCompanies(), zipAndNumbering(), target());
        QCOMPARE(lineOf(third, padaria())->written, 1);
        QCOMPARE(lineOf(third, padaria())->unchanged, 1);
        QCOMPARE(lineOf(third, padaria())->zip, Output::Written);
        QCOMPARE(lineOf(third, loja())->written, 1);
        QCOMPARE(lineOf(third, loja())->unchanged, 3);
        QCOMPARE(lineOf(third, loja())->zip, Output::Written);
        QCOMPARE(lineOf(third, mercadoC())->statusText(), QStringLiteral("Concluída: nada novo"));
        const QMap<QString, QByteArray> files = expectedFiles(linkedCompanies(), changed);
        verifyTree(target(), files, zipsAndWorkbook(linkedCompanies()));
        verifyZip(target(), padaria(), files);
        verifyZip(target(), loja(), files);
        const QMap<QString, QPair<quint64, qint64>> afterThird = identities(target());
        QCOMPARE(afterThird.value(zipPathOf(mercadoC())), before.value(zipPathOf(mercadoC())));
    }

    // "Cancelar" in the middle of a company: what was written is whole, the company's ZIP is not made, the
    // companies after it are not touched, and the next run finishes the month.
    void cancelHalfway()
    {
        const QList<MonthClosingRun::Company> companies { runCompany(padaria()), runCompany(loja()),
            runCompany(mercadoC()) };
        int lojaStart = -1;
        const MonthClosingSummary summary = runClosing(companies, zipAndNumbering(), target(),
            [&lojaStart](MonthClosingRun& run, const MonthClosingRun::Progress& progress) {
                if (progress.company == 2 && lojaStart < 0)
                    lojaStart = progress.notesRead;
                else if (progress.company == 2 && progress.notesRead == lojaStart + 1)
                    run.cancel();
            });
        QVERIFY(summary.cancelled);
        QCOMPARE(lineOf(summary, padaria())->status, Status::Done);
        QCOMPARE(lineOf(summary, loja())->status, Status::Cancelled);
        QCOMPARE(lineOf(summary, loja())->written, 1);
        // Its counts are those of the one note read before the cancel, and say so.
        QCOMPARE(lineOf(summary, loja())->authorised, 1);
        QCOMPARE(lineOf(summary, loja())->totalValue, 1.0);
        QVERIFY(lineOf(summary, loja())->partial);
        QCOMPARE(lineOf(summary, loja())->statusText(),
            QStringLiteral("Cancelada (números parciais: só as notas lidas até o cancelamento)"));
        QVERIFY(!lineOf(summary, padaria())->partial);
        QCOMPARE(lineOf(summary, mercadoC())->status, Status::NotRun);
        QCOMPARE(lineOf(summary, mercadoC())->statusText(), QStringLiteral("Não processada"));
        QVERIFY(
            summary.closingText().endsWith(QStringLiteral("Cancelado: ficaram só os arquivos completos.")));

        QMap<QString, QByteArray> files = expectedFiles({ padaria() }, notes());
        const QMap<QString, QByteArray> lojaFiles = expectedFiles({ loja() }, notes());
        files.insert(lojaFiles.firstKey(), lojaFiles.first());
        verifyTree(target(), files, zipsAndWorkbook({ padaria() }));
        verifyZip(target(), padaria(), files);

        const MonthClosingSummary rest = runClosing(companies, zipAndNumbering(), target());
        QCOMPARE(lineOf(rest, padaria())->statusText(), QStringLiteral("Concluída: nada novo"));
        QCOMPARE(lineOf(rest, loja())->written, 2);
        QCOMPARE(lineOf(rest, loja())->unchanged, 1);
        QCOMPARE(lineOf(rest, mercadoC())->written, 1);
        const QMap<QString, QByteArray> all = expectedFiles({ padaria(), loja(), mercadoC() }, notes());
        verifyTree(target(), all, zipsAndWorkbook({ padaria(), loja(), mercadoC() }));
        verifyZip(target(), loja(), all);
    }

    // Rows whose keys cannot name a file (one would name something outside the month folder) are refused
    // one by one, each named; the company's other notes are written and archived as usual.
    void refusedKeys()
    {
        const QStringList badKeys { QStringLiteral("../../../fora"), QStringLiteral("nota|1"), QString() };
        QList<Note> broken;
        for (int i = 0; i < badKeys.size(); ++i) {
            Note note = notes().at(0);
            note.cnpj = mercadoC().cnpj;
            note.key = badKeys.at(i);
            note.day = QDate(2026, 1, 20 + i);
            note.value = QStringLiteral("2,00");
            broken << note;
        }
        broken << broken.first(); // stored twice, named once
        TestDatabase::exec(insertSql({}, broken, false));
        QTemporaryDir parent;
        const QString where = parent.filePath(QStringLiteral("alvo"));
        QVERIFY(QDir().mkdir(where));

        const MonthClosingSummary summary = runClosing(allCompanies(), zipAndNumbering(), where);
        const MonthClosingSummary::Company* line = lineOf(summary, mercadoC());
        QCOMPARE(line->status, Status::Done);
        QCOMPARE(line->refusedKeys, badKeys);
        QCOMPARE(line->statusText(),
            QStringLiteral(
                "Concluída; 3 notas não gravadas, cujas chaves de acesso não podem servir de nome de "
                "arquivo: \"../../../fora\", \"nota|1\", \"\""));
        QCOMPARE(line->authorised, 5);
        QCOMPARE(line->written, 1);
        QCOMPARE(line->totalValue, 5.0 + 4 * 2.0);
        QCOMPARE(line->zip, Output::Written);
        QCOMPARE(summary.failed(), 0);
        QCOMPARE(summary.refused(), 3);
        QVERIFY2(summary.closingText().contains(QStringLiteral("3 notas não gravadas")),
            qPrintable(summary.closingText()));
        // Every company's files and archive are there, mercadoC's note of the 5th among them; nothing was
        // made outside the target.
        const QMap<QString, QByteArray> files = expectedFiles(linkedCompanies(), notes());
        QStringList others { QStringLiteral("Fechamento-012026.xls") };
        for (const Company& company : linkedCompanies())
            others << zipPathOf(company);
        verifyTree(where, files, others);
        verifyZip(where, mercadoC(), files);
        QCOMPARE(FolderTree::of(parent.path()).filter(QRegularExpression(QStringLiteral("^(?!alvo/)"))),
            QStringList());
    }

    // The DANFE of each company's authorised notes, one PDF per company, drawn from the files just written;
    // left as it is by a run that writes nothing.
    void danfePdf()
    {
        const QByteArray nfe
            = readAll(qEnvironmentVariable("QUELBOR_TEST_DATA") + QStringLiteral("/nfe/nfe-completa.xml"));
        QVERIFY(!nfe.isEmpty());
        TestDatabase::exec(QStringLiteral("update DETALHE_NOTA set XML = %1 where XML is not null")
                               .arg(TestDatabase::hexLiteral(nfe)));
        MonthClosingRun::Options options;
        options.danfe = true;
        const MonthClosingSummary summary
            = runClosing({ runCompany(padaria()), runCompany(loja()) }, options, target());
        const MonthClosingSummary::Company* line = lineOf(summary, padaria());
        QCOMPARE(line->status, Status::Done);
        QCOMPARE(line->danfe, Output::Written);
        QCOMPARE(line->danfeNotes, 2);
        QCOMPARE(lineOf(summary, loja())->danfeNotes, 3);
        const QString pdf = target() + QLatin1Char('/') + padaria().folder + QLatin1Char('/')
            + padaria().folder + QStringLiteral("-012026-DANFE.pdf");
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY(info.waitForFinished(60000));
        QVERIFY2(info.exitCode() == 0, info.readAllStandardError().constData());

        const MonthClosingSummary again
            = runClosing({ runCompany(padaria()), runCompany(loja()) }, options, target());
        QCOMPARE(lineOf(again, padaria())->danfe, Output::Unchanged);
        QCOMPARE(lineOf(again, padaria())->statusText(), QStringLiteral("Concluída: nada novo"));
    }

    // The server killed while a company is read: that company is listed with the server's words, the session
    // is opened anew for the next, and the others are complete.
    void serverKilledHalfway()
    {
        PrivateServer server;
        QVERIFY2(server.start(), qPrintable(server.lastOutput()));
        QVERIFY2(server.exec(insertSql(linkedCompanies(), notes())), qPrintable(server.lastOutput()));
        m_connection->close();
        m_connection->setParams(server.appParams());

        int lojaStart = -1;
        bool killed = false;
        bool restarted = false;
        const QList<MonthClosingRun::Company> companies { runCompany(padaria()), runCompany(loja()),
            runCompany(mercadoC()) };
        const MonthClosingSummary summary = runClosing(companies, zipAndNumbering(), target(),
            [&](MonthClosingRun&, const MonthClosingRun::Progress& progress) {
                if (progress.company == 2 && lojaStart < 0) {
                    lojaStart = progress.notesRead;
                } else if (progress.company == 2 && !killed && progress.notesRead > lojaStart) {
                    killed = server.kill();
                } else if (progress.company == 3 && !restarted) {
                    restarted = server.restart();
                }
            });
        QVERIFY(killed);
        QVERIFY2(restarted, qPrintable(server.lastOutput()));

        const MonthClosingSummary::Company* line = lineOf(summary, loja());
        QCOMPARE(line->status, Status::Failed);
        QVERIFY2(!line->failure.isEmpty(), qPrintable(line->statusText()));
        qInfo("The company read while the server died: %s", qPrintable(line->statusText()));
        QCOMPARE(lineOf(summary, padaria())->status, Status::Done);
        QCOMPARE(lineOf(summary, mercadoC())->status, Status::Done);

        // Loja's files written before the fault are whole; its ZIP was not made.
        const QMap<QString, QByteArray> lojaFiles = expectedFiles({ loja() }, notes());
        QMap<QString, QByteArray> files = expectedFiles({ padaria(), mercadoC() }, notes());
        for (auto it = lojaFiles.cbegin(); it != lojaFiles.cend(); ++it) {
            if (QFile::exists(target() + QLatin1Char('/') + it.key()))
                files.insert(it.key(), it.value());
        }
        QVERIFY(files.size() > 3);
        verifyTree(target(), files, zipsAndWorkbook({ padaria(), mercadoC() }));
    }

    // The line to the server breaks while a company's documents are still arriving: its line carries the
    // client library's own words, and its figures, those of the notes read until then, are marked partial,
    // as the saved summary shows them; the next company is read on a new connection.
    void lineBreaksHalfway()
    {
        TestDatabase::exec(bigNotesSql(loja(), 30, 100000));
        ConnectionParams params = TestDatabase::appParams();
        ServerRelay line;
        line.setPace(1000000);
        QVERIFY(line.start(params.port));
        params.port = line.port();
        params.socket.clear();
        m_connection->setParams(params);

        int lojaStart = -1;
        int readWhenBroken = -1;
        const QList<MonthClosingRun::Company> companies { runCompany(padaria()), runCompany(loja()),
            runCompany(mercadoC()) };
        const MonthClosingSummary summary = runClosing(companies, zipAndNumbering(), target(),
            [&](MonthClosingRun&, const MonthClosingRun::Progress& progress) {
                if (progress.company == 2 && lojaStart < 0) {
                    lojaStart = progress.notesRead;
                } else if (progress.company == 2 && readWhenBroken < 0
                    && progress.notesRead == lojaStart + 3) {
                    readWhenBroken = progress.notesRead - lojaStart;
                    line.breakLine();
                }
            });
        QCOMPARE(readWhenBroken, 3);

        const MonthClosingSummary::Company* broken = lineOf(summary, loja());
        QCOMPARE(broken->status, Status::Failed);
        QCOMPARE(broken->failure, QStringLiteral("Lost connection to server during query"));
        QVERIFY(broken->partial);
        QCOMPARE(broken->authorised, 3);
        QCOMPARE(broken->written, 3);
        QCOMPARE(broken->totalValue, 3 * 10.0); // the big notes come first, by the hour
        const QString expected = QStringLiteral("Falha: Lost connection to server during query (números "
                                                "parciais: só as notas lidas até a falha)");
        QCOMPARE(broken->statusText(), expected);
        const int row = int(broken - summary.companies.constData());
        const int situation = int(MonthClosingSummary::fieldNames().indexOf(QStringLiteral("SITUACAO")));
        QCOMPARE(summary.displayText(row, situation), expected);
        QCOMPARE(lineOf(summary, padaria())->status, Status::Done);
        QVERIFY(!lineOf(summary, padaria())->partial);
        QCOMPARE(lineOf(summary, mercadoC())->status, Status::Done);
        QCOMPARE(lineOf(summary, mercadoC())->written, 1);
    }

    // On a workstation whose locale writes numbers otherwise, the stored values add up as the notes search
    // reads them.
    void totalsWhateverTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    }

    void totalsWhateverTheLocale()
    {
        QFETCH(QLocale, locale);
        const Note pointed { loja().cnpj, keyOf(loja().cnpj, 1, 9, QDate(2026, 1, 20)),
            QStringLiteral("APROVADA"), QDate(2026, 1, 20), QStringLiteral("10:00:00"), QStringLiteral("9"),
            QStringLiteral("1.234,56"), xmlOf(keyOf(loja().cnpj, 1, 9, QDate(2026, 1, 20)), loja().name) };
        TestDatabase::exec(insertSql({}, { pointed }, false));
        QLocale::setDefault(locale);
        const auto brazil
            = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); });
        const MonthClosingSummary summary
            = runClosing({ runCompany(padaria()), runCompany(loja()) }, {}, target());
        QCOMPARE(lineOf(summary, padaria())->totalValue, 1234.56 + 100.00 + 10.50);
        // "1.234,56" is 1.23 to the search: its second point ends the number.
        QCOMPARE(lineOf(summary, loja())->totalValue, 6.0 + 1.23);
    }

    void diskFills_data()
    {
        QTest::addColumn<bool>("duringZip");
        QTest::newRow("during the files") << false;
        QTest::newRow("during the ZIP") << true;
    }

    // The disk fills while a company is closed: no file stands half written, the ZIP is not left behind,
    // the company is listed with the system's reason, and a company that still fits is closed whole. Once
    // there is room again, the same run completes the month.
    void diskFills()
    {
        QFETCH(bool, duringZip);
        if (!m_canMount)
            QFAIL("This test needs a small tmpfs of its own (mount in a mount namespace of the test, as "
                  "root).");
        FaultyVolume volume(FaultyVolume::Kind::Tmpfs);
        QVERIFY2(volume.isValid(), qPrintable(volume.errorString()));

        const Company grande { QStringLiteral("55.555.555/0001-91"), QStringLiteral("Indústria Grande"),
            QStringLiteral("55555555000191-Indústria Grande") };
        const Company pequena { QStringLiteral("66.666.666/0001-91"), QStringLiteral("Loja Pequena"),
            QStringLiteral("66666666000191-Loja Pequena") };
        constexpr int bigNote = 40000;
        QList<Note> added;
        for (int i = 1; i <= 4; ++i) {
            const QString key = keyOf(grande.cnpj, 1, i, QDate(2026, 1, i));
            added << Note { grande.cnpj, key, QStringLiteral("APROVADA"), QDate(2026, 1, i),
                QStringLiteral("10:00:00"), QString::number(i), QStringLiteral("1,00"),
                incompressibleXml(key, bigNote) };
        }
        for (int i = 1; i <= 2; ++i) {
            const QString key = keyOf(pequena.cnpj, 1, i, QDate(2026, 1, i));
            added << Note { pequena.cnpj, key, QStringLiteral("APROVADA"), QDate(2026, 1, i),
                QStringLiteral("10:00:00"), QString::number(i), QStringLiteral("1,00"),
                xmlOf(key, pequena.name) };
        }
        TestDatabase::exec(insertSql({ grande, pequena }, added, false));
        const QList<MonthClosingRun::Company> companies { runCompany(grande), runCompany(pequena) };

        // Room for one big file, or for all four and not their ZIP; the small company fits either way.
        constexpr qint64 page = 4096;
        const qint64 bigFilePages = (incompressibleXml(added.first().key, bigNote).size() + page - 1) / page;
        QVERIFY(volume.fill(duringZip ? (4 * bigFilePages + 16) * page : (bigFilePages + 6) * page));

        const MonthClosingSummary summary = runClosing(companies, zipAndNumbering(), volume.target());
        const MonthClosingSummary::Company* line = lineOf(summary, grande);
        QCOMPARE(line->status, Status::Failed);
        QVERIFY2(line->failure.contains(QStringLiteral("Não há espaço livre no disco")),
            qPrintable(line->failure));
        QVERIFY2(line->failure.contains(duringZip ? QStringLiteral(".zip") : QStringLiteral("-Nfe.xml")),
            qPrintable(line->failure));
        QCOMPARE(line->written, duringZip ? 4 : 1);
        QCOMPARE(lineOf(summary, pequena)->status, Status::Done);

        // Whole files only, no temporary name, no ZIP of the company that failed.
        QMap<QString, QByteArray> files = expectedFiles({ pequena }, added);
        const QMap<QString, QByteArray> grandeFiles = expectedFiles({ grande }, added);
        for (auto it = grandeFiles.cbegin(); it != grandeFiles.cend(); ++it) {
            if (QFile::exists(volume.target() + QLatin1Char('/') + it.key()))
                files.insert(it.key(), it.value());
        }
        QCOMPARE(files.size(), duringZip ? 6 : 3);
        QStringList others { zipPathOf(pequena) };
        if (FolderTree::of(volume.target()).contains(QStringLiteral("Fechamento-012026.xls")))
            others << QStringLiteral("Fechamento-012026.xls");
        else
            QVERIFY(!summary.workbookFailure.isEmpty());
        verifyTree(volume.target(), files, others);

        QVERIFY(volume.lift());
        const MonthClosingSummary again = runClosing(companies, zipAndNumbering(), volume.target());
        QCOMPARE(lineOf(again, grande)->status, Status::Done);
        QCOMPARE(lineOf(again, grande)->written, duringZip ? 0 : 3);
        QCOMPARE(lineOf(again, grande)->zip, Output::Written);
        QCOMPARE(lineOf(again, pequena)->statusText(), QStringLiteral("Concluída: nada novo"));
        const QMap<QString, QByteArray> all = expectedFiles({ grande, pequena }, added);
        verifyTree(volume.target(), all,
            { QStringLiteral("Fechamento-012026.xls"), zipPathOf(grande), zipPathOf(pequena) });
        verifyZip(volume.target(), grande, all);
    }
};

QTEST_MAIN(TestMonthClosing)
#include "tst_monthclosing.moc"
