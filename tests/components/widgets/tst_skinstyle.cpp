// The skin and the controls tagged to stay plain.
#include "EditorFixture.h"
#include "components/widgets/SkinStyle.h"

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Builds the same small window twice, runs SkinStyle::apply on one copy and compares the two
// control by control, by grabbed pixels and by font. Controls tagged plain must match the
// untouched copy, and untagged ones must differ from it. The fixture calls around the test fix the
// day once, then reset and restore the editors for each test function.
QImage snapshot(QWidget* widget)
{
    // QImage's == is false for images of different formats, so both sides are brought to one;
    // RGB32 also keeps alpha out of the comparison.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}

class TestSkinStyle : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void skinLeavesPlainControlsAlone();
};

void TestSkinStyle::initTestCase()
{
    fixEditorsDay();
}

void TestSkinStyle::init()
{
    resetEditors(m_boxes);
}

void TestSkinStyle::cleanup()
{
    restoreEditors();
}

void TestSkinStyle::skinLeavesPlainControlsAlone()
{
    // Both windows come from this one lambda, so a difference found later can only come from the
    // tags, setBand and apply. The object names are what findChild looks up; each window owns its
    // children.
    auto build = [](QWidget& window) {
        auto* band = new QFrame(&window);
        band->setObjectName("Shape1");
        band->setGeometry(0, 0, 300, 23);
        auto* caption = new QLabel("Contador", band);
        caption->setObjectName("lblContador");
        auto* styled = new QPushButton("Pesquisar", &window);
        styled->setObjectName("styled");
        styled->setGeometry(10, 30, 90, 25);
        auto* plain = new QPushButton("Pesquisar", &window);
        plain->setObjectName("plain");
        plain->setGeometry(110, 30, 90, 25);
        auto* frame = new QGroupBox("Opções", &window);
        frame->setObjectName("frame");
        frame->setGeometry(10, 60, 200, 80);
        auto* inner = new QPushButton("Sair", frame);
        inner->setObjectName("inner");
        inner->setGeometry(10, 30, 90, 25);
        auto* plainFrame = new QGroupBox("Informação", &window);
        plainFrame->setObjectName("plainFrame");
        plainFrame->setGeometry(10, 150, 200, 80);
        auto* plainInner = new QPushButton("Sair", plainFrame);
        plainInner->setObjectName("plainInner");
        plainInner->setGeometry(10, 30, 90, 25);
        window.resize(300, 240);
    };
    QWidget reference;
    build(reference);
    QWidget skinned;
    build(skinned);
    // The tags and the band are set before apply runs, so it finds them in place. plainInner gets
    // no tag of its own: only its parent is tagged.
    skinned.findChild<QWidget*>("plain")->setProperty("tag", 99);
    skinned.findChild<QWidget*>("plainFrame")->setProperty("tag", SkinStyle::PlainTag);
    SkinStyle::setBand(skinned.findChild<QWidget*>("Shape1"));
    SkinStyle::apply(&skinned);
    reference.show();
    skinned.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    QVERIFY(QTest::qWaitForWindowExposed(&skinned));

    auto both = [&](const char* name) {
        return std::pair { reference.findChild<QWidget*>(name), skinned.findChild<QWidget*>(name) };
    };
    for (const char* name : { "plain", "plainFrame", "plainInner" }) {
        const auto [before, after] = both(name);
        // styleSheet() returns only the widget's own sheet; a look inherited from an ancestor
        // would show up in the pixels or the font instead.
        QVERIFY2(after->styleSheet().isEmpty(), name);
        QVERIFY2(snapshot(before) == snapshot(after), name);
        QCOMPARE(after->font(), before->font());
    }
    // The counterpart of the loop above: without it, an apply that did nothing would pass the
    // plain checks.
    for (const char* name : { "styled", "frame" }) {
        const auto [before, after] = both(name);
        QVERIFY2(snapshot(before) != snapshot(after), name);
    }

    // The frame's caption is bold, not what it holds; the band's caption is white bold Verdana 12 px.
    QVERIFY(skinned.findChild<QWidget*>("frame")->font().bold());
    QVERIFY(!skinned.findChild<QWidget*>("inner")->font().bold());
    auto* caption = skinned.findChild<QLabel*>("lblContador");
    QVERIFY(caption->font().bold());
    QCOMPARE(caption->font().pixelSize(), 12);
    QCOMPARE(caption->font().family(), QString("Verdana"));
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    // In a 300 pixel wide grab the sample is x = 298, y = 2, close to the top right corner.
    const QImage band = snapshot(skinned.findChild<QWidget*>("Shape1"));
    QCOMPARE(band.pixelColor(band.width() - 2, 2), QColor(0, 0, 128));
}

QTEST_MAIN(TestSkinStyle)
#include "tst_skinstyle.moc"
