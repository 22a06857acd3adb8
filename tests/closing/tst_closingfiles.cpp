// The month closing's files apart from the database: the company folder names made from the register's
// texts, the ZIP files written whole or not at all, and the windows the month is read in.
#include "closing/CompanyFolderName.h"
#include "closing/MonthClosingQuery.h"
#include "closing/ZipArchive.h"
#include "components/core/Failure.h"
#include "nfe/NoteFiles.h"
#include "support/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened reads as empty, so callers should compare with a text that is not
// empty, or a missing file would pass.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing empties an existing file, and without text mode the bytes go out unchanged.
// The file is closed when the function returns, so the content can be read back at once.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// unzip's own verdict and listing, as an accountant's tool would read the file.
struct UnzipResult
{
    // Stays apart from 0, the value the tests take as unzip's success.
    int exitCode = -1;
    QByteArray output;
};

// The arguments go to the program as a list, without a shell, so paths need no quoting. A crash is
// reported as -1. The output holds standard output alone, which lets the -p option's result be
// compared byte by byte.
UnzipResult unzip(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("unzip"), arguments);
    process.waitForFinished(60000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        process.readAllStandardOutput() };
}

}

using Window = MonthClosingQuery::Window;

// The tests share no members: each one that touches the disk makes its own temporary folder,
// removed when the test ends, so they can run alone or in any order.
class TestClosingFiles : public QObject
{
    Q_OBJECT

private slots:
    // The rows share one CNPJ, except the two about keys without usable digits, so that what
    // differs in the expected folder comes from the name.
    void folderName_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString cnpj = QStringLiteral("22.222.222/0001-22");
        QTest::newRow("plain") << cnpj << QStringLiteral("Padaria São José")
                               << "22222222000122-Padaria São José";
        QTest::newRow("separators and dots climbing out")
            << cnpj << QStringLiteral("Loja A/B ../../etc") << "22222222000122-Loja A_B ______etc";
        // Backslashes count as separators too, on whatever system the test runs: the six
        // characters before Windows become six underscores.
        QTest::newRow("backslash and parent")
            << cnpj << QStringLiteral("..\\..\\Windows") << "22222222000122-______Windows";
        QTest::newRow("only dots") << cnpj << QStringLiteral("..") << "22222222000122-__";
        // Windows drops a dot at the end of a folder name, so the last one must go while those
        // inside the name stay.
        QTest::newRow("single dots stay, the last goes")
            << cnpj << QStringLiteral("A.B. Comércio Ltda.") << "22222222000122-A.B. Comércio Ltda";
        QTest::newRow("characters Windows refuses")
            << cnpj << QStringLiteral("A<B>C:D\"E|F?G*H") << "22222222000122-A_B_C_D_E_F_G_H";
        // Tab and line feed become underscores here instead of being folded as blanks; DEL and
        // NUL, side by side, give two.
        QTest::newRow("control characters")
            << cnpj << QStringLiteral("A\tB\nC\x7F") + QChar(0) + QStringLiteral("D")
            << "22222222000122-A_B_C__D";
        // U+202E makes the text after it show reversed, so fdp.exe would look like exe.pdf. The
        // mark is replaced and the letters keep their order.
        QTest::newRow("right-to-left mark")
            << cnpj << QStringLiteral("Loja ") + QChar(0x202E) + QStringLiteral("fdp.exe")
            << "22222222000122-Loja _fdp.exe";
        // The no-break space and the two plain blanks after it shrink to one blank, and those at
        // both ends go.
        QTest::newRow("blanks of every kind")
            << cnpj << QStringLiteral("  Mercado") + QChar(0xA0) + QStringLiteral("  Bom  ")
            << "22222222000122-Mercado Bom";
        // The e followed by a combining accent must come out as the single character é, so both
        // spellings of a name lead to the same folder.
        QTest::newRow("decomposed accents")
            << cnpj << QStringLiteral("Jose") + QChar(0x301) << "22222222000122-José";
        QTest::newRow("no name") << cnpj << QString() << "22222222000122";
        // Once dots and blanks are trimmed nothing is left, so the hyphen goes as well, as for a
        // company without a name. Two dots, in the row above, become underscores instead.
        QTest::newRow("name of nothing but dots and blanks")
            << cnpj << QStringLiteral(" . ") << "22222222000122";
        QTest::newRow("key without digits")
            << QStringLiteral("abc") << QStringLiteral("Empresa") << "SEM-CNPJ-Empresa";
        // QChar::isDigit accepts these Arabic-Indic digits, so a filter built on it would let them
        // through; the folder's prefix must be made of ASCII digits.
        QTest::newRow("other digits than ASCII are no CNPJ")
            << QStringLiteral("١٢٣") << QStringLiteral("Empresa") << "SEM-CNPJ-Empresa";
        // The limit counts UTF-8 bytes, not characters: é takes two, so 40 of them fill 80 bytes.
        QTest::newRow("long name cut by bytes")
            << cnpj << QString(100, QChar(0xE9)) << "22222222000122-" + QString(40, QChar(0xE9));
        // The letter takes one byte and each emoji four: 1 + 19 * 4 = 77, and a twentieth would
        // reach 81. The name stops at 77 bytes rather than splitting one.
        QTest::newRow("cut never halves a character")
            << cnpj << QStringLiteral("a") + QString::fromUtf8("😀").repeated(30)
            << "22222222000122-a" + QString::fromUtf8("😀").repeated(19);
        // The 80 bytes end right on the blank, which must then be trimmed too, leaving 79.
        // Trimming before the cut alone would miss it.
        QTest::newRow("cut before a trailing blank")
            << cnpj << QString(79, QLatin1Char('x')) + QStringLiteral(" y")
            << "22222222000122-" + QString(79, QLatin1Char('x'));
    }

    // Whatever the register holds, the name is one folder right inside the target, and it can be made.
    void folderName()
    {
        QFETCH(QString, cnpj);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString folder = CompanyFolderName::of(cnpj, name);
        QCOMPARE(folder, expected);
        QVERIFY(NoteFiles::isPlainFileName(folder));
        QVERIFY(!folder.contains(QStringLiteral("..")));
        // An upper bound with room to spare: 14 digits and a hyphen take 15 bytes, against the 29
        // allowed here in front of the name.
        QVERIFY(
            folder.toUtf8().size() <= QByteArray("SEM-CNPJ-").size() + 20 + CompanyFolderName::maxNameBytes);

        QTemporaryDir target;
        // mkdir makes a single level, so a separator left in the name would fail here or show as
        // another entry in the tree compared next.
        QVERIFY(QDir(target.path()).mkdir(folder));
        QCOMPARE(FolderTree::of(target.path()), QStringList { folder + QLatin1Char('/') });
    }

    // Two companies whose names and digits come out the same get folders of their own, also on the file
    // systems that ignore case.
    void folderNamesUnique()
    {
        // Nothing in this test fills the set: unique itself has to record the names it gives out,
        // and the calls below depend on their order.
        QSet<QString> taken;
        const QString first = CompanyFolderName::unique(
            CompanyFolderName::of(QStringLiteral("11.111.111/0001-11"), QStringLiteral("Mercado")), taken);
        const QString sameDigits = CompanyFolderName::unique(
            CompanyFolderName::of(QStringLiteral("11111111000111"), QStringLiteral("Mercado")), taken);
        const QString otherCase = CompanyFolderName::unique(
            CompanyFolderName::of(QStringLiteral("11111111000111"), QStringLiteral("MERCADO")), taken);
        const QString sameName = CompanyFolderName::unique(
            CompanyFolderName::of(QStringLiteral("33.333.333/0001-33"), QStringLiteral("Mercado")), taken);
        QCOMPARE(first, QStringLiteral("11111111000111-Mercado"));
        QCOMPARE(sameDigits, QStringLiteral("11111111000111-Mercado-2"));
        // MERCADO collides with Mercado when case is ignored, and the suffix -2 is already in use,
        // so it gets -3 while keeping its own capitals.
        QCOMPARE(otherCase, QStringLiteral("11111111000111-MERCADO-3"));
        QCOMPARE(sameName, QStringLiteral("33333333000133-Mercado"));
    }

    // The month is given by any of its days, the first, the last or one between, and the windows
    // must still start on the 1st.
    void windows_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QList<Window>>("expected");
        // Fifteen days at a time leave the 31st over, and it gets a window of its own instead of
        // stretching the second one.
        QTest::newRow("31 days") << QDate(2026, 1, 20)
                                 << QList<Window> { { QDate(2026, 1, 1), QDate(2026, 1, 15) },
                                        { QDate(2026, 1, 16), QDate(2026, 1, 30) },
                                        { QDate(2026, 1, 31), QDate(2026, 1, 31) } };
        QTest::newRow("30 days") << QDate(2026, 4, 1)
                                 << QList<Window> { { QDate(2026, 4, 1), QDate(2026, 4, 15) },
                                        { QDate(2026, 4, 16), QDate(2026, 4, 30) } };
        QTest::newRow("february") << QDate(2026, 2, 28)
                                  << QList<Window> { { QDate(2026, 2, 1), QDate(2026, 2, 15) },
                                         { QDate(2026, 2, 16), QDate(2026, 2, 28) } };
        QTest::newRow("leap february") << QDate(2028, 2, 29)
                                       << QList<Window> { { QDate(2028, 2, 1), QDate(2028, 2, 15) },
                                              { QDate(2028, 2, 16), QDate(2028, 2, 29) } };
        QTest::newRow("december") << QDate(2025, 12, 31)
                                  << QList<Window> { { QDate(2025, 12, 1), QDate(2025, 12, 15) },
                                         { QDate(2025, 12, 16), QDate(2025, 12, 30) },
                                         { QDate(2025, 12, 31), QDate(2025, 12, 31) } };
    }

    // The windows cover the month, day after day, none longer than a search may be.
    void windows()
    {
        QFETCH(QDate, month);
        QFETCH(QList<Window>, expected);
        const QList<Window> windows = MonthClosingQuery::windowsOf(month);
        QCOMPARE(windows, expected);
        // daysTo gives the distance between the dates, not the number of days covered: from the
        // 1st to the 15th it is 14. The strict comparison therefore lets a window cover exactly
        // maxWindowDays days.
        for (const Window& window : windows)
            QVERIFY(window.first.daysTo(window.last) < MonthClosingQuery::maxWindowDays);
    }

    // The archive holds every entry with its bytes, as unzip reads it back, and replaces the old file.
    void zipWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empresa-012026.zip"));
        // The old content is no archive at all, so the checks below pass only if commit replaces
        // it rather than adding to it.
        QVERIFY(writeAll(path, "um ZIP antigo"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("012026")));
        QMap<QString, QByteArray> contents;
        for (int i = 1; i <= 3; ++i) {
            const QString name
                = QStringLiteral("3526011111111100011155001000000%1-Nfe.xml").arg(i, 3, 10, QLatin1Char('0'));
            // Number, letter and length differ from file to file (20000, 40000 and 60000 repeated
            // letters), so entries with swapped or cut contents would be noticed. The two bytes at
            // the end are an é in UTF-8.
            QByteArray bytes = "<NFe>" + QByteArray::number(i) + "\xc3\xa9";
            bytes += QByteArray(20000 * i, char('a' + i));
            contents.insert(name, bytes);
            QVERIFY(writeAll(dir.filePath(QStringLiteral("012026/") + name), bytes));
        }
        // This entry exists in memory alone, so the archive is built from both kinds of source,
        // files and bytes.
        contents.insert(QStringLiteral("leia-me.txt"), QByteArray("bytes da memória\n"));

        ZipArchive archive(path);
        for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
            if (it.key().endsWith(QLatin1String(".xml")))
                archive.addFile(it.key(), dir.filePath(QStringLiteral("012026/") + it.key()));
            else
                archive.addBytes(it.key(), it.value());
        }
        // Starts at a value no finished run reports, so a callback that is never called fails the
        // check for exactly 1.0.
        double lastProgress = -1;
        archive.setProgress([&lastProgress](double done) { lastProgress = done; });
        QVERIFY(archive.commit());
        QCOMPARE(lastProgress, 1.0);

        // The -t option makes unzip unpack the entries in memory and check their CRCs,
        // independently of the program's own reader used further down.
        const UnzipResult test = unzip({ QStringLiteral("-t"), path });
        QVERIFY2(test.exitCode == 0, test.output.constData());
        QStringList listed = QString::fromUtf8(unzip({ QStringLiteral("-Z1"), path }).output)
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The map's keys come out sorted, while unzip lists entries in the archive's order.
        listed.sort();
        QCOMPARE(listed, contents.keys());
        // unzip treats the name it is given as a pattern, so the entry names here must stay free
        // of asterisks, question marks and square brackets.
        for (auto it = contents.cbegin(); it != contents.cend(); ++it)
            QCOMPARE(unzip({ QStringLiteral("-p"), path, it.key() }).output, it.value());

        const std::optional<QList<ZipArchive::Entry>> entries = ZipArchive::entriesOf(path);
        QVERIFY(entries);
        QCOMPARE(entries->size(), contents.size());
        // An entry under an unknown name would look up an empty array and fail on size or CRC, so
        // together with the equal count this catches renamed entries too.
        for (const ZipArchive::Entry& entry : *entries) {
            QCOMPARE(entry.size, contents.value(entry.name).size());
            QCOMPARE(entry.crc, ZipArchive::crc32(contents.value(entry.name)));
        }
        // Nothing but the archive and its sources: no temporary name is left.
        QCOMPARE(FolderTree::of(dir.path()).filter(QStringLiteral(".tmp")), QStringList());
    }

    // The texts in this column select the branches of the test below. The value dropped matches
    // none of them: the file is added and commit is never called.
    void zipNotWritten_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("source gone before the writing") << "source gone";
        QTest::newRow("dropped uncommitted") << "dropped";
        QTest::newRow("no entry") << "empty";
    }

    // However the writing does not happen, the old file stays as it was and nothing else is left.
    void zipNotWritten()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("arquivo.zip"));
        const QString source = dir.filePath(QStringLiteral("nota-Nfe.xml"));
        QVERIFY(writeAll(path, "o ZIP anterior"));
        QVERIFY(writeAll(source, QByteArray(300000, 'x')));
        // Taken before the archive object exists, so anything it creates beside the old file shows
        // up as a difference.
        const QStringList before = FolderTree::of(dir.path());
        {
            // The inner block destroys the archive before the folder is looked at, since an
            // uncommitted one may still have to clean up when it goes away.
            ZipArchive archive(path);
            if (how != QLatin1String("empty"))
                archive.addFile(QStringLiteral("nota-Nfe.xml"), source);
            if (how == QLatin1String("cancelled")) {
                // Cancelling is not an error: commit answers false, whereas a missing source or an
                // archive without entries throws Failure.
                archive.setCancelCheck([] { return true; });
                QVERIFY(!archive.commit());
            } else if (how == QLatin1String("source gone")) {
                // The source is removed after addFile accepted it, so the failure has to come from
                // commit.
                QVERIFY(QFile::remove(source));
                QVERIFY_THROWS_EXCEPTION(Failure, archive.commit());
            } else if (how == QLatin1String("empty")) {
                QVERIFY_THROWS_EXCEPTION(Failure, archive.commit());
            }
        }
        QCOMPARE(readAll(path), QByteArray("o ZIP anterior"));
        QStringList after = FolderTree::of(dir.path());
        // The test itself deleted the source in this case, so its name is put back before the
        // comparison; the archive is not expected to restore it.
        if (how == QLatin1String("source gone"))
            after << QStringLiteral("nota-Nfe.xml");
        after.sort();
        QCOMPARE(after, before);
    }

    // A file that is not a whole archive has no entries to compare with: it is written anew.
    void entriesOfNoArchive()
    {
        QTemporaryDir dir;
        QVERIFY(!ZipArchive::entriesOf(dir.filePath(QStringLiteral("nenhum.zip"))));
        const QString broken = dir.filePath(QStringLiteral("quebrado.zip"));
        // The text begins with the signature of a ZIP entry but has no directory at the end, so a
        // reader that trusted the first four bytes would be caught here.
        QVERIFY(writeAll(broken, "PK\x03\x04 isto não é um ZIP inteiro"));
        QVERIFY(!ZipArchive::entriesOf(broken));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestClosingFiles)
#include "tst_closingfiles.moc"
