// The main window's note summary panel: when it opens and what its lines say.
#include "PrincipalFixture.h"

// Drives the window built by PrincipalFixture as a user would and checks Panel2 and its labels
// after each step. The two data-driven tests take their cases from their _data functions; the one
// about a missing row expects a refusal, the one about the key expects a line of text. Message
// boxes are looked up in m_boxes, so an unexpected refusal shows up there. Tests that need a
// filled panel search first, then select a note, then open the summary, because the panel is
// filled from the current row.
class TestPrincipalSummary : public PrincipalFixture
{
    Q_OBJECT

private slots:
    void summaryNeedsARow_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("emptySearch");
        // Crosses two search states with three triggers, six rows in all, for example "F2, empty
        // result".
        for (const bool empty : { false, true }) {
            for (const char* trigger : { "double click", "F2", "menu" }) {
                // Kept in a local so that constData() points at live text while newRow() reads it.
                const QByteArray name
                    = QByteArray(trigger) + (empty ? ", empty result" : ", nothing searched");
                QTest::newRow(name.constData()) << QString::fromLatin1(trigger) << empty;
            }
        }
    }

    void summaryNeedsARow()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, emptySearch);
        if (emptySearch) {
            STEP(chooseCompany(loja));
            search(Todas, rangeFrom, rangeTo);
            // Confirms that the search ran and found nothing; otherwise this case could pass as a
            // mere repeat of "nothing searched".
            QCOMPARE(m_window->statusPanelText(1), semDadosText);
        }
        if (trigger == QLatin1String("double click")) {
            // A fixed point near the top left, since there is no row whose rectangle could be
            // asked for.
            QTest::mouseDClick(grid()->view()->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
        } else if (trigger == QLatin1String("F2")) {
            grid()->view()->setFocus();
            // Focus may arrive only after events are processed, so the key waits for it.
            QTRY_COMPARE(QApplication::focusWidget(), grid()->view());
            STEP(pressKey(Qt::Key_F2));
        } else {
            widgetByName<QAction>(m_window.get(), "DetalhesNotaFiscal1")->trigger();
        }
        // Whichever trigger was used, the outcome must be the same: a single box, and the panel
        // still hidden.
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Nenhum Registro Selecionado!"));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    void summaryOfTheCurrentNote()
    {
        STEP(searchAll());
        STEP(selectNote(k1));
        // The row is looked up by key, so the click does not depend on the order of the grid.
        QTest::mouseDClick(
            grid()->view()->viewport(), Qt::LeftButton, {}, gridRowRect(rowOfKey(k1)).center());
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblChave")->text(), QStringLiteral("CHAVE: ") + k1);
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "lblValor")->text(), QStringLiteral("VALOR: R$ 1234,50"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblDataHora")->text(),
            QStringLiteral("DATA/HORA: 05/01/2025 10:00:00"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblProtocolo")->text(),
            QStringLiteral("PROTOCOLO: 100012"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblRecibo")->text(),
            QStringLiteral("RECIBO: 351000000000001"));
        // The comparison is exact: ã and é are expected in lower case among the capitals.
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "LBLEmitente")->text(), QStringLiteral("PADARIA SãO JOSé"));

        // The menu item refills the open panel from the row now current.
        STEP(selectNote(k4));
        widgetByName<QAction>(m_window.get(), "DetalhesNotaFiscal1")->trigger();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblChave")->text(), QStringLiteral("CHAVE: ") + k4);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblValor")->text(), QStringLiteral("VALOR: R$ 99,90"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblDataHora")->text(),
            QStringLiteral("DATA/HORA: 28/12/2024 08:00:00"));
        // This note has no receipt, so the 351000000000001 of the previous one must be gone,
        // leaving only the caption and its space.
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblRecibo")->text(), QStringLiteral("RECIBO: "));

        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image3"), Qt::LeftButton);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    // Below the note labels, which keep their texts: the key in words and what is wrong with it, whole in
    // the line's tip when the strip cannot hold it all.
    void summaryLineOfTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        // Shared tail of the lines that differ only in number and code: %1 takes the first, %2 the
        // second, as in "nº 14" and "código 00000014".
        const QString fields = QStringLiteral(
            " — SP · 01/2025 · CNPJ 11.111.111/0001-91 · NF-e série 1 nº %1 · emissão normal · código %2");
        QTest::newRow("valid") << kValid << QStringLiteral("Chave válida") + fields.arg("14", "00000014");
        // + binds tighter than <<, so the verdict and the tail are joined into one column value.
        QTest::newRow("wrong digit") << k1
                                     << QStringLiteral("dígito verificador não confere")
                + fields.arg("12", "00000001");
        QTest::newRow("another company")
            << kOtherCompany
            << QStringLiteral(
                   "CNPJ da chave difere da empresa — SP · 01/2025 · CNPJ 22.222.222/0001-91 · NF-e série"
                   " 1 nº 15 · emissão normal · código 00000015");
        QTest::newRow("another number")
            << kOtherNumber
            << QStringLiteral("número da chave difere do número da nota") + fields.arg("16", "00000016");
        // For this key the verdict stands alone, with no fields after it.
        QTest::newRow("short") << kShort << QStringLiteral("chave inválida");
    }

    void summaryLineOfTheKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, line);
        // The rows must exist before the search, since selectNote() picks from what the search put
        // in the grid.
        STEP(insertKeyFixtures());
        STEP(searchAll());
        STEP(selectNote(key));
        STEP(openSummary());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblChave")->text(), QStringLiteral("CHAVE: ") + key);
        QLabel* analysis = widgetByName<QLabel>(m_window.get(), "lblChaveAnalise");
        // The tip holds the whole line even when the label can show it all.
        QCOMPARE(analysis->toolTip(), line);
        QVERIFY(analysis->isVisible());
        const QString shown = analysis->text();
        // Accepts the full line, or a beginning of it closed by an ellipsis (U+2026): chopped(1)
        // drops that one character, and "chave inv…" leaves "chave inv", which must start the
        // line.
        QVERIFY2(shown == line || (shown.endsWith(QChar(0x2026)) && line.startsWith(shown.chopped(1))),
            qPrintable(shown));
        // Measured in the label's own font, so text cut off by the label's edge fails even when
        // the string is right.
        QVERIFY(analysis->fontMetrics().horizontalAdvance(shown) <= analysis->width());
        // The line lies in the panel, below the note frame's labels.
        const QRect place = analysis->geometry();
        QVERIFY(QRect(QPoint(0, 0), widgetByName<QFrame>(m_window.get(), "Panel2")->size()).contains(place));
        // lblProtocolo's top is mapped into Panel2 to compare both in the same coordinates. With a
        // top of 60 and a height of 15, the line must start at 76 or lower.
        QVERIFY(place.top() > widgetByName<QLabel>(m_window.get(), "lblProtocolo")
                                  ->mapTo(widgetByName<QFrame>(m_window.get(), "Panel2"), QPoint(0, 0))
                                  .y()
                + widgetByName<QLabel>(m_window.get(), "lblProtocolo")->height());
    }

    // A screen reader reads the summary's lines as the eye does: key, value, date and time, protocol,
    // receipt.
    void summaryReadsAsShown()
    {
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(
            widgetByName<QLabel>(m_window.get(), "lblChave")->parentWidget());
        QVERIFY(group);
        QList<QObject*> order;
        for (int i = 0; i < group->childCount(); ++i)
            order << group->child(i)->object();
        const QList<QObject*> lines { widgetByName<QLabel>(m_window.get(), "lblChave"),
            widgetByName<QLabel>(m_window.get(), "lblValor"),
            widgetByName<QLabel>(m_window.get(), "lblDataHora"),
            widgetByName<QLabel>(m_window.get(), "lblProtocolo"),
            widgetByName<QLabel>(m_window.get(), "lblRecibo") };
        QList<qsizetype> places;
        for (QObject* line : lines)
            places << order.indexOf(line);
        // A label missing from the group gives -1. Ascending order with a first place of at least
        // 0 therefore proves that all five were found, while other children may stand between
        // them: 0 2 3 5 6 passes, 0 2 -1 5 6 does not.
        QVERIFY2(std::is_sorted(places.begin(), places.end()) && places.first() >= 0,
            qPrintable(QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(places[0])
                           .arg(places[1])
                           .arg(places[2])
                           .arg(places[3])
                           .arg(places[4])));
    }
};

QTEST_MAIN(TestPrincipalSummary)
#include "tst_principalsummary.moc"
