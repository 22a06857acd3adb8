// The main window as it opens, the choice of a linked company, the refresh of the list, the account watch
// and what a screen reader announces.
#include "PrincipalFixture.h"

// Drives the portal's main window through its named widgets and compares what it shows with
// literal texts, with the database state and with the message boxes collected in m_boxes. Where a
// test has a partner ending in _data, Qt Test runs it once for each row and QFETCH reads the
// columns by name. Tests prepare the window or the tables first, then trigger one action, then
// check labels, list, data set or focus. Renamed tables are put back by scope guards, because a
// failing QCOMPARE or QVERIFY leaves the function at once.
class TestPrincipalCompany : public PrincipalFixture
{
    Q_OBJECT

private slots:
    void showFillsHeaderStatusAndDates()
    {
        // Read once, so that the status panel and both date edits are compared with the same day.
        const QDate today = Clock::today();
        const QString panel0 = m_window->statusPanelText(0);
        // The expected text stops after the date and one space. The time that follows cannot be
        // known beforehand, so it is matched by shape only.
        const QString prefix = QStringLiteral(" Usuário:  MARIA - Acesso: ") + dmy(today) + QLatin1Char(' ');
        QVERIFY2(panel0.startsWith(prefix), qPrintable(panel0));
        // The pattern is anchored at the start of the rest but not at its end, so text after
        // hh:mm:ss does not fail the check.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d"))
                     .match(panel0.mid(prefix.size()))
                     .hasMatch(),
            qPrintable(panel0));
        QCOMPARE(m_window->statusPanelText(1), QString());
        QCOMPARE(m_window->statusPanelText(2), QStringLiteral(" F2 - Detalhe NFE"));
        QCOMPARE(m_window->statusPanelText(3), QStringLiteral(" F3 - Relação de NFE"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblContador")->text(), dm->CabecalhoContador);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "Label6")->text(), QStringLiteral("Empresa Vinculada"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Portal Contador Quelbor"));

        // The range opens on the last 15 days: if today is the 20th, the first edit shows the 5th
        // and the second the 20th.
        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit1")->text(), dmy(today.addDays(-15)));
        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit2")->text(), dmy(today));
        QCOMPARE(widgetByName<QComboBox>(m_window.get(), "ComboBox1")->currentText(),
            QStringLiteral("AUTORIZADAS"));
        QVERIFY(widgetByName<QRadioButton>(m_window.get(), "RadioButton3")->isChecked());
        // Nothing is preselected: the box is blank and the window holds an empty CnpjEmpresa. The
        // F3 step below depends on this.
        QCOMPARE(widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1")->text(), QString());
        QCOMPARE(m_window->CnpjEmpresa, QString());
        // isVisible() is also false when a parent is hidden, so the loop says something about the
        // panels themselves only while the window is on screen.
        for (QWidget* panel :
            { widgetByName<QFrame>(m_window.get(), "Panel1"), widgetByName<QFrame>(m_window.get(), "Panel2"),
                widgetByName<QFrame>(m_window.get(), "Panel3") })
            QVERIFY2(!panel->isVisible(), qPrintable(panel->objectName()));
        // The interval is in milliseconds, so the account watch fires every 30 seconds.
        QCOMPARE(widgetByName<QTimer>(m_window.get(), "Timer1")->interval(), 30000);
        QVERIFY(widgetByName<QTimer>(m_window.get(), "Timer1")->isActive());

        // F3 asks for a company first.
        STEP(pressKey(Qt::Key_F3));
        // This has to run before a company is chosen below, since the warning depends on there
        // being none.
        verifyOneBox(MessageBox::Kind::Warning, QStringLiteral("Empresa Não Selecionada!"));

        // The dates as shown lie 15 days apart: the search takes them.
        m_boxes.clear();
        STEP(chooseCompany(padaria));
        // click() runs the connected slots before it returns, so the results can be checked on the
        // next lines without waiting.
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();
        QVERIFY(m_boxes.isEmpty());
        // Panel 1 was empty when the window opened, so this text proves that the search ran and
        // was not merely silent.
        QCOMPARE(m_window->statusPanelText(1), semDadosText);
    }

    // The columns are the company to pick, whether its register row is removed first, and the
    // texts expected afterwards. Values must follow the order of the addColumn calls.
    void companySelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dropRegisterRow");
        QTest::addColumn<QString>("label6");
        QTest::addColumn<QString>("emitente");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("cnpj");
        // Only unaccented letters are raised: "Padaria São José" becomes "PADARIA SãO JOSé", while
        // Label6 keeps the register's own spelling.
        QTest::newRow("the company already shown, accents keep their case")
            << padaria << false << QStringLiteral("Empresa: 11.111.111/0001-91 - Padaria São José")
            << QStringLiteral("PADARIA SãO JOSé")
            << QStringLiteral("CNPJ: 11.111.111/0001-91     INSC. ESTADUAL: ISENTO")
            << QStringLiteral("ENDEREÇO: RUA DAS FLORES Nº.: 12A BAIRRO: CENTRO CIDADE: SãO PAULO/SP")
            << QStringLiteral("11.111.111/0001-91");
        // The key "ab.222.222/0001-91" stays small in Label6 but is raised to "AB" in lblDoc and
        // in CnpjEmpresa. Null columns come out as empty text between the fixed captions.
        QTest::newRow("small letters in the key, nulls in the register")
            << acougue << false << QStringLiteral("Empresa: ab.222.222/0001-91 - Açougue Araújo")
            << QStringLiteral("AçOUGUE ARAúJO")
            << QStringLiteral("CNPJ: AB.222.222/0001-91     INSC. ESTADUAL: ")
            << QStringLiteral("ENDEREÇO:  Nº.:  BAIRRO:  CIDADE: /") << QStringLiteral("AB.222.222/0001-91");
        // Without a register row the captions remain with nothing after them and CnpjEmpresa
        // becomes empty, so the key of the company shown before must not survive. QString()
        // compares equal to an empty string.
        QTest::newRow("no register row for the key")
            << loja << true << QStringLiteral("Empresa:  - ") << QString()
            << QStringLiteral("CNPJ:      INSC. ESTADUAL: ")
            << QStringLiteral("ENDEREÇO:  Nº.:  BAIRRO:  CIDADE: /") << QString();
    }

    void companySelection()
    {
        QFETCH(QString, name);
        QFETCH(bool, dropRegisterRow);
        QFETCH(QString, label6);
        QFETCH(QString, emitente);
        QFETCH(QString, doc);
        QFETCH(QString, endereco);
        QFETCH(QString, cnpj);

        // Fills the grid with four rows first; otherwise the empty grid at the end would prove
        // nothing. The search leaves the bakery selected, so the first data row chooses the same
        // company again.
        STEP(searchAll());
        QCOMPARE(grid()->viewDataRowCount(), 4);
        // The row goes only now, after the search, so the company can still be picked from the
        // list while the lookup of its details finds nothing.
        if (dropRegisterRow)
            TestDatabase::exec(QStringLiteral("delete from CADASTRO where CNPJ_CPF = '%1'").arg(cnpjC));

        STEP(chooseCompany(name));
        // A missing register row is not treated as an error: no box appears in any of the three
        // cases.
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "Label6")->text(), label6);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "LBLEmitente")->text(), emitente);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblDoc")->text(), doc);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "LblEnd")->text(), endereco);
        QCOMPARE(m_window->CnpjEmpresa, cnpj);
        // Whatever was chosen, the previous result is gone.
        QVERIFY(!dm->ClientDataSet->active());
        QCOMPARE(grid()->viewDataRowCount(), 0);
    }

    void failedCompanySelectionKeepsTheLabels()
    {
        STEP(searchAll());
        TestDatabase::exec(QStringLiteral("rename table CADASTRO to CADASTRO_FORA"));
        // Puts the table name back even when a check below fails and returns early; otherwise
        // later tests would find no CADASTRO.
        auto restore = qScopeGuard(
            [] { TestDatabase::exec(QStringLiteral("rename table CADASTRO_FORA to CADASTRO")); });

        STEP(chooseCompany(acougue));
        // The count is checked first because the next lines index m_boxes[0].
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        // Only the table name is required, so the rest of the error wording may vary.
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("CADASTRO")), qPrintable(m_boxes[0].text));
        // The labels and CnpjEmpresa still describe the bakery, the company selected before the
        // failed lookup.
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "Label6")->text(),
            QStringLiteral("Empresa: 11.111.111/0001-91 - Padaria São José"));
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "LBLEmitente")->text(), QStringLiteral("PADARIA SãO JOSé"));
        QCOMPARE(m_window->CnpjEmpresa, cnpjA);
        // The old result is closed although the lookup failed, so a failed choice keeps the labels
        // but not the notes.
        QVERIFY(!dm->ClientDataSet->active());
    }

    // The box kind travels as an int and is cast back to MessageBox::Kind in the test.
    void refreshCompanyList_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("breakLinks");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("companies"); // -1: the list is closed
        QTest::addColumn<bool>("focusOnCompanies");
        // The list stays at the 3 companies loaded before the insert, since without a user it is
        // not read again.
        QTest::newRow("no logged user")
            << QString() << false << int(MessageBox::Kind::Warning)
            << QStringLiteral("Usuário Logado no Sistema Não Encontrado!") << 3 << false;
        // The 3 companies already listed plus the one inserted by the test make 4, and the focus
        // moves to the company box.
        QTest::newRow("a new link shows")
            << QStringLiteral("MARIA") << false << int(MessageBox::Kind::Information)
            << QStringLiteral("Consulta Efetuada Com Sucesso!") << 4 << true;
        // A failed refresh does not bring the old list back: the query ends closed and the focus
        // stays where it was.
        QTest::newRow("link table missing")
            << QStringLiteral("MARIA") << true << int(MessageBox::Kind::Error)
            << QStringLiteral("Não foiPossível Atualizar Empresas!\r\rContate Administrador!") << -1 << false;
    }

    void refreshCompanyList()
    {
        QFETCH(QString, user);
        QFETCH(bool, breakLinks);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, companies);
        QFETCH(bool, focusOnCompanies);

        // Both rows are needed, the company and its link to accountant 1. They go in before the
        // rename below, which takes VINCULO away under that name.
        TestDatabase::exec(QStringLiteral(
            "insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE) values ('44.444.444/0001-91', 'Quitanda Nova');"
            "insert into VINCULO (id_contador, CNP_EMPRESA) values (1, '44.444.444/0001-91')"));
        if (breakLinks)
            TestDatabase::exec(QStringLiteral("rename table VINCULO to VINCULO_FORA"));
        // Renames back only if the table was renamed; in the other rows VINCULO_FORA does not
        // exist.
        auto restore = qScopeGuard([breakLinks] {
            if (breakLinks)
                TestDatabase::exec(QStringLiteral("rename table VINCULO_FORA to VINCULO"));
        });
        dm->UsuarioLogado = user;
        // Starts the focus away from the company box, so that the final check can tell a moved
        // focus from one left alone. Focus changes may arrive later, hence the waiting compare.
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "Edit1"));

        widgetByName<QToolButton>(m_window.get(), "SpeedButton1")->click();
        verifyOneBox(MessageBox::Kind(kind), message);
        // A closed query is mapped to -1, which keeps it apart from an open query with no rows.
        QCOMPARE(dm->qryEmpresa->active() ? dm->qryEmpresa->recordCount() : -1, companies);
        // The drop-down must agree with the query; a closed one gives qMax(-1, 0) = 0 rows.
        QCOMPARE(widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1")
                     ->listView()
                     ->model()
                     ->rowCount(),
            qMax(companies, 0));
        // The cast gives both branches the common type QWidget*, as the two widget classes do not
        // convert to each other.
        QTRY_COMPARE(QApplication::focusWidget(),
            focusOnCompanies
                ? static_cast<QWidget*>(widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1"))
                : widgetByName<QLineEdit>(m_window.get(), "Edit1"));
    }

    // A row with an empty change and no killed session leaves the account as it was and expects
    // silence.
    void accountWatch_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("killSession");
        QTest::addColumn<int>("kind"); // -1: no box
        QTest::addColumn<QString>("message");
        const int warning = int(MessageBox::Kind::Warning);
        const int error = int(MessageBox::Kind::Error);
        QTest::newRow("active") << QString() << false << -1 << QString();
        QTest::newRow("blocked") << QStringLiteral("update PORTAL_CONTADOR set SITUACAO = 'BLOQUEADO'")
                                 << false << warning << bloqueadoText;
        // The status is compared exactly: "Ativo" in mixed case counts as blocked, just as null
        // does.
        QTest::newRow("active in other case")
            << QStringLiteral("update PORTAL_CONTADOR set SITUACAO = 'Ativo'") << false << warning
            << bloqueadoText;
        QTest::newRow("status null") << QStringLiteral("update PORTAL_CONTADOR set SITUACAO = NULL") << false
                                     << warning << bloqueadoText;
        // A missing account gives the same error as a lost connection, not the blocked warning.
        QTest::newRow("account deleted")
            << QStringLiteral("delete from PORTAL_CONTADOR") << false << error << conexaoText;
        QTest::newRow("session lost") << QString() << true << error << conexaoText;
    }

    void accountWatch()
    {
        QFETCH(QString, change);
        QFETCH(bool, killSession);
        QFETCH(int, kind);
        QFETCH(QString, message);

        if (!change.isEmpty())
            TestDatabase::exec(change);
        if (killSession) {
            // Looks up the server's id for the application's own database session, so that exactly
            // this one can be ended.
            const QVariant id = TestDatabase::scalar(
                QStringLiteral("select id from information_schema.processlist where user = 'portal_app'"));
            QVERIFY(!id.isNull());
            TestDatabase::exec(QStringLiteral("kill %1").arg(id.toString()));
            // KILL only marks the session and the server ends it a little later. Without the wait,
            // the watch could still run its query on the living connection.
            QTRY_COMPARE(
                TestDatabase::scalar(QStringLiteral("select count(*) from information_schema.processlist "
                                                    "where id = %1")
                                         .arg(id.toString()))
                    .toInt(),
                0);
        }

        // Calls the timer's handler directly instead of waiting 30 seconds for it to fire.
        m_window->Timer1Timer();
        if (kind < 0) {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(m_terminations, 0);
        } else {
            verifyOneBox(MessageBox::Kind(kind), message);
            // One box goes with exactly one termination request, which the fixture counts while
            // the test carries on.
            QCOMPARE(m_terminations, 1);
        }
        QVERIFY(widgetByName<QTimer>(m_window.get(), "Timer1")->isActive());
    }

    // What a screen reader announces: each edit by its label, each picture button by its hint, the company
    // box's value by the company shown.
    void accessibleNames()
    {
        // For the date and directory edits the name is expected on the inner line edit, and their
        // buttons are found by object name inside the composite widget.
        const QList<std::pair<QWidget*, QString>> named {
            { widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1"),
                QStringLiteral("Empresa Vinculada") },
            { widgetByName<QLineEdit>(m_window.get(), "Edit1"), QStringLiteral("Numero da Nota") },
            { widgetByName<DateEdit>(m_window.get(), "DateEdit1")->lineEdit(),
                QStringLiteral("Data Inicial") },
            { widgetByName<DateEdit>(m_window.get(), "DateEdit2")->lineEdit(), QStringLiteral("Data Final") },
            { widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")->lineEdit(),
                QStringLiteral("Salvar No Diretório") },
            { widgetByName<ImageButton>(m_window.get(), "Image2"),
                QStringLiteral("Clique Aqui para Salvar o XML") },
            { widgetByName<ImageButton>(m_window.get(), "Image3"), QStringLiteral("Fechar") },
            { widgetByName<ImageButton>(m_window.get(), "Image5"),
                QStringLiteral("Clique Aqui para Salvar Notas Fiscais Eletrônicas") },
            { widgetByName<ImageButton>(m_window.get(), "Image6"), QStringLiteral("Fechar") },
            { widgetByName<DateEdit>(m_window.get(), "DateEdit1")
                    ->findChild<QToolButton*>(QStringLiteral("calendarButton")),
                QStringLiteral("Calendário") },
            { widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")
                    ->findChild<QToolButton*>(QStringLiteral("browseButton")),
                QStringLiteral("Procurar Diretório") },
        };
        widgetByName<QFrame>(m_window.get(), "Panel3")->show();
        for (const auto& [widget, name] : named) {
            // findChild() returns null when no child has that name, so this stops the test before
            // the pointer is used.
            QVERIFY(widget);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), name);
        }
        // A plain combo box names itself by its item where the platform says who labels it.
        const QList<std::pair<QWidget*, QString>> labelled {
            { widgetByName<QComboBox>(m_window.get(), "ComboBox1"), QStringLiteral("Situação ") },
            { widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1"),
                QStringLiteral("Empresa Vinculada") },
            { widgetByName<QLineEdit>(m_window.get(), "Edit1"), QStringLiteral("Numero da Nota") }
        };
        for (const auto& [edit, caption] : labelled) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
            QStringList labels;
            for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
                labels << other->text(QAccessible::Name);
            // One matching label is enough; on failure the message lists those found, separated by
            // bars.
            QVERIFY2(labels.contains(caption), qPrintable(labels.join(QLatin1Char('|'))));
        }

        // The name stays the caption checked above, while the value has to follow the chosen
        // company.
        STEP(chooseCompany(padaria));
        QCOMPARE(QAccessible::queryAccessibleInterface(
                     widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1"))
                     ->text(QAccessible::Value),
            padaria);
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPrincipalCompany)
#include "tst_principalcompany.moc"
