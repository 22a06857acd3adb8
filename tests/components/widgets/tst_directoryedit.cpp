// The folder field and its browse button.
#include "EditorFixture.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/FileDialog.h"

#include <QToolButton>
#include <QtTest>

// Presses the browse button of a folder field with a dialog answer queued beforehand, then checks
// the folder the dialog was asked to start from and the text left in the field. The shared fixture
// clears queued answers before each row, so one row cannot answer for another.
class TestDirectoryEdit : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void directoryEditBrowses_data();
    void directoryEditBrowses();
};

void TestDirectoryEdit::initTestCase()
{
    fixEditorsDay();
}

void TestDirectoryEdit::init()
{
    resetEditors(m_boxes);
}

void TestDirectoryEdit::cleanup()
{
    restoreEditors();
}

void TestDirectoryEdit::directoryEditBrowses_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chosen") << "/tmp/notas"
                            << "/tmp/notas";
    // A cancelled dialog leaves the old folder in place.
    QTest::newRow("cancelled") << ""
                               << "/home/contador";
}

void TestDirectoryEdit::directoryEditBrowses()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    DirectoryEdit edit;
    edit.setText("/home/contador");
    auto* button = edit.findChild<QToolButton*>("browseButton");
    QCOMPARE(button->width(), DirectoryEdit::ButtonWidth);
    // Clicking the button must not pull the focus away.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);

    // Queued before the click, because the click is what asks for it.
    FileDialog::queueAnswer(answer);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(FileDialog::lastDirectoryRequest(), QString("/home/contador"));
    QCOMPARE(edit.text(), expected);
}

QTEST_MAIN(TestDirectoryEdit)
#include "tst_directoryedit.moc"
