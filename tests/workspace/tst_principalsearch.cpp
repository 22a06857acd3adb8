// The main window's notes search: its checks of the inputs, its results, the exact comparisons and the
// number box.
#include "PrincipalFixture.h"

// Checks the notes search from the typed inputs to the rows on screen. Most tests fill in company,
// status, number and dates, start the search and compare the keys in the data set or the grid, the
// text of status panel 1 and the message boxes. Others change the tables first, through insertNote
// or TestDatabase, or ask the database how it would run the statement. Two kinds of trouble are
// kept apart: inputs refused by a check leave the previous result open and untouched, while a
// search that fails closes it and empties the grid.
class TestPrincipalSearch : public PrincipalFixture
{
    Q_OBJECT

private slots:
    void searchChecks_data()
    {
        QTest::addColumn<bool>("companyChosen");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("final");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("warning"); // empty: the search runs
        QTest::addColumn<QString>("focused"); // or, when the search runs, status panel 1 after it
        const QDate today = Clock::today();
        // A date box holding this day counts as not filled in, and gets its own warning for each
        // of the two boxes. An empty box is different: it reads as today, as rows further down
        // show.
        const QString zero = QStringLiteral("30/12/1899");
        const QString later = QStringLiteral("Data Inicial, Maior que a Data Final !");
        const QString interval = QStringLiteral("Intervalo de Datas NÃO Pode Ser Maior Que 15 Dias !");
        QTest::newRow("no company") << false << dmy(rangeFrom) << dmy(rangeTo) << QString()
                                    << QStringLiteral("Empresa não Selecionada!") << "cxLookupComboBox1";
        QTest::newRow("initial date is day zero")
            << true << zero << dmy(rangeTo) << QString() << QStringLiteral("Data Inicial Não Informada!")
            << "DateEdit1";
        QTest::newRow("final date is day zero") << true << dmy(rangeFrom) << zero << QString()
                                                << QStringLiteral("Data Final Não Informada!") << "DateEdit2";
        // The typed number does not lift the date checks: 08/01 to 07/01 is refused although the
        // search also asks for note 12.
        QTest::newRow("final before initial, number typed") << true << "08/01/2025"
                                                            << "07/01/2025"
                                                            << "12" << later << "DateEdit1";
        // With the initial date read as today and the final one set to yesterday, the range runs
        // backwards by one day. The warning is therefore the one about order, not the one about a
        // missing date.
        QTest::newRow("empty initial reads as today, after the final")
            << true << "" << dmy(today.addDays(-1)) << QString() << later << "DateEdit1";
        // 17 - 1 = 16 days, one over the limit, so this is the smallest range that is refused.
        QTest::newRow("16 days apart") << true << "01/01/2025"
                                       << "17/01/2025" << QString() << interval << "DateEdit1";
        // 16 - 1 = 15 days, exactly the limit, which still passes. The difference between the
        // dates is what counts, not the 16 calendar days the range touches.
        QTest::newRow("15 days apart") << true << "01/01/2025"
                                       << "16/01/2025" << QString() << QString() << comDadosText + "00001";
        // This is k1's own date at both ends, so finding one note proves that the range includes
        // its first and its last day.
        QTest::newRow("same day") << true << "05/01/2025"
                                  << "05/01/2025" << QString() << QString() << comDadosText + "00001";
        QTest::newRow("empty initial reads as today")
            << true << "" << dmy(today) << QString() << QString() << semDadosText;
        QTest::newRow("invalid initial reads as today")
            << true << "xx/yy" << dmy(today) << QString() << QString() << semDadosText;
    }

    void searchChecks()
    {
        QFETCH(bool, companyChosen);
        QFETCH(QString, initial);
        QFETCH(QString, final);
        QFETCH(QString, number);
        QFETCH(QString, warning);
        QFETCH(QString, focused);

        // A previous result, which refused checks must leave as it is.
        STEP(searchAll());
        const QString previousStatus = m_window->statusPanelText(1);
        QCOMPARE(previousStatus, comDadosText + QStringLiteral("00004"));
        if (!companyChosen)
            widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1")->clear();

        // The earlier result includes the cancelled k2, so it was not limited to authorised notes.
        // Asking for them now means that a search which ran in spite of a refusal would show up as
        // changed keys and a changed count.
        widgetByName<QComboBox>(m_window.get(), "ComboBox1")->setCurrentIndex(Autorizadas);
        widgetByName<DateEdit>(m_window.get(), "DateEdit1")->setText(initial);
        widgetByName<DateEdit>(m_window.get(), "DateEdit2")->setText(final);
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setText(number);
        // The focus starts on a box that no row expects to be focused. Finding it on the box at
        // fault afterwards proves that the refusal moved it there.
        widgetByName<QComboBox>(m_window.get(), "ComboBox1")->setFocus();
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();

        if (warning.isEmpty()) {
            QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
            QVERIFY(dm->ClientDataSet->active());
            QCOMPARE(m_window->statusPanelText(1), focused);
            return;
        }
        verifyOneBox(MessageBox::Kind::Warning, warning);
        QWidget* expected = m_window->findChild<QWidget*>(focused);
        QVERIFY(expected);
        // DateEdit is a composite widget whose inner line editor takes the focus, so that editor
        // is what the focus widget has to be compared with.
        if (auto* date = qobject_cast<DateEdit*>(expected))
            expected = date->lineEdit();
        QTRY_COMPARE(QApplication::focusWidget(), expected);
        QVERIFY(dm->ClientDataSet->active());
        QCOMPARE(resultKeys(), QStringList({ k1, k2, k3, k4 }));
        QCOMPARE(m_window->statusPanelText(1), previousStatus);
    }

    void searchResults_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("AUTORIZADAS") << padaria << int(Autorizadas) << QString()
                                     << QStringList({ k1, k3, k4 }) << comDadosText + "00003";
        QTest::newRow("CANCELADAS") << padaria << int(Canceladas) << QString() << QStringList({ k2 })
                                    << comDadosText + "00001";
        QTest::newRow("TODAS, newest first by date, then time")
            << padaria << int(Todas) << QString() << QStringList({ k1, k2, k3, k4 })
            << comDadosText + "00004";
        // k1 is found by "00012" as well as by "12" in the next row, so zeros in front make no
        // difference to the number asked for.
        QTest::newRow("number with zeros in front") << padaria << int(Todas) << QStringLiteral("00012")
                                                    << QStringList({ k1 }) << comDadosText + "00001";
        QTest::newRow("number without zeros") << padaria << int(Autorizadas) << QStringLiteral("12")
                                              << QStringList({ k1 }) << comDadosText + "00001";
        // Note 13 exists but is cancelled. The number narrows the chosen status and does not
        // override it, so nothing is found.
        QTest::newRow("number of a cancelled note, authorized asked")
            << padaria << int(Autorizadas) << QStringLiteral("13") << QStringList() << semDadosText;
        QTest::newRow("company without notes")
            << loja << int(Todas) << QString() << QStringList() << semDadosText;
    }

    void searchResults()
    {
        QFETCH(QString, company);
        QFETCH(int, status);
        QFETCH(QString, number);
        QFETCH(QStringList, keys);
        QFETCH(QString, statusText);

        STEP(chooseCompany(company));
        search(status, rangeFrom, rangeTo, number);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(dm->ClientDataSet->active());
        // The keys are compared in order, first in the data set and then in the grid, so a row
        // lost or moved between the two is caught as well.
        QCOMPARE(resultKeys(), keys);
        QCOMPARE(gridKeys(), keys);
        QCOMPARE(m_window->statusPanelText(1), statusText);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
    }

    // A legacy server compares without regard to case, accents and trailing blanks; statuses and company
    // numbers are compared exactly all the same, so a note stored in another form is listed by no search.
    void searchComparesExactly_data()
    {
        // The expected keys are those searchResults gives for the same three statuses, so none of
        // the notes added by the test may appear.
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("AUTORIZADAS") << int(Autorizadas) << QStringList({ k1, k3, k4 });
        QTest::newRow("CANCELADAS") << int(Canceladas) << QStringList({ k2 });
        QTest::newRow("TODAS") << int(Todas) << QStringList({ k1, k2, k3, k4 });
    }

    void searchComparesExactly()
    {
        QFETCH(int, status);
        QFETCH(QStringList, keys);
        const QDate day(2025, 1, 7);
        int n = 0;
        // Adds a note that differs from a findable one only in its company number or status. The
        // counter is captured by reference, so every call gets a key of its own, SOLTA-1 to
        // SOLTA-10 for the ten calls below.
        auto odd = [&](const QString& cnpj, const QString& tipo) {
            insertNote(cnpj, QStringLiteral("SOLTA-%1").arg(++n), QStringLiteral("1,00"), tipo, day,
                QStringLiteral("11:00:00"), QStringLiteral("90"), QStringLiteral("1"), xmlOf(k1));
        };
        // The spellings vary one thing at a time: letter case, a blank at the end, an accent, a
        // blank in front. The list has accented letters, so it must be read as UTF-8; read as
        // Latin-1, each of them would become two characters.
        for (const char* tipo : { "Aprovada", "aprovada", "APROVADA ", "Cancelada", "CANCELADA ", "APROVADÁ",
                 "CANCELADÁ", " APROVADA" })
            odd(cnpjA, QString::fromUtf8(tipo));
        // Here the status is spelled correctly and only the company number has a blank at its end,
        // so these two notes test the company comparison alone.
        odd(cnpjA + QLatin1Char(' '), QStringLiteral("APROVADA"));
        odd(cnpjA + QLatin1Char(' '), QStringLiteral("CANCELADA"));
        // Company B's number is stored with small letters; the same number in capitals is another company.
        insertNote(QStringLiteral("AB.222.222/0001-91"), QStringLiteral("CAIXA-ALTA"), QStringLiteral("1,00"),
            QStringLiteral("APROVADA"), day, QStringLiteral("11:00:00"), QStringLiteral("91"),
            QStringLiteral("1"), xmlOf(k1));

        STEP(chooseCompany(padaria));
        search(status, rangeFrom, rangeTo);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QCOMPARE(resultKeys(), keys);

        STEP(chooseCompany(acougue));
        search(status, rangeFrom, rangeTo);
        // If letter case were ignored, CAIXA-ALTA would be listed beside OUTRA-EMPRESA. Company B
        // has no cancelled note, so that status gives an empty list.
        QCOMPARE(resultKeys(),
            status == Canceladas ? QStringList() : QStringList({ QStringLiteral("OUTRA-EMPRESA") }));
    }

    void companyNumbersJoinExactly()
    {
        // The link names company B in capitals: on a legacy collation it would still join its register row.
        TestDatabase::exec(QStringLiteral("update VINCULO set CNP_EMPRESA = 'AB.222.222/0001-91 ' where "
                                          "CNP_EMPRESA = 'ab.222.222/0001-91'"));
        // The handler is called directly, after the link has been changed. The boxes it may raise
        // are not the subject here, so they are dropped.
        m_window->SpeedButton1Click();
        m_boxes.clear();
        // The count guards the loop below, which would pass without checking anything if the query
        // were empty.
        QCOMPARE(dm->qryEmpresa->recordCount(), 2);
        for (int row = 0; row < dm->qryEmpresa->recordCount(); ++row) {
            const QString name = dm->qryEmpresa->cell(row, dm->qryEmpresaNOME_CLIENTE->index()).toString();
            QVERIFY2(name != acougue, qPrintable(name));
        }
    }

    // The exact comparison must not cost the index: the notes search still reads the company's notes by it.
    void searchKeepsTheCompanyIndex()
    {
        // On a table of a few rows the optimizer may prefer a full scan, so 2000 notes are added
        // to make the index worth using. seq_1_to_2000 is a table MariaDB's Sequence engine
        // supplies by name. lpad also cuts to three characters, so 7 gives 99.999.007/0001-91 and
        // 1000 gives 99.999.100/0001-91; company numbers repeat, but the keys K1 to K2000 do not.
        TestDatabase::exec(QStringLiteral(
            "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, NUMERO) "
            "select concat('99.999.', lpad(seq, 3, '0'), '/0001-91'), concat('K', seq), '1,00', 'APROVADA', "
            "'2025-01-02', '10:00:00', '1' from seq_1_to_2000"));
        // Refreshes the table's statistics, so that the plan is chosen with the new rows taken
        // into account.
        TestDatabase::exec(QStringLiteral("analyze table DETALHE_NOTA"));
        DataSet& result = *dm->ClientDataSet;
        NotesSearch::Input input;
        input.companyKey = cnpjA;
        input.companyText = padaria;
        input.statusIndex = Todas;
        input.initialDate = rangeFrom;
        input.finalDate = rangeTo;
        // prepare() is called without the window, since only the statement it puts into the data
        // set is needed here.
        NotesSearch::prepare(result, input);
        QString statement = result.commandText();
        // The explain is sent as plain text, so the named parameters are replaced by quoted
        // values. With all statuses and no number these three are enough; a placeholder added to
        // the statement later has to be replaced here too, or the explain will fail.
        statement.replace(QStringLiteral(":CNPJ"), quoted(cnpjA))
            .replace(QStringLiteral(":DATAI"), quoted(rangeFrom.toString(Qt::ISODate)))
            .replace(QStringLiteral(":DATAF"), quoted(rangeTo.toString(Qt::ISODate)));
        const QString plan
            = TestDatabase::scalar(QStringLiteral("explain format=json ") + statement).toString();
        // Looks for the index as the chosen "key". Its name alone would not do, because a plan
        // also lists indexes it considered and did not use under "possible_keys".
        QVERIFY2(plan.contains(QStringLiteral("\"key\": \"idx_detalhe_nota_cnpj_data\"")), qPrintable(plan));
    }

    // One row breaks the database side, the other two the number. Neither number could be typed,
    // as numberKeyFilter shows, so they stand for text that reached the box another way.
    void failedSearch_data()
    {
        QTest::addColumn<bool>("breakNotes");
        QTest::addColumn<QString>("number");
        QTest::newRow("notes table missing") << true << QString();
        QTest::newRow("pasted letters in the number") << false << QStringLiteral("1a");
        QTest::newRow("pasted sign and digits") << false << QStringLiteral("+-12");
    }

    void failedSearch()
    {
        QFETCH(bool, breakNotes);
        QFETCH(QString, number);

        STEP(searchAll());
        if (breakNotes)
            TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA to DETALHE_NOTA_FORA"));
        // A failing check returns from the test at once. The guard then still gives the table its
        // name back, so it does not stay renamed.
        auto restore = qScopeGuard([breakNotes] {
            if (breakNotes)
                TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA_FORA to DETALHE_NOTA"));
        });

        search(Todas, rangeFrom, rangeTo, number);
        verifyOneBox(MessageBox::Kind::Error, falhaBuscaText);
        // Unlike a refused check, a failed search must not leave the earlier four notes on screen,
        // where they would pass for the answer to the new inputs.
        QVERIFY(!dm->ClientDataSet->active());
        QCOMPARE(grid()->viewDataRowCount(), 0);
        QCOMPARE(m_window->statusPanelText(1), buscandoText);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        // The inputs stay as they were entered, the faulty number included, so they can be
        // corrected instead of typed again.
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), number);
        QCOMPARE(widgetByName<QComboBox>(m_window.get(), "ComboBox1")->currentIndex(), int(Todas));
        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit1")->date(), rangeFrom);
        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit2")->date(), rangeTo);

        // The accountant can search again once the cause is gone.
        restore.dismiss();
        // The guard has been dismissed, so the table is renamed here by hand. Left armed, it would
        // try the same rename again at the end of the test, when the old name no longer exists.
        if (breakNotes)
            TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA_FORA to DETALHE_NOTA"));
        m_boxes.clear();
        search(Todas, rangeFrom, rangeTo, QStringLiteral("12"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(gridKeys(), QStringList({ k1 }));
    }

    void numberKeyFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters between digits") << QStringLiteral("1a2b") << QStringLiteral("12");
        QTest::newRow("signs, blanks and separators") << QStringLiteral("-1 2.3,4") << QStringLiteral("1234");
        QTest::newRow("at most five digits") << QStringLiteral("1234567") << QStringLiteral("12345");
        // The backspace is sent as a key among the digits: 12 loses its 2, then 3 is added, giving
        // 13. A filter that let through digits alone would leave 123.
        QTest::newRow("backspace passes") << QStringLiteral("12\b3") << QStringLiteral("13");
    }

    void numberKeyFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "Edit1"));
        // The characters go in one key press at a time, so each passes the box's key handling;
        // setText would go around it.
        QTest::keyClicks(widgetByName<QLineEdit>(m_window.get(), "Edit1"), typed);
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), expected);
        // Enter moves on to the next input, as Tab would.
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "Edit1"), Qt::Key_Return);
        QTRY_COMPARE(
            QApplication::focusWidget(), widgetByName<DateEdit>(m_window.get(), "DateEdit1")->lineEdit());
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), expected);
        QVERIFY(m_boxes.isEmpty());
    }

    void numberBoxKeepsItsEditingKeys()
    {
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setText(QStringLiteral("123"));
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "Edit1"));
        // setText leaves the cursor at the end, where Delete has nothing to remove. From position
        // 0 it takes the 1 out of 123 and leaves 23.
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setCursorPosition(0);
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "Edit1"), Qt::Key_Delete);
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), QStringLiteral("23"));
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "Edit1"), Qt::Key_Tab);
        QTRY_COMPARE(
            QApplication::focusWidget(), widgetByName<DateEdit>(m_window.get(), "DateEdit1")->lineEdit());
        // Qt reports Shift+Tab as the key Backtab with the Shift modifier, so both are given here
        // to match a real key press.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "Edit1"));
    }
};

QTEST_MAIN(TestPrincipalSearch)
#include "tst_principalsearch.moc"
