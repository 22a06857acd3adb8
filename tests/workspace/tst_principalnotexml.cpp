// The saving of one note's XML from the main window's summary panel.
#include "PrincipalFixture.h"

// Drives the main window's summary panel with clicks and key presses and checks what reaches the
// disk. The tests run a search, pick a note by its key and ask for the panel; the save dialog then
// takes a path queued through FileDialog::queueAnswer, so the answer has to be queued before the
// click or key that saves. Results are read from the message boxes gathered in m_boxes, from
// whether Panel2 is still visible and from the files under dir(). Boxes pile up within a test, so
// one that saves twice clears m_boxes in between.
class TestPrincipalNoteXml : public PrincipalFixture
{
    Q_OBJECT

private slots:
    // k2 is the cancelled note among the fixture's four. F2 is pressed directly instead of calling
    // openSummary(), which the other tests use where the panel is expected to open; here the key
    // must end in one warning with Panel2 still hidden.
    void cancelledNoteIsRefused()
    {
        STEP(searchAll());
        STEP(selectNote(k2));
        STEP(pressKey(Qt::Key_F2));
        verifyOneBox(
            MessageBox::Kind::Warning, QStringLiteral("Não Permitido.\r\rNota Fiscal Eletrônica CANCELADA"));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    void saveNoteXml()
    {
        STEP(searchAll());
        STEP(selectNote(k1));
        STEP(openSummary());
        const QString target = dir() + QStringLiteral("/escolhido.xml");
        // The target already holds other bytes, so the comparison with xmlOf(k1) further down also
        // proves that the save replaces the old content instead of adding to it.
        STEP(writeFile(target, "OLD CONTENT"));
        FileDialog::queueAnswer(target);
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);

        // The request holds what the window proposed, independent of the queued answer. The
        // proposed name is the key plus "-Nfe" with no extension; the extension travels separately
        // as the default suffix.
        const FileDialog::SaveRequest request = FileDialog::lastSaveRequest();
        QCOMPARE(request.fileName, k1 + QStringLiteral("-Nfe"));
        QCOMPARE(request.title, QStringLiteral("Salvar XML Autorizado"));
        QCOMPARE(request.filter, QStringLiteral("Arquivos XML (*.xml)|*.xml"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("xml"));
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso!"));
        QCOMPARE(readAll(target), xmlOf(k1));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());

        // With the panel open, another row chosen in the grid is the one saved.
        m_boxes.clear();
        STEP(openSummary());
        // The selection moves after the panel has opened. A key remembered at opening time would
        // still propose k1's name and write k1's XML, and the checks below would fail.
        STEP(selectNote(k4));
        FileDialog::queueAnswer(target);
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        QCOMPARE(FileDialog::lastSaveRequest().fileName, k4 + QStringLiteral("-Nfe"));
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso!"));
        QCOMPARE(readAll(target), xmlOf(k4));
        // Both saves went to the same path, so a listing with this single name shows that neither
        // left a second or temporary file behind.
        QCOMPARE(tree(dir()), QStringList({ QStringLiteral("escolhido.xml") }));
    }

    // Without a mouse: F2 on the grid, Tab past the grid's header to the save picture, Space; the folder
    // panel's picture takes Enter.
    void keyboardSavesXmlFiles()
    {
        STEP(searchAll());
        STEP(selectNote(k1));
        STEP(openSummary());
        QTest::keyClick(grid()->view(), Qt::Key_Tab);
        // keyClick delivers its key to the widget it is given, focused or not. The focus is
        // therefore checked after each Tab; without that, a broken tab order would go unnoticed.
        QTRY_COMPARE(QApplication::focusWidget(), grid()->headerView());
        QTest::keyClick(grid()->headerView(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<ImageButton>(m_window.get(), "Image2"));
        // The DANFE's picture is the next stop.
        QTest::keyClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::Key_Tab);
        QTRY_COMPARE(
            QApplication::focusWidget(), widgetByName<ImageButton>(m_window.get(), "imgVisualizarDanfe"));
        // Going back shows that the DANFE picture can be left in both directions, and puts the
        // focus on the save picture again for the Space below.
        QTest::keyClick(widgetByName<ImageButton>(m_window.get(), "imgVisualizarDanfe"), Qt::Key_Backtab);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<ImageButton>(m_window.get(), "Image2"));
        const QString target = dir() + QStringLiteral("/teclado.xml");
        FileDialog::queueAnswer(target);
        QTest::keyClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::Key_Space);
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso!"));
        QCOMPARE(readAll(target), xmlOf(k1));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());

        m_boxes.clear();
        const QString folder = dir() + QStringLiteral("/pastas");
        QVERIFY(QDir().mkpath(folder));
        STEP(openFolderPanel(folder));
        widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")->setFocus();
        // isAncestorOf is false for the widget itself, so this waits until a child of
        // DirectoryEdit1 has the focus. The Tab that follows is sent to that child.
        QTRY_VERIFY(widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")
                        ->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<ImageButton>(m_window.get(), "Image5"));
        QTest::keyClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::Key_Return);
        QTRY_COMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Arquivos XML Salvo com Sucesso!"));
        // k1 is dated 05/01/2025, so its file is expected in a subfolder made of month and year,
        // 012025, which the test did not create itself.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/012025/") + k1 + QStringLiteral("-Nfe.xml")));
    }

    void saveNoteXmlWritesNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("null XML") << k3 << false;
        QTest::newRow("dialog cancelled") << k1 << true;
    }

    // Both rows get as far as the dialog, since the proposed name is checked even for the note
    // without XML. No box and a panel still open tell this outcome from a success, which closes
    // the panel, and from a failure, which reports an error.
    void saveNoteXmlWritesNothing()
    {
        QFETCH(QString, key);
        QFETCH(bool, cancel);
        STEP(searchAll());
        STEP(selectNote(key));
        STEP(openSummary());
        FileDialog::queueAnswer(cancel ? QString() : dir() + QStringLiteral("/nota.xml"));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        QCOMPARE(FileDialog::lastSaveRequest().fileName, key + QStringLiteral("-Nfe"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(tree(dir()), QStringList());
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    void saveNoteXmlFailure_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QStringList>("filesAfter");
        // The test creates both entries before saving, and tree() marks a folder with a trailing
        // slash. Finding the same list afterwards means the failed save neither added nor removed
        // anything.
        const QStringList before = { "nota.xml", "pasta/" };
        QTest::newRow("folder missing") << "naoexiste/nota.xml" << false << before;
        QTest::newRow("path of a folder") << "pasta" << false << before;
        QTest::newRow("existing file, disk refuses the bytes") << "nota.xml" << true << before;
    }

    void saveNoteXmlFailure()
    {
        QFETCH(QString, target);
        QFETCH(bool, fullDisk);
        QFETCH(QStringList, filesAfter);
        STEP(searchAll());
        STEP(selectNote(k1));
        STEP(openSummary());
        STEP(writeFile(dir() + QStringLiteral("/nota.xml"), "OLD CONTENT"));
        QVERIFY(QDir(dir()).mkdir(QStringLiteral("pasta")));
        FileDialog::queueAnswer(dir() + QLatin1Char('/') + target);
        {
            // The limit lives in its own block, so it covers the click and is gone before the
            // files are checked. It stays empty for the rows that fail because of their path.
            std::optional<SmallFileLimit> limit;
            if (fullDisk) {
                limit.emplace();
                QVERIFY(limit->ok());
            }
            QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        }
        // The general error report, with the system's text; the panel stays for another try.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY(!m_boxes[0].text.isEmpty());
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
        QCOMPARE(tree(dir()), filesAfter);
        // This matters most when nota.xml is itself the target: the old bytes must survive a save
        // that fails while writing.
        QCOMPARE(readAll(dir() + QStringLiteral("/nota.xml")), QByteArray("OLD CONTENT"));
    }

    void proposalOfAKeyWithSeparators_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("parent folders") << QStringLiteral("../../etc/passwd");
        QTest::newRow("both separators") << QStringLiteral("a/b\\c");
    }

    void proposalOfAKeyWithSeparators()
    {
        QFETCH(QString, key);
        insertNote(cnpjA, key, QStringLiteral("1,00"), QStringLiteral("APROVADA"), QDate(2025, 1, 7),
            QStringLiteral("10:00:00"), QStringLiteral("1"), QStringLiteral("1"), xmlOf(key));
        STEP(searchAll(Autorizadas));
        // Results come newest first, so the note of 7 January stands above k1 of 5 January. The
        // panel is opened without selecting a row, which relies on the first row being the current
        // one.
        QCOMPARE(keyAt(0), key);
        STEP(openSummary());
        FileDialog::queueAnswer(QString());
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        const QString proposed = FileDialog::lastSaveRequest().fileName;
        QVERIFY2(!proposed.contains(QLatin1Char('/')) && !proposed.contains(QLatin1Char('\\')),
            qPrintable(proposed));
        QVERIFY(proposed.endsWith(QStringLiteral("-Nfe")));
        // Joined to a folder, the proposal must name a file directly inside it; a remaining "../"
        // would resolve to a different folder.
        QCOMPARE(QFileInfo(QDir(dir()).filePath(proposed + QStringLiteral(".xml"))).absolutePath(), dir());
    }
};

QTEST_MAIN(TestPrincipalNoteXml)
#include "tst_principalnotexml.moc"
