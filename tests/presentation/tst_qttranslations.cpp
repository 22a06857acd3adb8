// Qt's own dialogs and menus speak Brazilian Portuguese after the start-up set-up, whatever the locale.
#include "presentation/Presentation.h"
#include "presentation/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {
QString withoutShortcut(const QString& text)
{
    return text.section(QLatin1Char('\t'), 0, 0);
}
}

class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A workstation set to English: the program speaks Portuguese all the same.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
        Presentation::setUp();
        Presentation::setUp(); // a second call loads nothing twice
    }

    void qtTextsArePortuguese_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("portuguese");
        QTest::newRow("file dialog: folder") << "QFileDialog"
                                             << "Look in:"
                                             << "Procurar em:";
        QTest::newRow("file dialog: types") << "QFileDialog"
                                            << "Files of type:"
                                            << "Arquivos do tipo:";
        QTest::newRow("button: save") << "QPlatformTheme"
                                      << "Save"
                                      << "Salvar";
        QTest::newRow("button: cancel") << "QPlatformTheme"
                                        << "Cancel"
                                        << "Cancelar";
        QTest::newRow("edit menu: undo") << "QLineEdit"
                                         << "&Undo"
                                         << "&Desfazer";
        QTest::newRow("edit menu: copy") << "QLineEdit"
                                         << "&Copy"
                                         << "&Copiar";
    }

    void qtTextsArePortuguese()
    {
        QFETCH(QString, context);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(english)), portuguese);
    }

    void editMenuOfATextBoxIsPortuguese()
    {
        QLineEdit edit;
        edit.setText(QStringLiteral("texto"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                entries << withoutShortcut(action->text());
        }
        QCOMPARE(entries,
            (QStringList { QStringLiteral("&Desfazer"), QStringLiteral("&Refazer"),
                QStringLiteral("Recor&tar"), QStringLiteral("&Copiar"), QStringLiteral("C&olar"),
                QStringLiteral("Excluir"), QStringLiteral("Selecionar tudo") }));
    }

    // The dialog the program's save and folder choices open where the system offers none of its own.
    void fileDialogIsPortuguese()
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList labels;
        for (const char* name : { "lookInLabel", "fileNameLabel", "fileTypeLabel" })
            labels << dialog.findChild<QLabel*>(QLatin1String(name))->text();
        QCOMPARE(labels,
            (QStringList { QStringLiteral("Procurar em:"), QStringLiteral("&Nome do arquivo:"),
                QStringLiteral("Arquivos do tipo:") }));
        const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QStringList captions;
        for (const QAbstractButton* button : buttons->buttons())
            captions << button->text();
        QCOMPARE(captions, (QStringList { QStringLiteral("&Salvar"), QStringLiteral("Cancelar") }));
        dialog.reject();
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
