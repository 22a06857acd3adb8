// The export of the main window's result list.
#include "PrincipalFixture.h"

// Runs the result list's export through the window's own button and judges it by the files on
// disk, the recorded dialog request and the message shown. The format comes from the radio button,
// the path from an answer queued beforehand, and the folder is then compared as a whole so that
// stray files show up. The tests also hold the export to leaving the result's rows in place, and a
// failed one to leaving the folder as it was.
class TestPrincipalExport : public PrincipalFixture
{
    Q_OBJECT

private slots:
    // The two ways to have no rows differ: before a search there is no result yet, after an empty
    // one there is a result with nothing in it. Both must end in the same warning.
    void exportNeedsRows_data()
    {
        QTest::addColumn<bool>("emptySearch");
        QTest::newRow("nothing searched") << false;
        QTest::newRow("empty result") << true;
    }

    void exportNeedsRows()
    {
        QFETCH(bool, emptySearch);
        if (emptySearch) {
            STEP(chooseCompany(loja));
            search(Todas, rangeFrom, rangeTo);
            // Confirms that the search ran and found nothing, otherwise this row would silently
            // repeat the other one.
            QCOMPARE(m_window->statusPanelText(1), semDadosText);
        }
        // A dummy request leaves a known title as the last one recorded and uses up the empty
        // answer queued for it. If the export opened its dialog, that title would be overwritten
        // and the last check would fail.
        FileDialog::SaveRequest sentinel;
        sentinel.title = QStringLiteral("sentinela");
        FileDialog::queueAnswer(QString());
        FileDialog::getSaveFileName(nullptr, sentinel);

        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        verifyOneBox(MessageBox::Kind::Warning, QStringLiteral("Consulta não Retornou Dados!"));
        QCOMPARE(FileDialog::lastSaveRequest().title, QStringLiteral("sentinela"));
    }

    // The chosen column is what the user types and written is the file expected on disk. They
    // differ because the format decides the extension: lista gains one, and lista.txt saved as
    // Excel becomes lista.xls.
    void exportList_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        const QString excel = QStringLiteral("Planilha de Cálculo Excel (*.xls) | *.xls");
        const QString html = QStringLiteral("Arquivos HTML (*.html) | *.html");
        const QString text = QStringLiteral("Arquivos Texto | *.txt");
        QTest::newRow("Excel") << QStringLiteral("RadioButton3") << QStringLiteral("lista") << excel
                               << QStringLiteral("lista.xls");
        QTest::newRow("Excel, name chosen with .txt")
            << QStringLiteral("RadioButton3") << QStringLiteral("lista.txt") << excel
            << QStringLiteral("lista.xls");
        QTest::newRow("HTML") << QStringLiteral("RadioButton4") << QStringLiteral("lista") << html
                              << QStringLiteral("lista.html");
        QTest::newRow("Texto, name chosen with .xls")
            << QStringLiteral("rb3") << QStringLiteral("lista.xls") << text << QStringLiteral("lista.txt");
    }

    void exportList()
    {
        QFETCH(QString, radio);
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        STEP(searchAll());
        // Puts the current record on a row other than the first or last, so that an export that
        // moves the cursor without restoring it is caught at the end.
        STEP(selectNote(k3));
        m_window->findChild<QRadioButton*>(radio)->click();
        // The old file stands under the final name, not the chosen one, so the export has to
        // replace it even where the extension was changed.
        STEP(writeFile(dir() + QLatin1Char('/') + written, "OLD CONTENT"));
        const QString chosenPath = dir() + QLatin1Char('/') + chosen;
        FileDialog::queueAnswer(chosenPath);

        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        QCOMPARE(FileDialog::lastSaveRequest().filter, filter);
        QCOMPARE(FileDialog::lastSaveRequest().title, QStringLiteral("Salvar - Quelbor"));
        // The message quotes the path as the dialog returned it, hence chosenPath here and written
        // in the checks of the folder.
        verifyOneBox(
            MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso em ") + chosenPath);
        // Comparing the whole folder also rules out a second file under the chosen name or a
        // leftover temporary one.
        QCOMPARE(tree(dir()), QStringList({ written }));
        const QByteArray bytes = readAll(dir() + QLatin1Char('/') + written);
        if (written.endsWith(QLatin1String(".xls"))) {
            // The Excel file is binary, so only its leading bytes are checked. The other formats
            // can be searched for the heading and the keys as text.
            QVERIFY(bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
        } else {
            QVERIFY(bytes.contains("Chave NFE"));
            for (const QString& key : { k1, k2, k3, k4 })
                QVERIFY(bytes.contains(key.toLatin1()));
        }
        // Five line ends make one heading line plus the four notes, the last line being terminated
        // too.
        if (written.endsWith(QLatin1String(".txt")))
            QCOMPARE(bytes.count("\r\n"), 5);
        // The result is as it was.
        QCOMPARE(resultKeys(), QStringList({ k1, k2, k3, k4 }));
        QCOMPARE(dm->ClientDataSet->recNo(), rowOfKey(k3));
    }

    // A disk that refuses the bytes halfway: the failure is reported, the file that stood under the name is
    // intact and nothing else is left in the folder.
    void exportIntoAFullDisk_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("written");
        QTest::newRow("Excel") << QStringLiteral("RadioButton3") << QStringLiteral("lista.xls");
        QTest::newRow("HTML") << QStringLiteral("RadioButton4") << QStringLiteral("lista.html");
        QTest::newRow("Texto") << QStringLiteral("rb3") << QStringLiteral("lista.txt");
    }

    void exportIntoAFullDisk()
    {
        QFETCH(QString, radio);
        QFETCH(QString, written);
        STEP(searchAll());
        m_window->findChild<QRadioButton*>(radio)->click();
        STEP(writeFile(dir() + QLatin1Char('/') + written, "OLD CONTENT"));
        FileDialog::queueAnswer(dir() + QLatin1Char('/') + written);
        {
            // The inner block limits the life of the restriction to the export alone; the checks
            // after it run without it. The ok() check makes sure that the limit is really in
            // force, since without it the export would simply succeed.
            SmallFileLimit limit;
            QVERIFY(limit.ok());
            widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        }
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        // The wording of the error is left open; what matters is that a failure is never announced
        // as a saved file.
        QVERIFY(!m_boxes[0].text.startsWith(QStringLiteral("Arquivo Salvo")));
        QCOMPARE(tree(dir()), QStringList({ written }));
        // The old bytes survive only if the new content does not go straight over the existing
        // file.
        QCOMPARE(readAll(dir() + QLatin1Char('/') + written), QByteArray("OLD CONTENT"));
        QCOMPARE(resultKeys(), QStringList({ k1, k2, k3, k4 }));
    }

    // Two exports in a row: the first succeeds and sets the remembered place, the second fails
    // because its folder does not exist. No format is clicked, so this one uses the window's
    // initial choice.
    void exportRemembersThePlaceAndReportsFailures()
    {
        STEP(searchAll());
        const QString first = dir() + QStringLiteral("/lista.xls");
        FileDialog::queueAnswer(first);
        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        QCOMPARE(m_boxes.size(), 1);
        m_boxes.clear();

        FileDialog::queueAnswer(dir() + QStringLiteral("/naoexiste/lista"));
        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        // The request recorded now is the second dialog's, so its folder and file name show what
        // the first export left behind.
        QCOMPARE(FileDialog::lastSaveRequest().directory, dir());
        QCOMPARE(FileDialog::lastSaveRequest().fileName, QStringLiteral("lista.xls"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY(!m_boxes[0].text.startsWith(QStringLiteral("Arquivo Salvo")));
        // The failed export neither creates the missing folder nor touches the first file.
        QCOMPARE(tree(dir()), QStringList({ "lista.xls" }));
    }
};

QTEST_MAIN(TestPrincipalExport)
#include "tst_principalexport.moc"
