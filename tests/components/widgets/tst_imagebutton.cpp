// The picture button, by mouse, by keyboard and for a screen reader.
#include "EditorFixture.h"
#include "components/widgets/EnterAsTab.h"
#include "components/widgets/ImageButton.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

class TestImageButton : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void imageButtonClicks_data();
    void imageButtonClicks();
    void imageButtonByKeyboard();
};

void TestImageButton::initTestCase()
{
    fixEditorsDay();
}

void TestImageButton::init()
{
    resetEditors(m_boxes);
}

void TestImageButton::cleanup()
{
    restoreEditors();
}

void TestImageButton::imageButtonClicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(20, 20) << 1;
    QTest::newRow("dragged off") << int(Qt::LeftButton) << QPoint(60, 20) << 0;
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(20, 20) << 0;
}

void TestImageButton::imageButtonClicks()
{
    QFETCH(int, button);
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    QPixmap picture(45, 45);
    picture.fill(Qt::red);
    ImageButton image;
    image.setPicture(picture);
    image.setToolTip("Fechar");
    image.resize(45, 45);
    QCOMPARE(image.cursor().shape(), Qt::PointingHandCursor);
    // Reached by Tab; a click does not take the focus from where the user was typing.
    QCOMPARE(image.focusPolicy(), Qt::TabFocus);

    QSignalSpy spy(&image, &ImageButton::clicked);
    QTest::mousePress(&image, Qt::MouseButton(button), {}, QPoint(20, 20));
    QTest::mouseRelease(&image, Qt::MouseButton(button), {}, release);
    QCOMPARE(spy.count(), clicks);
}

// A keyboard user presses the picture with Space or Enter; a screen reader finds a button named by the hint.
void TestImageButton::imageButtonByKeyboard()
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* image = new ImageButton(&window);
    image->setToolTip("Clique Aqui para Salvar o XML");
    image->setGeometry(0, 30, 45, 45);
    EnterAsTab::install(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), image);

    QSignalSpy spy(image, &ImageButton::clicked);
    for (Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter })
        QTest::keyClick(image, key);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(QApplication::focusWidget(), image);
    QTest::keyClick(image, Qt::Key_A);
    QCOMPARE(spy.count(), 3);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(image);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Clique Aqui para Salvar o XML"));
    QVERIFY(accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(spy.count(), 4);
}

// A tag-99 control and what it holds look exactly as they would on a window without the skin, while their

QTEST_MAIN(TestImageButton)
#include "tst_imagebutton.moc"
