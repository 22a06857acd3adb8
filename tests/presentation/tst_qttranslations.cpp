// Qt's own dialogs and menus speak Brazilian Portuguese after the start-up set-up, whatever the locale.
#include "components/widgets/FileDialog.h"
#include "presentation/Presentation.h"
#include "presentation/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Menu texts may carry their shortcut after a tab, as in "&Desfazer\tCtrl+Z", which becomes
// "&Desfazer". A text without a tab comes back whole.
QString withoutShortcut(const QString& text)
{
    return text.section(QLatin1Char('\t'), 0, 0);
}
}

// The set-up done once in initTestCase() stays in force for all the tests, which check single
// look-ups in the catalogues first and then real menus and dialogs. The default locale remains US
// English throughout, except where one test changes it and puts it back.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A workstation set to English: the program speaks Portuguese all the same.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // With no translation loaded, translate() returns its source text. This shows that the
        // Portuguese found later comes from the set-up.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
        Presentation::setUp();
        Presentation::setUp(); // a second call loads nothing twice
    }

    // A text is found by its context and its exact English source, access key mark included, so
    // "&Copy" must be written with the ampersand.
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
        // The temporary byte strings made by qPrintable() live until the whole expression ends,
        // long enough for the look-up.
        QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(english)), portuguese);
    }

    void editMenuOfATextBoxIsPortuguese()
    {
        QLineEdit edit;
        edit.setText(QStringLiteral("texto"));
        // The caller owns the menu that createStandardContextMenu() returns, so the pointer
        // deletes it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                entries << withoutShortcut(action->text());
        }
        // Order and access keys are compared too. Disabled entries are listed like the others, so
        // undo appears although nothing was typed.
        QCOMPARE(entries,
            (QStringList { QStringLiteral("&Desfazer"), QStringLiteral("&Refazer"),
                QStringLiteral("Recor&tar"), QStringLiteral("&Copiar"), QStringLiteral("C&olar"),
                QStringLiteral("Excluir"), QStringLiteral("Selecionar tudo") }));
    }

    // Texts Qt's own catalogue leaves out: the type column of the file dialogs names a folder "Pasta".
    void fileTypesArePortuguese()
    {
        // The temporary folder serves as a directory that exists on any workstation, so no fixture
        // is needed.
        const QFileIconProvider icons;
        QCOMPARE(icons.type(QFileInfo(QDir::tempPath())), QStringLiteral("Pasta"));
        QCOMPARE(
            QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), QStringLiteral("Unidade"));
        // Whatever else is asked of those contexts is left to the other catalogues.
        QCOMPARE(QCoreApplication::translate("QFileSystemModel", "Date Modified"),
            QStringLiteral("Data de modificação"));
    }

    // The listing's dates of change follow the program's locale, not the workstation's.
    void fileDatesArePortuguese()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("nota.xml")));
        // Opening for writing creates the file, and setFileTime() works only on an open file.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(
            file.setFileTime(QDateTime(QDate(2026, 8, 5), QTime(14, 30)), QFileDevice::FileModificationTime));
        file.close();
        // A default-constructed QLocale copies the current default, which is kept here to be
        // restored.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // A failed QVERIFY returns from the function at once, so the guard is what keeps the
        // Brazilian locale from reaching the later tests.
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });

        QFileDialog dialog;
        // Only Qt's own dialog has the child widgets and file model examined here; a native one
        // would not offer them.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        FileDialog::speakTheProgramsLocale(dialog);
        dialog.setDirectory(folder.path());
        QVERIFY(dialog.proxyModel());
        auto* files = dialog.findChild<QFileSystemModel*>();
        QVERIFY(files);
        // Column 3 of the file system model is the date of change.
        const QModelIndex source = files->index(file.fileName(), 3);
        // The model reads folders in the background, so the file's date may not be there at once.
        QTRY_VERIFY(files->lastModified(source).isValid());
        // The dialog shows its rows through the proxy, so the text must be read from the proxy's
        // index and not from the source model's.
        const QModelIndex shown = dialog.proxyModel()->mapFromSource(source);
        // 5 August is written day first, with a 24-hour time, as the Brazilian locale does.
        QCOMPARE(shown.data().toString(), QStringLiteral("05/08/2026 14:30"));
    }

    // The dialog the program's save and folder choices open where the system offers none of its own.
    void fileDialogIsPortuguese()
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The accept mode decides the first button's caption, here the one for saving.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList labels;
        // These are the object names Qt gives the labels inside its own dialog.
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

// Provides main() and the application object, without which no dialog or menu could be created.
QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
