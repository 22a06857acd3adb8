// The main window's XML files saved into month folders.
#include "PrincipalFixture.h"

// Exercises the panel that saves the result's XML into one folder per month, named month then
// year, such as 012025. A search fills the result, the panel takes a target, and the click on
// Image5 walks the records and writes the files. The walk processes messages as it goes, so
// callbacks hooked to the appearance of a file can look at the window, click or close the result
// in the middle of it. Afterwards the tests check the files, the panels, the record position and
// that the grid is linked to the result again.
class TestPrincipalFolders : public PrincipalFixture
{
    Q_OBJECT

private slots:
    void folderPanelNeedsRows_data()
    {
        QTest::addColumn<bool>("emptySearch");
        QTest::newRow("nothing searched") << false;
        QTest::newRow("empty result") << true;
    }

    void folderPanelNeedsRows()
    {
        QFETCH(bool, emptySearch);
        if (emptySearch) {
            STEP(chooseCompany(loja));
            search(Todas, rangeFrom, rangeTo);
            QCOMPARE(m_window->statusPanelText(1), semDadosText);
        }
        // Unlike the export, this button gives no message when there are no rows: the panel just
        // stays closed.
        widgetByName<QPushButton>(m_window.get(), "cxButton5")->click();
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(m_boxes.isEmpty());
    }

    void folderTargetRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing folder") << "naoexiste";
        QTest::newRow("a file") << "arquivo.txt";
    }

    void folderTargetRefused()
    {
        QFETCH(QString, target);
        STEP(searchAll());
        STEP(writeFile(dir() + QStringLiteral("/arquivo.txt"), "x"));
        // An empty target is passed on as it is. Joined to dir() it would become the path of an
        // existing folder and the case would test nothing.
        STEP(openFolderPanel(target.isEmpty() ? QString() : dir() + QLatin1Char('/') + target));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        verifyOneBox(MessageBox::Kind::Warning, QStringLiteral("Diretório Inválido ou Não Existe!"));
        // The panel stays open so that the path can be corrected, and the wait panel must not have
        // been left showing. Image6 then closes the panel without saving.
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QCOMPARE(tree(dir()), QStringList({ "arquivo.txt" }));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image6"), Qt::LeftButton);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
    }

    void saveXmlFolders_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("files");
        // Sorted by name, which puts k4 before k3, although the walk reaches k3 first. The k2 note
        // is cancelled and therefore absent even from a search for all.
        const QStringList authorized = { "012025/" + k1 + "-Nfe.xml", "122024/" + k4 + "-Nfe.xml",
            "122024/" + k3 + "-Nfe.xml" }; // as the folder lists them
        QTest::newRow("TODAS: the authorized notes of two months") << int(Todas) << QString() << authorized;
        QTest::newRow("AUTORIZADAS, target typed with a slash at the end")
            << int(Autorizadas) << "/" << authorized;
        // With no authorised note in the result, the walk still ends with the success message and
        // creates no month folder.
        QTest::newRow("CANCELADAS: nothing to write") << int(Canceladas) << QString() << QStringList();
    }

    void saveXmlFolders()
    {
        QFETCH(int, status);
        QFETCH(QString, suffix);
        QFETCH(QStringList, files);
        STEP(searchAll(status));
        const int rows = dm->ClientDataSet->recordCount();
        STEP(openFolderPanel(dir() + suffix));

        // Seen from the walk's own message processing, once the first file is written.
        bool observed = false;
        // The starting values are chosen to fail: -2 is neither a row nor the -1 that a closed
        // result reports, so a callback that did not run cannot pass for one that did.
        bool waitShown = false;
        bool folderPanelHidden = false;
        int gridRowDuringWalk = -2;
        int rowDuringWalk = -2;
        // Without an expected file there is nothing to wait for, so the cancelled case skips both
        // the callback and its checks.
        if (!files.isEmpty()) {
            onceFileExists(dir() + QLatin1Char('/') + files.first(), [&] {
                observed = true;
                waitShown = widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible();
                folderPanelHidden = !widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible();
                gridRowDuringWalk = grid()->focusedSourceRow();
                rowDuringWalk = dm->ClientDataSet->recNo();
            });
        }
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);

        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivos XML Salvo com Sucesso!"));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QCOMPARE(tree(dir()), files);
        for (const QString& file : files) {
            // Cutting the 8 characters of -Nfe.xml off the file name gives back the note's key.
            const QString key = QFileInfo(file).fileName().chopped(int(qstrlen("-Nfe.xml")));
            // The k3 note has no stored XML, yet as an authorised note it still gets a file, of
            // zero bytes.
            QCOMPARE(readAll(dir() + QLatin1Char('/') + file), key == k3 ? QByteArray() : xmlOf(key));
        }
        if (!files.isEmpty()) {
            QVERIFY(observed);
            QVERIFY(waitShown);
            QVERIFY(folderPanelHidden);
            // The record had moved past row 0 while the grid still stood on it: the grid is
            // detached during the walk and does not repaint for each note.
            QVERIFY2(rowDuringWalk > 0, "the walk had moved on");
            QCOMPARE(gridRowDuringWalk, 0); // the grid did not follow it
        }
        QVERIFY(!dm->ClientDataSet->controlsDisabled());
        // The walk ends on the last record, so four rows leave it at 3. The grid catches up
        // through the event loop, hence the waiting comparison for it.
        QCOMPARE(dm->ClientDataSet->recNo(), rows - 1);
        QTRY_COMPARE(grid()->focusedSourceRow(), rows - 1);
    }

    void saveXmlFoldersReplacesExistingFiles()
    {
        STEP(searchAll());
        // The month folder already exists with a file to be overwritten and an unrelated one,
        // which must survive.
        QVERIFY(QDir(dir()).mkdir(QStringLiteral("012025")));
        STEP(writeFile(dir() + QStringLiteral("/012025/") + k1 + QStringLiteral("-Nfe.xml"), "OLD CONTENT"));
        STEP(writeFile(dir() + QStringLiteral("/012025/outro.txt"), "kept"));
        STEP(openFolderPanel(dir()));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivos XML Salvo com Sucesso!"));
        QCOMPARE(readAll(dir() + QStringLiteral("/012025/") + k1 + QStringLiteral("-Nfe.xml")), xmlOf(k1));
        QCOMPARE(readAll(dir() + QStringLiteral("/012025/outro.txt")), QByteArray("kept"));
        // The three notes' files plus outro.txt.
        QCOMPARE(tree(dir()).size(), 4);
    }

    // The click aims at row 3 while the walk is near the start. If it moved the record, the walk
    // would jump past k3 and its file would be missing from the tree.
    void clickInTheGridDuringTheWalk()
    {
        STEP(searchAll());
        STEP(openFolderPanel(dir()));
        // The accountant clicks the last row while the first notes are being written.
        onceFileExists(dir() + QStringLiteral("/012025/") + k1 + QStringLiteral("-Nfe.xml"),
            [this] { clickGridRow(rowOfKey(k4)); });
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivos XML Salvo com Sucesso!"));
        QCOMPARE(tree(dir()),
            QStringList(
                { "012025/" + k1 + "-Nfe.xml", "122024/" + k4 + "-Nfe.xml", "122024/" + k3 + "-Nfe.xml" }));
        QCOMPARE(dm->ClientDataSet->recNo(), 3);
        QTRY_COMPARE(grid()->focusedSourceRow(), 3);
    }

    // filesAfter shows that a failure keeps what was written before it and stops the walk there.
    // With a bad key the rows are k1, k2, k3, the bad one and k4, so the result stays on row 3 and
    // k4 is never written. With the file named 122024 in the way, k3 on row 2 is the first to
    // fail.
    void saveXmlFoldersFailure_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QStringList>("filesAfter");
        QTest::addColumn<int>("stopRow"); // where the result stays; -1: closed
        const QString first = "012025/" + k1 + "-Nfe.xml";
        const QString third = "122024/" + k3 + "-Nfe.xml";
        QTest::newRow("key leaving the folder") << "../../fora" << QStringList({ first, third }) << 3;
        QTest::newRow("key with a separator") << "x/y" << QStringList({ first, third }) << 3;
        QTest::newRow("month folder name taken by a file") << "file" << QStringList({ first, "122024" }) << 2;
        QTest::newRow("result closed during the walk") << "close" << QStringList({ first }) << -1;
        QTest::newRow("result closed before the click") << "closed" << QStringList() << -1;
    }

    void saveXmlFoldersFailure()
    {
        QFETCH(QString, cause);
        QFETCH(QStringList, filesAfter);
        QFETCH(int, stopRow);
        // Two levels deep on purpose: from a month folder, ../../fora leads to alvo, which is
        // outside the target but still inside dir(), where the check below would find it.
        const QString target = dir() + QStringLiteral("/alvo/destino");
        QVERIFY(QDir().mkpath(target));
        // Only the two causes that are used as note keys contain a slash; the others are plain
        // words that select a branch further down.
        const bool badKey = cause.contains(QLatin1Char('/'));
        if (badKey) {
            // Between k3 and k4 in the walk's order.
            insertNote(cnpjA, cause, QStringLiteral("1,00"), QStringLiteral("APROVADA"), QDate(2024, 12, 29),
                QStringLiteral("10:00:00"), QStringLiteral("1"), QStringLiteral("1"), xmlOf(k1));
        }
        STEP(searchAll());
        if (cause == QLatin1String("file"))
            STEP(writeFile(target + QStringLiteral("/122024"), QByteArray()));
        STEP(openFolderPanel(target));
        if (cause == QLatin1String("close")) {
            // Waits for the k1 file, so the result is closed under a walk that has already begun.
            onceFileExists(
                target + QLatin1Char('/') + filesAfter.first(), [] { dm->ClientDataSet->close(); });
        } else if (cause == QLatin1String("closed")) {
            // Choosing another company closes the result but leaves the folder panel open, so the
            // save button can still be clicked with nothing behind it.
            STEP(chooseCompany(padaria));
            QVERIFY(!dm->ClientDataSet->active());
            QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        }

        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        // Every cause gives the same error text, and both panels close, unlike a refused target,
        // which leaves the folder panel open.
        verifyOneBox(MessageBox::Kind::Error, falhaXmlsText);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(!dm->ClientDataSet->controlsDisabled());
        QCOMPARE(dm->ClientDataSet->recNo(), stopRow);
        QCOMPARE(tree(target), filesAfter);
        QCOMPARE(tree(dir()).filter(QStringLiteral("fora")), QStringList());
        // When no file was written, the empty target folder itself is the one entry left, hence
        // the minimum of 1.
        QCOMPARE(tree(dir()).size(), qMax(filesAfter.size(), 1));

        // A new search afterwards fills the grid and follows the rows as before.
        m_boxes.clear();
        // Even after a walk cut short, the grid must be attached to the result again: the search
        // fills it, and a click on row 2 moves the record there. The note with the bad key stays
        // in the database and makes the count 5.
        search(Todas, rangeFrom, rangeTo);
        QVERIFY(m_boxes.isEmpty());
        const int rows = badKey ? 5 : 4;
        QCOMPARE(dm->ClientDataSet->recordCount(), rows);
        QCOMPARE(grid()->viewDataRowCount(), rows);
        STEP(clickGridRow(2));
        QTRY_COMPARE(dm->ClientDataSet->recNo(), 2);
    }
};

QTEST_MAIN(TestPrincipalFolders)
#include "tst_principalfolders.moc"
