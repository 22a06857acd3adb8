// Qt's own dialogs and menus speak Brazilian Portuguese after the start-up set-up, whatever the locale.
#include "presentation/Presentation.h"
#include "presentation/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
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

    // Texts Qt's own catalogue leaves out: the type column of the file dialogs names a folder "Pasta".
    void fileTypesArePortuguese()
    {
        const QFileIconProvider icons;
        QCOMPARE(icons.type(QFileInfo(QDir::tempPath())), QStringLiteral("Pasta"));
        QCOMPARE(
            QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), QStringLiteral("Unidade"));
        // Whatever else is asked of those contexts is left to the other catalogues.
        QCOMPARE(QCoreApplication::translate("QFileSystemModel", "Date Modified"),
            QStringLiteral("Data de modificação"));
    }

    // Before the application starts: only a workstation without a locale is given the Brazilian one.
    void brazilianLocaleWhereNone_data()
    {
        QTest::addColumn<QStringList>("before"); // VARIABLE=value; a variable not named is unset
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("lang");
        QTest::newRow("nothing set") << QStringList {} << true << "pt_BR.UTF-8";
        QTest::newRow("C.UTF-8") << QStringList { "LANG=C.UTF-8" } << true << "pt_BR.UTF-8";
        QTest::newRow("LC_ALL=C over no LANG") << QStringList { "LC_ALL=C" } << true << "pt_BR.UTF-8";
        QTest::newRow("POSIX") << QStringList { "LANG=POSIX" } << true << "pt_BR.UTF-8";
        QTest::newRow("an English workstation")
            << QStringList { "LANG=en_US.UTF-8" } << false << "en_US.UTF-8";
        QTest::newRow("only the dates set")
            << QStringList { "LANG=C", "LC_TIME=de_DE.UTF-8" } << false << "C";
        QTest::newRow("everything by LC_ALL") << QStringList { "LC_ALL=es_ES.UTF-8" } << false << "";
    }

    void brazilianLocaleWhereNone()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, given);
        QFETCH(QString, lang);
        const char* variables[] = { "LC_ALL", "LC_TIME", "LC_MESSAGES", "LANG" };
        QHash<QByteArray, QByteArray> saved;
        for (const char* variable : variables) {
            saved.insert(variable, qgetenv(variable));
            qunsetenv(variable);
        }
        for (const QString& assignment : before)
            qputenv(qPrintable(assignment.section(QLatin1Char('='), 0, 0)),
                assignment.section(QLatin1Char('='), 1).toUtf8());
        const bool wasGiven = QtTranslations::useBrazilianLocaleWhereNone();
        const QString langAfter = QString::fromUtf8(qgetenv("LANG"));
        const bool allRemoved = given ? qEnvironmentVariableIsEmpty("LC_ALL") : true;
        for (const char* variable : variables) {
            if (saved.value(variable).isEmpty())
                qunsetenv(variable);
            else
                qputenv(variable, saved.value(variable));
        }
        QCOMPARE(wasGiven, given);
        QCOMPARE(langAfter, lang);
        QVERIFY(allRemoved);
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
