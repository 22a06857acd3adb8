// The main window's DANFE: of the current note in the preview, and of the selected notes in one PDF.
#include "PrincipalFixture.h"

// Drives the real main window with keys, menu actions and mouse clicks, and checks the DANFE it
// produces for the current note and for a selection. The preview is intercepted by a handler that
// collects the first page's text, the save dialog answers from a queue, and messages gather in
// m_boxes, so no test waits for a person. Handler and queued answer must be in place before the
// action that uses them, and m_boxes must be emptied between two actions checked separately.
class TestPrincipalDanfe : public PrincipalFixture
{
    Q_OBJECT

private slots:
    // F8, the pop-up menu's item (which names its key) and the summary panel's button show the current note's
    // DANFE in the report preview; a cancelled note's too, stamped. A note without XML, or with one that is
    // no NF-e, gets a message instead.
    void danfeOfTheCurrentNote()
    {
        // The same 44 digits are looked for in the preview further down, where they appear in
        // eleven groups of four: 3526 0348 and so on to 2843.
        const QString key = QStringLiteral("35260348291357000100550010000043211730192843");
        insertNote(cnpjA, key, QStringLiteral("4062,94"), QStringLiteral("APROVADA"), QDate(2025, 1, 2),
            QStringLiteral("12:00:00"), QStringLiteral("4321"), QVariant(),
            NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        QStringList shown;
        // Each preview adds one string to the list, the texts of all bands of page one joined by
        // spaces, so the list's size is also the number of previews opened.
        ReportEngine::setPreviewHandler([&](ReportPreview& preview) {
            QStringList texts;
            for (const ReportPlacedBand& band : preview.document().pages.at(0).bands) {
                for (const ReportItem& item : band.items)
                    texts << item.text;
            }
            shown << texts.join(QLatin1Char(' '));
        });
        // The handler holds a reference to the local list and is not tied to this object. A failed
        // QCOMPARE returns early, so only a scope guard removes it on that path too.
        const auto restore = qScopeGuard([] { ReportEngine::setPreviewHandler({}); });

        STEP(searchAll());
        STEP(selectNote(key));
        STEP(pressKey(Qt::Key_F8));
        QCOMPARE(
            widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")->text(), QStringLiteral("DANFE\tF8"));
        QVERIFY(widgetByName<QMenu>(m_window.get(), "PopupMenu1")
                    ->actions()
                    .contains(widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")));
        widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")->trigger();
        STEP(pressKey(Qt::Key_F2));
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
        QCOMPARE(widgetByName<ImageButton>(m_window.get(), "imgVisualizarDanfe")->accessibleName(),
            QStringLiteral("Visualizar DANFE"));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "imgVisualizarDanfe"), Qt::LeftButton);
        // The message argument may be evaluated even when the check passes, so the conditional
        // keeps m_boxes[0] from being read on an empty list.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        // One preview for each way in: the F8 key, the menu action and the button of the panel
        // that F2 opened.
        QCOMPARE(shown.size(), 3);
        for (const QString& page : shown) {
            QVERIFY(page.contains(QStringLiteral("3526 0348 2913 5700 0100 5500 1000 0043 2117 3019 2843")));
            QVERIFY(!page.contains(QStringLiteral("CANCELADA")));
        }

        // Emptied here so that the last check of the test proves that neither of the next two
        // notes reached the preview.
        shown.clear();
        STEP(selectNote(k2)); // cancelled, its stored XML broken
        widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")->trigger();
        verifyOneBox(MessageBox::Kind::Warning,
            QStringLiteral(
                "Não foi possível montar o DANFE desta nota.\r\rO arquivo tem um byte nulo na posição 93: "
                "não é um texto XML"));
        m_boxes.clear();
        STEP(selectNote(k3)); // no XML
        widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")->trigger();
        verifyOneBox(
            MessageBox::Kind::Warning, QStringLiteral("Esta nota não tem o XML armazenado no portal."));
        QVERIFY(shown.isEmpty());
    }

    // The selected notes' DANFE in one PDF: the authorised ones with their XML go in, the others are listed.
    void danfeOfTheSelectedNotes()
    {
        const QString key = QStringLiteral("35260348291357000100550010000043211730192843");
        insertNote(cnpjA, key, QStringLiteral("4062,94"), QStringLiteral("APROVADA"), QDate(2025, 1, 2),
            QStringLiteral("12:00:00"), QStringLiteral("4321"), QVariant(),
            NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        STEP(searchAll());
        grid()->view()->setFocus();
        QTest::keyClick(grid()->view(), Qt::Key_A, Qt::ControlModifier);
        // Proves that Ctrl+A took every row, which the count in the menu text and the list of
        // omitted notes rely on.
        QCOMPARE(grid()->selectedSourceRows().size(), dm->ClientDataSet->recordCount());
        const QString path = dir() + QStringLiteral("/notas.pdf");
        // Queued before the action is triggered, as the dialog takes its answer at the moment it
        // is asked for.
        FileDialog::queueAnswer(path);
        QVERIFY(widgetByName<QMenu>(m_window.get(), "PopupMenu1")
                    ->actions()
                    .contains(widgetByName<QAction>(m_window.get(), "DanfeNotasSelecionadas1")));
        // Opening, the menu says how many notes the action takes.
        emit widgetByName<QMenu>(m_window.get(), "PopupMenu1")->aboutToShow();
        QCOMPARE(widgetByName<QAction>(m_window.get(), "DanfeNotasSelecionadas1")->text(),
            QStringLiteral("DANFE das Notas Selecionadas (%1)").arg(dm->ClientDataSet->recordCount()));
        widgetByName<QAction>(m_window.get(), "DanfeNotasSelecionadas1")->trigger();
        QCOMPARE(FileDialog::lastSaveRequest().title, QStringLiteral("Salvar DANFE das Notas Selecionadas"));
        QCOMPARE(m_boxes.size(), 1);
        const QString text = m_boxes[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("DANFE de 1 nota(s) salvo em ") + path), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\r\rNotas deixadas de fora:")), qPrintable(text));
        const QString detail = m_boxes[0].detail;
        // The XML of k2 is broken as well, yet its cancellation is the reason given: in the joint
        // PDF the note's status goes before its content, whereas the preview tries a cancelled
        // note.
        QVERIFY2(detail.contains(k2 + QStringLiteral(" — nota cancelada")), qPrintable(detail));
        QVERIFY2(detail.contains(k3 + QStringLiteral(" — sem XML armazenado")), qPrintable(detail));
        QVERIFY2(detail.contains(k1 + QStringLiteral(" — O arquivo tem um byte nulo")), qPrintable(detail));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
    }
};

QTEST_MAIN(TestPrincipalDanfe)
#include "tst_principaldanfe.moc"
