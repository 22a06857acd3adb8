// The Windows faces the windows ask for are met, where missing, by free faces of the same widths.
#include "presentation/FontFaces.h"
#include "presentation/Presentation.h"

#include <QFontInfo>
#include <QtTest>

class TestFontFaces : public QObject
{
    Q_OBJECT

private slots:
    // Fonts built without the helper, by name alone (style sheets, pictures), get the same stand-ins once the
    // start-up set-up has run (first here, before any font was built through the helper).
    void facesNamedAnywhereGetTheStandIns()
    {
        Presentation::setUp();
        for (const FontFaces::Substitute& substitute : FontFaces::substitutes()) {
            QFont font(substitute.face);
            font.setPixelSize(11);
            const QString shown = QFontInfo(font).family();
            // The first stand-in, which the bootstrap installs; the later ones are only a last resort.
            QVERIFY2(shown == substitute.face || shown == substitute.standIns.first(),
                qPrintable(substitute.face + QStringLiteral(" -> ") + shown));
        }
    }

    void standInsTakeTheMissingFacesPlace_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("standIn");
        QTest::addColumn<bool>("monospaced");
        QTest::newRow("MS Sans Serif") << FontFaces::MsSansSerif << "Liberation Sans" << false;
        QTest::newRow("Arial") << FontFaces::Arial << "Liberation Sans" << false;
        QTest::newRow("Verdana") << FontFaces::Verdana << "DejaVu Sans" << false;
        QTest::newRow("Lucida Console") << FontFaces::LucidaConsole << "Liberation Mono" << true;
    }

    void standInsTakeTheMissingFacesPlace()
    {
        QFETCH(QString, face);
        QFETCH(QString, standIn);
        QFETCH(bool, monospaced);
        for (bool bold : { false, true }) {
            const QFont font = FontFaces::font(face, 11, bold);
            // The window asks for the face itself, so the real one wins wherever it is installed.
            QCOMPARE(font.family(), face);
            const QFontInfo shown(font);
            QVERIFY2(shown.family() == face || shown.family() == standIn, qPrintable(shown.family()));
            QCOMPARE(shown.pixelSize(), 11);
            QCOMPARE(shown.bold(), bold);
            QCOMPARE(shown.fixedPitch(), monospaced);
        }
    }
};

QTEST_MAIN(TestFontFaces)
#include "tst_fontfaces.moc"
