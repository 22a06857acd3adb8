// Names and writes of the notes' XML files: a key from the database never chooses a folder, and a write that
// fails leaves the file it would have replaced as it was.
#include "components/core/Failure.h"
#include "nfe/NoteFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks how the names of a note's XML file and of its month folder are made, which names count as
// plain file names, and how a file is written. Each naming test pairs a table of rows with a slot
// that runs once per row, and they share no state. The write test works in its own temporary
// folder, first replacing a file and then failing on a missing folder, and looks at what is left
// there.
class TestNoteFiles : public QObject
{
    Q_OBJECT

private slots:
    void proposedName_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("expected");
        QTest::newRow("access key") << "35250111111111000191550010000000121000000012"
                                    << "35250111111111000191550010000000121000000012-Nfe";
        QTest::newRow("empty key") << ""
                                   << "-Nfe";
        // Each slash becomes one underscore while the dots stay. With no separator left, the dots
        // in front cannot climb to a parent folder.
        QTest::newRow("parent folders") << "../../etc/passwd"
                                        << ".._.._etc_passwd-Nfe";
        QTest::newRow("backslashes and a drive") << "C:\\Windows\\x"
                                                 << "C__Windows_x-Nfe";
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc") + QChar(0) << "a_b_c_-Nfe";
    }

    void proposedName()
    {
        QFETCH(QString, chave);
        QFETCH(QString, expected);
        QCOMPARE(NoteFiles::proposedName(chave), expected);
    }

    void plainFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("key and suffix") << "3525-Nfe.xml" << true;
        // Two dots spoil a name when they are all of it, as in the row "dot dot", not when more
        // follows.
        QTest::newRow("dots inside") << "..-Nfe.xml" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "a/b-Nfe.xml" << false;
        QTest::newRow("backslash") << "a\\b-Nfe.xml" << false;
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("-Nfe.xml") << false;
        QTest::newRow("refused by some file systems") << "a?b-Nfe.xml" << false;
    }

    void plainFileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(NoteFiles::isPlainFileName(name), plain);
    }

    void monthFolderName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("folder");
        QTest::newRow("March 2025") << QDate(2025, 3, 31) << "032025";
        QTest::newRow("December 2024") << QDate(2024, 12, 1) << "122024";
        QTest::newRow("January 2025") << QDate(2025, 1, 15) << "012025";
    }

    void monthFolderName()
    {
        QFETCH(QDate, date);
        QFETCH(QString, folder);
        QCOMPARE(NoteFiles::monthFolderName(date), folder);
    }

    void writeReplacing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("nota.xml"));
        // The length is given because the bytes hold a NUL, where a plain C string would end:
        // three for the tag, the NUL, 0xff and four for the closing tag make 9.
        const QByteArray bytes("<a>\0\xff</a>", 9);
        NoteFiles::writeReplacing(path, bytes);
        // The second write has 18 bytes; had it been appended to the first, 27 would be read back.
        NoteFiles::writeReplacing(path, bytes + bytes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes + bytes);

        bool failed = false;
        try {
            NoteFiles::writeReplacing(dir.filePath(QStringLiteral("naoexiste/nota.xml")), bytes);
        } catch (const Failure& failure) {
            failed = true;
            QVERIFY(failure.message().contains(QStringLiteral("naoexiste")));
        }
        QVERIFY(failed);
        // Hidden entries are listed too, so a temporary file left by any of the writes would show,
        // and so would a folder made for the failed one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList({ QStringLiteral("nota.xml") }));
    }
};

QTEST_MAIN(TestNoteFiles)
#include "tst_notefiles.moc"
