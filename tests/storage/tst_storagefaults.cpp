// The files the accountant relies on, written onto a target that fills up or turns read-only on the way: the
// export of the list, one note's XML and the XML files saved by month. Whatever the fault, the main window
// reports it in Portuguese and never as a success, no half-written file stands under a final name, what was
// written before the fault stays whole and no temporary file is left; once the target is sound again the
// same save goes through.
#include "FaultyVolume.h"

#include "components/core/MessagePump.h"
#include "components/grid/DataGrid.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/ImageButton.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "database/Tdm.h"
#include "support/FolderTree.h"
#include "support/TestDatabase.h"
#include "support/TestStep.h"
#include "support/WidgetByName.h"
#include "workspace/TfrmPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QtTest>

#include <optional>

namespace {

const QString cnpj = QStringLiteral("11.111.111/0001-91");
const QString padaria = QStringLiteral("Padaria São José");
const QDate rangeFrom(2025, 1, 25);
const QDate rangeTo(2025, 2, 8);

// The notes of the search, in the order the walk takes them (newest first).
const QString kA = QStringLiteral("35250211111111000191550010000000211000000021"); // Feb 2025, small
const QString kB = QStringLiteral("35250211111111000191550010000000221000000022"); // Feb 2025, CANCELADA
const QString kC = QStringLiteral("35250211111111000191550010000000231000000023"); // Feb 2025, small
const QString kD = QStringLiteral("35250111111111000191550010000000241000000024"); // Jan 2025, large
const QString kE = QStringLiteral("35250111111111000191550010000000251000000025"); // Jan 2025, small

const QString fileA = "022025/" + kA + "-Nfe.xml";
const QString fileC = "022025/" + kC + "-Nfe.xml";
const QString fileD = "012025/" + kD + "-Nfe.xml";
const QString fileE = "012025/" + kE + "-Nfe.xml";

constexpr int smallXml = 1000;
constexpr int largeXml = 40 * 1024;
// A full target still takes this much: more than a small note, less than the large one or the list.
constexpr qint64 roomForOneFile = 8 * 1024;
constexpr qint64 roomForTwoSmallNotes = 16 * 1024; // whole pages: two small notes take 8 KiB of it

const QByteArray oldContent("OLD CONTENT");

// Texts as the accountant must read them, kept apart from the window's own table on purpose.
const QString falhaXmlsText = QStringLiteral(
    "Desculpe, houve um erro durante o Processamento!\r\rContate o Administrador - Quelbor - (00) 0000-0000");
const QString xmlsSalvosText = QStringLiteral("Arquivos XML Salvo com Sucesso!");
const QString exportFailedText = QStringLiteral("Não posso criar arquivo  de exportação");
const QString noteFailedPrefix = QStringLiteral("Não foi possível gravar o arquivo \"");

enum class Fault { Full, ReadOnly };
enum class Writer { ExportXls, ExportHtml, ExportText, NoteXml };

// A stored XML of the given size: NUL bytes, a byte that is no UTF-8, UTF-8 text, then numbers that differ
// all along, so that a cut or shifted copy never compares equal.
QByteArray xmlOf(const QString& key, int size)
{
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc>");
    bytes += key.toLatin1();
    bytes += QByteArray("\0\0\x01\xff", 4);
    bytes += QStringLiteral("São José").toUtf8();
    for (int i = 0; bytes.size() < size - 11; ++i)
        bytes += QByteArray::number(i) + ',';
    bytes.truncate(size - 11);
    bytes += "</nfeProc>\n";
    return bytes;
}

QByteArray expectedXml(const QString& key)
{
    return xmlOf(key, key == kD ? largeXml : smallXml);
}

QString noteRow(const QString& chave, const QString& tipo, const QDate& data, const QString& hora,
    const QString& numero, const QByteArray& xml)
{
    return QStringLiteral("('%1', '%2', '10,00', '%3', '%4', '%5', '1%6', '%6', '351000000000001', %7)")
        .arg(cnpj, chave, tipo, data.toString(Qt::ISODate), hora, numero, TestDatabase::hexLiteral(xml));
}

void insertNotes(const QStringList& rows)
{
    TestDatabase::exec(QStringLiteral("insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, "
                                      "PROTOCOLO, NUMERO, RECIBO, XML) values ")
        + rows.join(QLatin1Char(',')));
}

void insertFixtures()
{
    TestDatabase::exec(QStringLiteral(R"SQL(
insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, SITUACAO) values
 (1, 'MARIA', 'SEGREDO', 'Maria da Conceição', 'Escritório Central', '123.456.789-09', '11.222.333/0001-81',
  'ATIVO');
insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE, INSCR_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP)
values ('11.111.111/0001-91', 'Padaria São José', '(11) 3456-7890', 'isento', 'Rua das Flores', '12a',
  'Centro', 'São Paulo', 'SP', '01001-000');
insert into VINCULO (id_contador, CNP_EMPRESA) values (1, '11.111.111/0001-91');
)SQL"));
    insertNotes({
        noteRow(kA, QStringLiteral("APROVADA"), QDate(2025, 2, 7), QStringLiteral("10:00:00"),
            QStringLiteral("21"), expectedXml(kA)),
        noteRow(kB, QStringLiteral("CANCELADA"), QDate(2025, 2, 5), QStringLiteral("10:00:00"),
            QStringLiteral("22"), xmlOf(kB, smallXml)),
        noteRow(kC, QStringLiteral("APROVADA"), QDate(2025, 2, 3), QStringLiteral("10:00:00"),
            QStringLiteral("23"), expectedXml(kC)),
        noteRow(kD, QStringLiteral("APROVADA"), QDate(2025, 1, 30), QStringLiteral("10:00:00"),
            QStringLiteral("24"), expectedXml(kD)),
        noteRow(kE, QStringLiteral("APROVADA"), QDate(2025, 1, 28), QStringLiteral("10:00:00"),
            QStringLiteral("25"), expectedXml(kE)),
    });
}

// Enough cancelled notes for an export of the list to outgrow the room a full target leaves.
void insertManyCancelledNotes()
{
    QStringList rows;
    for (int i = 0; i < 200; ++i) {
        rows << noteRow(
            QStringLiteral("352502111111110001915500100000%1").arg(100 + i, 14, 10, QLatin1Char('0')),
            QStringLiteral("CANCELADA"), QDate(2025, 2, 1),
            QTime(8, 0).addSecs(i * 60).toString(QStringLiteral("HH:mm:ss")), QString::number(100 + i),
            QByteArray());
    }
    insertNotes(rows);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<não abre>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList tree(const QString& folder)
{
    return FolderTree::of(folder);
}

// Every case is meant for both: a mounted file system of the test's own, and an ordinary folder, the only
// kind a process that may not mount can make fail.
const FaultyVolume::Kind volumeKinds[] = { FaultyVolume::Kind::Tmpfs, FaultyVolume::Kind::Plain };

QString kindName(FaultyVolume::Kind kind)
{
    return kind == FaultyVolume::Kind::Tmpfs ? QStringLiteral("tmpfs") : QStringLiteral("plain folder");
}

}

// Runs an action once, from the program's own message processing, as soon as a file exists: it looks again
// each time the pending messages are processed, and never once it has acted or gone.
class OnceFileExists : public QObject
{
public:
    OnceFileExists(QString path, std::function<void()> action)
        : m_path(std::move(path))
        , m_action(std::move(action))
    {
        lookAgainLater();
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (QFileInfo::exists(m_path))
            m_action();
        else
            lookAgainLater();
        return true;
    }

private:
    void lookAgainLater() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }

    QString m_path;
    std::function<void()> m_action;
};

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(FaultyVolume::Kind)

class TestStorageFaults : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;
    std::unique_ptr<TfrmPrincipal> m_window;
    // Where the rows ran, and the ones this process could not run as meant. A process that may not mount
    // passes without its tmpfs rows, so the run says what it covered.
    int m_ranOnTmpfs = 0;
    int m_ranOnPlainFolder = 0;
    QStringList m_withoutTmpfs;
    QStringList m_failed;

    // Whether a row of that kind can run in this process; one that cannot is noted instead of added.
    bool runsHere(FaultyVolume::Kind kind, const QString& row)
    {
        if (kind == FaultyVolume::Kind::Plain || FaultyVolume::canMount())
            return true;
        m_withoutTmpfs << row;
        return false;
    }

    void noteWhereItRuns(FaultyVolume::Kind kind)
    {
        ++(kind == FaultyVolume::Kind::Tmpfs ? m_ranOnTmpfs : m_ranOnPlainFolder);
    }

    QString coverage() const
    {
        const int ran = m_ranOnTmpfs + m_ranOnPlainFolder;
        if (ran == 0 && m_withoutTmpfs.isEmpty())
            return QStringLiteral("storage faults: no row ran");
        QStringList withoutTmpfs = m_withoutTmpfs;
        withoutTmpfs.removeDuplicates(); // a table is made again each time its test is named
        QString text = QStringLiteral("storage faults: %1 rows run, %2 on a private tmpfs and %3 on a plain "
                                      "folder (file-size limit and file modes); ")
                           .arg(ran)
                           .arg(m_ranOnTmpfs)
                           .arg(m_ranOnPlainFolder);
        if (withoutTmpfs.isEmpty())
            text += QStringLiteral("none left out");
        else
            text += QStringLiteral("%1 left out, as this process may not mount a tmpfs: %2")
                        .arg(withoutTmpfs.size())
                        .arg(withoutTmpfs.join(QStringLiteral("; ")));
        if (!m_failed.isEmpty())
            text += QStringLiteral("; %1 failed: %2")
                        .arg(m_failed.size())
                        .arg(m_failed.join(QStringLiteral("; ")));
        return text;
    }

    void searchAll()
    {
        LookupComboBox* box = widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1");
        box->showList();
        QVERIFY(box->isListShown());
        QTreeView* list = box->listView();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(box->text(), padaria);
        QApplication::setActiveWindow(m_window.get()); // the test platform leaves none once the list has gone
        widgetByName<QComboBox>(m_window.get(), "ComboBox1")->setCurrentIndex(2); // TODAS
        widgetByName<DateEdit>(m_window.get(), "DateEdit1")->setDate(rangeFrom);
        widgetByName<DateEdit>(m_window.get(), "DateEdit2")->setDate(rangeTo);
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->clear();
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(dm->ClientDataSet->active());
    }

    int rowOfKey(const QString& key) const
    {
        for (int row = 0; row < dm->ClientDataSet->recordCount(); ++row) {
            if (dm->ClientDataSet->cell(row, dm->ClientDataSetCHAVE->index()).toString() == key)
                return row;
        }
        return -1;
    }

    void verifyOneBox(MessageBox::Kind kind, const QString& text)
    {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(int(m_boxes[0].kind), int(kind));
        QCOMPARE(m_boxes[0].text, text);
    }

    // The summary panel of a note, the way the menu opens it.
    void openSummary(const QString& key)
    {
        dm->ClientDataSet->setRecNo(rowOfKey(key));
        QCOMPARE(dm->ClientDataSetCHAVE->asString(), key);
        widgetByName<QAction>(m_window.get(), "DetalhesNotaFiscal1")->trigger();
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    void openFolderPanel(const QString& target)
    {
        widgetByName<QPushButton>(m_window.get(), "cxButton5")->click();
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")->setText(target);
    }

    // What the accountant does to save: the file the dialog is answered with, then the click.
    void save(Writer writer, const QString& chosen)
    {
        FileDialog::queueAnswer(chosen);
        if (writer == Writer::NoteXml)
            QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        else
            widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        // Before any window exists, so that the namespace the mounts live in is the whole program's.
        FaultyVolume::canMount();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The faults that strike halfway are set off from the breath the walk takes after every note.
        Settings::setCurrent(TestDatabase::appSettings());
        dm = new Tdm(this);
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
        MessagePump::setTerminateHandler([] {});
    }

    void init()
    {
        TestDatabase::resetPortal();
        insertFixtures();
        dm->ConectaSite->close();
        dm->ClientDataSet->close();
        dm->QryManut->close();
        dm->Logado = true;
        dm->UsuarioLogado = QStringLiteral("MARIA");
        FileDialog::clearAnswers();

        m_window = std::make_unique<TfrmPrincipal>();
        frmPrincipal = m_window.get();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_boxes.clear();
        m_window->SpeedButton1Click(); // the linked companies, as the login leaves them
        QCOMPARE(dm->qryEmpresa->recordCount(), 1);
        m_boxes.clear();
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_failed << QString::fromUtf8(QTest::currentDataTag());
        m_window.reset();
        FileDialog::clearAnswers();
    }

    void cleanupTestCase() { qInfo().noquote() << coverage(); }

    // One file under a final name that already holds an older one. The full target has room for the start of
    // the new file, not for all of it. (A disk that refuses the bytes of an ordinary folder is the main
    // window's own test.)
    void singleFileOntoAFailingTarget_data()
    {
        QTest::addColumn<FaultyVolume::Kind>("kind");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("reason"); // what the note's save says of the fault
        const QList<std::pair<Writer, QString>> writers = { { Writer::ExportXls, QStringLiteral("Excel") },
            { Writer::ExportHtml, QStringLiteral("HTML") }, { Writer::ExportText, QStringLiteral("Texto") },
            { Writer::NoteXml, QStringLiteral("XML da nota") } };
        for (const FaultyVolume::Kind kind : volumeKinds) {
            for (const Fault fault : { Fault::Full, Fault::ReadOnly }) {
                if (kind == FaultyVolume::Kind::Plain && fault == Fault::Full)
                    continue;
                for (const auto& [writer, name] : writers) {
                    const QString row
                        = QStringLiteral("%1 %2: %3")
                              .arg(kindName(kind),
                                  fault == Fault::Full ? QStringLiteral("full") : QStringLiteral("read-only"),
                                  name);
                    if (!runsHere(kind, row))
                        continue;
                    QString reason = QStringLiteral("Não há espaço livre no disco");
                    if (fault == Fault::ReadOnly) {
                        reason = kind == FaultyVolume::Kind::Tmpfs
                            ? QStringLiteral("A pasta está num disco somente para leitura")
                            : QStringLiteral("Permissão negada");
                    }
                    QTest::newRow(qPrintable(row)) << kind << fault << writer << reason;
                }
            }
        }
    }

    void singleFileOntoAFailingTarget()
    {
        QFETCH(FaultyVolume::Kind, kind);
        QFETCH(Fault, fault);
        QFETCH(Writer, writer);
        QFETCH(QString, reason);
        noteWhereItRuns(kind);
        if (writer != Writer::NoteXml)
            insertManyCancelledNotes();
        STEP(searchAll());
        FaultyVolume volume(kind);
        QVERIFY2(volume.isValid(), qPrintable(volume.errorString()));
        const QString target = volume.target();

        QString written = QStringLiteral("nota.xml");
        if (writer == Writer::ExportXls)
            written = QStringLiteral("lista.xls");
        else if (writer == Writer::ExportHtml)
            written = QStringLiteral("lista.html");
        else if (writer == Writer::ExportText)
            written = QStringLiteral("lista.txt");
        const QString finalPath = target + QLatin1Char('/') + written;
        // The export is chosen without its extension, as the accountant may type it.
        const QString chosen = writer == Writer::NoteXml ? finalPath : target + QStringLiteral("/lista");
        STEP(writeFile(finalPath, oldContent));
        STEP(writeFile(target + QStringLiteral("/outro.txt"), "kept"));
        if (writer == Writer::NoteXml) {
            STEP(openSummary(kD));
        } else {
            QRadioButton* radio = writer == Writer::ExportXls
                ? widgetByName<QRadioButton>(m_window.get(), "RadioButton3")
                : (writer == Writer::ExportHtml ? widgetByName<QRadioButton>(m_window.get(), "RadioButton4")
                                                : widgetByName<QRadioButton>(m_window.get(), "rb3"));
            radio->click();
        }

        const bool faulty = fault == Fault::Full ? volume.fill(roomForOneFile) : volume.makeReadOnly();
        QVERIFY2(faulty, qPrintable(volume.errorString()));
        save(writer, chosen);

        // The failure in Portuguese, no success; the older file as it was and nothing else beside it.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        if (writer == Writer::NoteXml) {
            QVERIFY2(m_boxes[0].text.startsWith(noteFailedPrefix + finalPath + QStringLiteral("\": ")),
                qPrintable(m_boxes[0].text));
            // With the reason, in Portuguese too, which a write cut short does not give by itself.
            QCOMPARE(m_boxes[0].text.mid(noteFailedPrefix.size() + finalPath.size() + 3), reason);
            QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
        } else {
            QCOMPARE(m_boxes[0].text, exportFailedText);
        }
        QCOMPARE(tree(target), QStringList({ written, QStringLiteral("outro.txt") }));
        QCOMPARE(readAll(finalPath), oldContent);
        QCOMPARE(readAll(target + QStringLiteral("/outro.txt")), QByteArray("kept"));

        // Sound again, the same save goes through, and its file is larger than the room the fault had left.
        QVERIFY2(volume.lift(), qPrintable(volume.errorString()));
        m_boxes.clear();
        save(writer, chosen);
        if (writer == Writer::NoteXml) {
            verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso!"));
            QCOMPARE(readAll(finalPath), expectedXml(kD));
        } else {
            verifyOneBox(
                MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso em ") + chosen);
            const QByteArray bytes = readAll(finalPath);
            QVERIFY(bytes.size() > roomForOneFile);
            if (writer == Writer::ExportXls)
                QVERIFY(bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
            else
                QVERIFY(bytes.contains(kE.toLatin1()));
        }
        QCOMPARE(tree(target), QStringList({ written, QStringLiteral("outro.txt") }));
    }

    // The XML files by month, the target failing after some notes are written: the full target has room for
    // the two small notes of February, not for the large one of January; the read-only one turns so once a
    // given file is written.
    void folderSavingFailsHalfway_data()
    {
        QTest::addColumn<FaultyVolume::Kind>("kind");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("faultAfter"); // read-only: the file whose writing turns the target so
        QTest::addColumn<bool>("olderFileOfD"); // 012025 already holds an older file of note D
        QTest::addColumn<QStringList>("filesAfter");
        QTest::addColumn<int>("stopRow"); // the row the walk stopped on
        struct Case
        {
            const char* name;
            Fault fault;
            QString faultAfter;
            bool olderFileOfD;
            QStringList filesAfter;
            int stopRow;
        };
        const Case cases[] = {
            { "full: the note that does not fit opens a month folder", Fault::Full, QString(), false,
                { "012025/", fileA, fileC }, 3 },
            { "full: the note that does not fit replaces an older file", Fault::Full, QString(), true,
                { fileD, fileA, fileC }, 3 },
            { "read-only after the first note, the next one in the same folder", Fault::ReadOnly, fileA,
                false, { fileA }, 2 },
            { "read-only after a month, the next one needs a new folder", Fault::ReadOnly, fileC, false,
                { fileA, fileC }, 3 },
            { "read-only after a month, the next one replaces an older file", Fault::ReadOnly, fileC, true,
                { fileD, fileA, fileC }, 3 },
        };
        for (const FaultyVolume::Kind kind : volumeKinds) {
            for (const Case& each : cases) {
                const QString row = kindName(kind) + QLatin1Char(' ') + QLatin1String(each.name);
                if (runsHere(kind, row)) {
                    QTest::newRow(qPrintable(row)) << kind << each.fault << each.faultAfter
                                                   << each.olderFileOfD << each.filesAfter << each.stopRow;
                }
            }
        }
    }

    void folderSavingFailsHalfway()
    {
        QFETCH(FaultyVolume::Kind, kind);
        QFETCH(Fault, fault);
        QFETCH(QString, faultAfter);
        QFETCH(bool, olderFileOfD);
        QFETCH(QStringList, filesAfter);
        QFETCH(int, stopRow);
        noteWhereItRuns(kind);
        STEP(searchAll());
        QCOMPARE(rowOfKey(kD), 3);
        FaultyVolume volume(kind);
        QVERIFY2(volume.isValid(), qPrintable(volume.errorString()));
        const QString target = volume.target();
        if (olderFileOfD) {
            QVERIFY(QDir(target).mkdir(QStringLiteral("012025")));
            STEP(writeFile(target + QLatin1Char('/') + fileD, oldContent));
        }
        STEP(openFolderPanel(target));

        bool faulty = false;
        std::optional<OnceFileExists> trigger;
        if (fault == Fault::Full)
            faulty = volume.fill(roomForTwoSmallNotes);
        else
            trigger.emplace(target + QLatin1Char('/') + faultAfter, [&] { faulty = volume.makeReadOnly(); });
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        QVERIFY2(faulty, qPrintable(volume.errorString()));

        verifyOneBox(MessageBox::Kind::Error, falhaXmlsText);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(!dm->ClientDataSet->controlsDisabled());
        QCOMPARE(dm->ClientDataSet->recNo(), stopRow);
        // The notes written before the fault whole, an older file as it was, nothing half-written, no
        // temporary file.
        QCOMPARE(tree(target), filesAfter);
        for (const QString& file : filesAfter) {
            if (file.endsWith(QLatin1Char('/')))
                continue;
            const QString key = QFileInfo(file).fileName().chopped(int(qstrlen("-Nfe.xml")));
            QCOMPARE(readAll(target + QLatin1Char('/') + file), key == kD ? oldContent : expectedXml(key));
        }

        // Sound again, a new try writes every authorized note and says so.
        QVERIFY2(volume.lift(), qPrintable(volume.errorString()));
        m_boxes.clear();
        STEP(openFolderPanel(target));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        verifyOneBox(MessageBox::Kind::Information, xmlsSalvosText);
        QCOMPARE(tree(target), QStringList({ fileD, fileE, fileA, fileC }));
        for (const QString& key : { kA, kC, kD, kE }) {
            const QString month
                = key == kD || key == kE ? QStringLiteral("012025") : QStringLiteral("022025");
            QCOMPARE(readAll(target + QLatin1Char('/') + month + QLatin1Char('/') + key + "-Nfe.xml"),
                expectedXml(key));
        }
    }
};

QTEST_MAIN(TestStorageFaults)
#include "tst_storagefaults.moc"
