/*
 * Renders gradient panels offscreen and checks them pixel by pixel, along with colour conversion,
 * caption drawing, property defaults and repaint behaviour. Most tests follow one path: set a
 * TShader's properties, turn it into an image with snapshot(), then compare pixels with worked
 * tables or measure the caption through inkColumns() and inkPixels(). Two tests bypass the widget
 * and call paintGradient() and toQColor() directly. The repaint test needs a shown window instead,
 * since it counts real paint events. Each "_data" slot fills the rows that the slot of the same
 * name then runs through, one at a time.
 */
#include "presentation/TShader.h"

#include <QImage>
#include <QMetaProperty>
#include <QPainter>
#include <QtTest>

using Lines = QList<QRgb>;
// addColumn and QFETCH look values up by meta type, so TColor has to be declared before the test
// tables can carry it.
Q_DECLARE_METATYPE(TColor)

namespace {

// The worked gradients of a grey 156 panel toward white, top to bottom, one value per line.
Lines greys(std::initializer_list<int> values)
{
    Lines lines;
    for (int v : values)
        lines << qRgb(v, v, v);
    return lines;
}

const Lines Grey28 = greys({ 158, 161, 165, 168, 171, 175, 178, 182, 185, 189, 193, 196, 200, 203, 207, 210,
    214, 217, 221, 225, 228, 232, 235, 239, 243, 246, 250, 253 });
const Lines Grey27 = greys({ 158, 161, 165, 168, 172, 176, 179, 183, 187, 191, 194, 198, 202, 205, 209, 212,
    216, 219, 223, 227, 231, 234, 238, 242, 246, 249, 253 });
// 156 * (65536 + 256 + 1), the same value in all three colour bytes, so byte order cannot matter
// in the grey rows.
constexpr TColor Grey156 = 10263708;

// The parentheses matter: braces would pick the initializer-list constructor instead of count
// copies of value.
Lines repeated(QRgb value, int count)
{
    return Lines(count, value);
}

// grab() draws the widget without showing it. In RGB32 pixel() returns full alpha, as qRgb() does,
// so the two can be compared directly.
QImage snapshot(TShader& shader)
{
    return shader.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The columns holding anything but the given ground colour, as [first, last]; {-1, -1} when there are none.
QPair<int, int> inkColumns(const QImage& image, QRgb ground)
{
    // Both stay -1 until a column with ink is found. One differing pixel settles a column, hence
    // the break, and last moves on with every such column, so gaps between letters do not end the
    // range.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != ground) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

// Counts pixels that differ from the ground by any amount, so antialiased edges weigh as much as
// solid ink. Each comparison adds 0 or 1.
int inkPixels(const QImage& image, QRgb ground)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != ground;
    return count;
}

// Lets a test see how often the widget is really painted. The counter is public so that a test can
// reset it once the first paints are over.
class CountingShader : public TShader
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Counted before the base class draws, and the event is passed on, so the panel behaves
        // just as an uncounted one.
        ++paints;
        TShader::paintEvent(event);
    }
};

}

// Qt Test runs the private slots in the order declared and pairs each with its "_data" slot by
// name. Tests share no widget: each builds its own, so their order does not matter.
class TestShader : public QObject
{
    Q_OBJECT

private slots:
    void bands_data();
    void bands();
    void gradientOnAnyPainter();
    void colourConversion_data();
    void colourConversion();
    void systemColourIsResolvedAtEachPaint();
    void noStartColourPaintsOnlyTheCaption();
    void captionAlignment_data();
    void captionAlignment();
    void mnemonicUnderlinesInsteadOfShowingAmpersand();
    void propertiesAndDefaults();
    void writeRepaintsOnlyOnChange_data();
    void writeRepaintsOnlyOnChange();
};

void TestShader::bands_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("leftToRight");
    QTest::addColumn<TColor>("from");
    QTest::addColumn<TColor>("to");
    QTest::addColumn<TColor>("fromMirror");
    QTest::addColumn<TColor>("toMirror");
    QTest::addColumn<quint16>("steps");
    // One colour per line along the gradient; every pixel across the line must have it.
    QTest::addColumn<Lines>("lines");

    // clNone in both mirror columns asks for a single gradient over the whole extent; the rows
    // further down that set them split the panel in two.
    QTest::newRow("28 high grey to white")
        << QSize(40, 28) << false << Grey156 << clWhite << clNone << clNone << quint16(20) << Grey28;
    QTest::newRow("27 high grey to white")
        << QSize(40, 27) << false << Grey156 << clWhite << clNone << clNone << quint16(20) << Grey27;
    // Steps goes from 20 to 5 here and the expected table stays the same, which ties the band
    // count to 128 whatever the property holds.
    QTest::newRow("steps do not change the bands")
        << QSize(40, 28) << false << Grey156 << clWhite << clNone << clNone << quint16(5) << Grey28;
    QTest::newRow("ToColor none runs toward white")
        << QSize(40, 28) << false << Grey156 << clNone << clNone << clNone << quint16(20) << Grey28;
    // Only the extent along the gradient selects the table: 28 columns give the same values as 28
    // rows.
    QTest::newRow("28 wide left to right")
        << QSize(28, 6) << true << Grey156 << clWhite << clNone << clNone << quint16(20) << Grey28;

    // With 256 columns each of the 128 bands covers two: band b fills columns 2b and 2b + 1. Bands
    // 0 to 3 are 0, 1.99, 3.98 and 5.98, rounded to 0, 2, 4 and 6.
    Lines pairs;
    for (int value : { 0, 2, 4, 6 })
        pairs << qRgb(value, value, value) << qRgb(value, value, value);
    // The sized constructor fills with zeros; columns 8 to 253 stay so here and bands() computes
    // them.
    Lines wide(256);
    std::copy(pairs.cbegin(), pairs.cend(), wide.begin());
    // Band 127, the last: 127 * 255 / 128 = 253.01.
    wide[254] = wide[255] = qRgb(253, 253, 253);
    Lines expectedWide = wide;
    QTest::newRow("256 wide black to white in pairs")
        << QSize(256, 4) << true << clBlack << clWhite << clNone << clNone << quint16(20) << expectedWide;

    // With one line every band from 0 to 64 lands on it (64 * 1/128 = 0.5 rounds to 0, halves to even): band
    // 64 shows, half way from black to white, 127.5 rounded to even.
    QTest::newRow("one line shows band 64") << QSize(10, 1) << false << clBlack << clWhite << clNone << clNone
                                            << quint16(20) << Lines { qRgb(128, 128, 128) };
    // Equal ends make a flat fill, so this row tests the byte order alone: 0x99 is the lowest byte
    // and must come out as red.
    QTest::newRow("red in the lowest byte")
        << QSize(10, 3) << false << TColor(0x336699) << TColor(0x336699) << clNone << clNone << quint16(20)
        << repeated(qRgb(0x99, 0x66, 0x33), 3);
    // Band 64 again, now falling from 255: 255 - 127.5 = 127.5, which rounds to the even 128.
    QTest::newRow("default blue to black") << QSize(10, 1) << false << clBlue << clBlack << clNone << clNone
                                           << quint16(20) << Lines { qRgb(0, 0, 128) };

    // Each half is flat, black then white, so the one colour change marks exactly where the panel
    // is split.
    QTest::newRow("mirror splits 100 at 50")
        << QSize(20, 100) << false << clBlack << clBlack << clWhite << clWhite << quint16(20)
        << repeated(qRgb(0, 0, 0), 50) + repeated(qRgb(255, 255, 255), 50);
    QTest::newRow("mirror gives 101 the extra line to the second half")
        << QSize(20, 101) << false << clBlack << clBlack << clWhite << clWhite << quint16(20)
        << repeated(qRgb(0, 0, 0), 50) + repeated(qRgb(255, 255, 255), 51);
    // The second half starts again at 158 on its own first line. Bands spread over the whole 56
    // lines would not give this table twice.
    QTest::newRow("each half has its own 128 bands") << QSize(20, 56) << false << Grey156 << clWhite
                                                     << Grey156 << clWhite << quint16(20) << Grey28 + Grey28;
    // 55 / 2 rounds down to 27 for the first half and leaves 28 for the second, so each half
    // follows the table of its own length.
    QTest::newRow("odd extent, halves 27 and 28") << QSize(20, 55) << false << Grey156 << clWhite << Grey156
                                                  << clWhite << quint16(20) << Grey27 + Grey28;
    QTest::newRow("mirror left to right")
        << QSize(55, 4) << true << Grey156 << clWhite << Grey156 << clWhite << quint16(20) << Grey27 + Grey28;
    QTest::newRow("mirror ToColor none runs toward white")
        << QSize(20, 56) << false << Grey156 << clWhite << Grey156 << clNone << quint16(20)
        << Grey28 + Grey28;
}

// Sets up one panel per row and compares every pixel with the colour expected for its line.
void TestShader::bands()
{
    QFETCH(QSize, size);
    QFETCH(bool, leftToRight);
    QFETCH(TColor, from);
    QFETCH(TColor, to);
    QFETCH(TColor, fromMirror);
    QFETCH(TColor, toMirror);
    QFETCH(quint16, steps);
    QFETCH(Lines, lines);

    // The 256-wide row lists its first and last pairs only; the pairs between follow the same rule.
    if (size.width() == 256) {
        // column / 2 is the band. Column 8 is band 4: 4 * 255 / 128 = 7.97, so 8. nearbyint()
        // takes halves to even in the default rounding mode, the rule the other rows expect too.
        for (int column = 8; column < 254; ++column) {
            const int value = static_cast<int>(std::nearbyint((column / 2) * 255.0 / 128));
            lines[column] = qRgb(value, value, value);
        }
    }

    TShader shader;
    shader.resize(size);
    shader.setDirection(leftToRight);
    shader.setFromColor(from);
    shader.setToColor(to);
    shader.setFromColorMirror(fromMirror);
    shader.setToColorMirror(toMirror);
    shader.setSteps(steps);
    const QImage image = snapshot(shader);
    // On a scaled display grab() would give more pixels than the widget has units, and the indexes
    // below would no longer be line numbers.
    QCOMPARE(image.size(), size);

    const int extent = leftToRight ? size.width() : size.height();
    const int across = leftToRight ? size.height() : size.width();
    // Must hold before the loop, which reads lines[line] for the whole extent.
    QCOMPARE(lines.size(), extent);
    // Differences are gathered rather than failing at once, so one run shows the whole pattern,
    // such as a table shifted by one line.
    QStringList wrong;
    for (int line = 0; line < extent; ++line) {
        for (int i = 0; i < across; ++i) {
            const QRgb pixel = leftToRight ? image.pixel(line, i) : image.pixel(i, line);
            if (pixel != lines[line]) {
                wrong << QStringLiteral("line %1 at %2: %3, expected %4")
                             .arg(line)
                             .arg(i)
                             .arg(QColor(pixel).name(), QColor(lines[line]).name());
                // One report per line is enough; the remaining pixels across it would mostly
                // repeat it.
                break;
            }
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestShader::gradientOnAnyPainter()
{
    // The fill works on any painter and paints only its rectangle, however the rectangle is placed.
    QImage image(50, 40, QImage::Format_RGB32);
    // Red occurs nowhere in the grey gradient, so a pixel painted outside the rectangle or missed
    // inside it shows up.
    image.fill(Qt::red);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        TShader::paintGradient(&painter, QRect(5, 6, 30, 28), Grey156, clWhite, false, QPalette());
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The right and bottom edges are exclusive: 5 + 30 = 35 and 6 + 28 = 34. Inside, y - 6
            // is the gradient line, so the bands have to start at the rectangle's top and not at
            // the image's.
            const bool inside = x >= 5 && x < 35 && y >= 6 && y < 34;
            const QRgb expected = inside ? Grey28[y - 6] : qRgb(255, 0, 0);
            if (image.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(image.pixel(x, y)).name(), QColor(expected).name())));
        }
    }
}

void TestShader::colourConversion_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("plain, red lowest") << TColor(0x336699) << QColor(0x99, 0x66, 0x33);
    QTest::newRow("blue") << clBlue << QColor(0, 0, 255);
    QTest::newRow("none is white") << clNone << QColor(255, 255, 255);
    // A high byte of 0x02 does not make a system colour: the lower three bytes are read as a plain
    // colour, here red 0x80.
    QTest::newRow("high byte ignored") << TColor(0x02000080) << QColor(0x80, 0, 0);
    QTest::newRow("button face") << clBtnFace << QColor(1, 0, 15);
    QTest::newRow("window") << clWindow << QColor(1, 0, 5);
    // With 0xFF in the high byte the low byte is a system colour index, here 2, and the palette
    // supplies the colour.
    QTest::newRow("active caption") << TColor(0xFF000002u) << QColor(1, 0, 2);
    QTest::newRow("menu text") << TColor(0xFF000007u) << QColor(1, 0, 7);
    QTest::newRow("window text") << TColor(0xFF000008u) << QColor(1, 0, 8);
    QTest::newRow("caption text") << TColor(0xFF000009u) << QColor(1, 0, 9);
    QTest::newRow("button shadow") << TColor(0xFF000010u) << QColor(1, 0, 16);
    QTest::newRow("button text") << TColor(0xFF000012u) << QColor(1, 0, 18);
    QTest::newRow("3D highlight") << TColor(0xFF000014u) << QColor(1, 0, 20);
    QTest::newRow("info text") << TColor(0xFF000017u) << QColor(1, 0, 23);
    QTest::newRow("info background") << TColor(0xFF000018u) << QColor(1, 0, 24);
}

void TestShader::colourConversion()
{
    QFETCH(TColor, color);
    QFETCH(QColor, expected);

    // Each role gets a colour telling which system colour index should have picked it.
    const QList<QPair<QPalette::ColorRole, int>> roles = {
        { QPalette::Button, 15 },
        { QPalette::Base, 5 },
        { QPalette::Highlight, 2 },
        { QPalette::WindowText, 7 },
        { QPalette::Text, 8 },
        { QPalette::HighlightedText, 9 },
        { QPalette::Dark, 16 },
        { QPalette::ButtonText, 18 },
        { QPalette::Light, 20 },
        { QPalette::ToolTipText, 23 },
        { QPalette::ToolTipBase, 24 },
    };
    // Index 15 is stored as QColor(1, 0, 15), so a wrong role shows in the blue part which index
    // it belongs to. The red 1 sets these apart from the plain colours in the table.
    QPalette palette;
    for (const auto& [role, index] : roles)
        palette.setColor(role, QColor(1, 0, index));
    QCOMPARE(toQColor(color, palette), expected);
}

void TestShader::systemColourIsResolvedAtEachPaint()
{
    TShader shader;
    shader.resize(20, 10);
    shader.setFromColor(clBtnFace);
    shader.setToColor(clBtnFace);
    QPalette palette = shader.palette();
    // The shader's colours are set once, before the loop. Only the palette changes, so the second
    // pass fails if the first resolved colour were kept.
    for (const QColor& face : { QColor(200, 10, 10), QColor(10, 200, 10) }) {
        palette.setColor(QPalette::Button, face);
        shader.setPalette(palette);
        const QImage image = snapshot(shader);
        // Both gradient ends are the same system colour, so opposite corners must agree.
        QCOMPARE(QColor(image.pixel(0, 0)), face);
        QCOMPARE(QColor(image.pixel(19, 9)), face);
    }
}

void TestShader::noStartColourPaintsOnlyTheCaption()
{
    TShader shader;
    shader.resize(200, 30);
    shader.setFromColor(clNone);
    shader.setCaption(QStringLiteral("Processando"));
    QPalette palette = shader.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    shader.setPalette(palette);

    // Rendered without the window background, onto a marker colour that the panel must leave in place.
    QImage image(shader.size(), QImage::Format_RGB32);
    // Its three parts differ, so no grey of the white to black gradient drawn later can equal it.
    const QRgb marker = qRgb(12, 34, 56);
    image.fill(marker);
    shader.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Corners lie outside the caption, so they keep the marker unless a background was filled.
    QCOMPARE(image.pixel(0, 0), marker);
    QCOMPARE(image.pixel(199, 29), marker);
    QCOMPARE(image.pixel(0, 29), marker);
    // Proves that the caption itself is still drawn; the exact amount of ink depends on the font.
    QVERIFY(inkPixels(image, marker) > 20);

    // The same panel with a start colour covers the marker everywhere.
    shader.setFromColor(clWhite);
    // The first rendering left caption ink in the image. Without a refill that ink would count as
    // covered.
    image.fill(marker);
    shader.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(inkPixels(image, marker), image.width() * image.height());
}

void TestShader::captionAlignment_data()
{
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::newRow("left") << Qt::Alignment(Qt::AlignLeft);
    QTest::newRow("right") << Qt::Alignment(Qt::AlignRight);
    QTest::newRow("centre") << Qt::Alignment(Qt::AlignHCenter);
}

void TestShader::captionAlignment()
{
    QFETCH(Qt::Alignment, alignment);

    TShader shader;
    shader.resize(300, 40);
    // White at both ends makes the ground flat, so anything that is not white is caption.
    shader.setFromColor(clWhite);
    shader.setToColor(clWhite);
    shader.setAlignment(alignment);
    shader.setCaption(QStringLiteral("Notas emitidas"));
    QPalette palette = shader.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    shader.setPalette(palette);
    const QImage image = snapshot(shader);
    const QRgb white = qRgb(255, 255, 255);

    const auto [first, last] = inkColumns(image, white);
    QVERIFY(first >= 0);
    // A caption repeated or stretched over the 300 pixels would reach further than 200.
    QVERIFY2(last - first < 200, "the caption is drawn on a single line, once");
    const int leftMargin = first;
    // last is an inclusive column, hence the 1: ink in column 299 of 300 leaves a margin of 0.
    const int rightMargin = image.width() - 1 - last;
    if (alignment == Qt::AlignLeft) {
        // A few pixels are allowed because glyphs have side bearings that differ between fonts.
        QVERIFY2(leftMargin <= 3, qPrintable(QString::number(leftMargin)));
        QVERIFY(rightMargin > 100);
    } else if (alignment == Qt::AlignRight) {
        QVERIFY2(rightMargin <= 3, qPrintable(QString::number(rightMargin)));
        QVERIFY(leftMargin > 100);
    } else {
        // Those bearings, and an odd remainder when the free width is halved, can make the margins
        // differ slightly.
        QVERIFY2(qAbs(leftMargin - rightMargin) <= 3,
            qPrintable(QStringLiteral("%1 against %2").arg(leftMargin).arg(rightMargin)));
    }

    // Vertically centred: the ink stays clear of both edges by about as much.
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != white) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    // The rows set only a horizontal alignment, so the vertical centring has to come from the
    // shader.
    QVERIFY(top > 5);
    QVERIFY(bottom < image.height() - 5);
}

void TestShader::mnemonicUnderlinesInsteadOfShowingAmpersand()
{
    // Both captions go through the same settings, so the ampersand is the only difference between
    // the two images.
    auto render = [](const QString& caption) {
        TShader shader;
        shader.resize(200, 30);
        shader.setFromColor(clWhite);
        shader.setToColor(clWhite);
        shader.setAlignment(Qt::AlignLeft);
        shader.setCaption(caption);
        return snapshot(shader);
    };
    const QRgb white = qRgb(255, 255, 255);
    const QImage plain = render(QStringLiteral("Salvar"));
    const QImage marked = render(QStringLiteral("&Salvar"));
    // No "&" glyph takes room: the word spans the same columns, and the underline adds ink.
    QCOMPARE(inkColumns(marked, white), inkColumns(plain, white));
    // A dropped ampersand alone would leave equal counts; the surplus is the underline.
    QVERIFY(inkPixels(marked, white) > inkPixels(plain, white));
}

void TestShader::propertiesAndDefaults()
{
    TShader shader;
    const QMetaObject* meta = shader.metaObject();
    const QStringList expectedOrder
        = { "FromColor", "ToColor", "FromColorMirror", "ToColorMirror", "Steps", "Direction", "Version" };
    QStringList order;
    // propertyOffset() skips what the base classes declare. The order compared is that of
    // declaration, and properties after the seventh are not looked at here.
    for (int i = meta->propertyOffset(); i < meta->propertyOffset() + expectedOrder.size(); ++i)
        order << QString::fromLatin1(meta->property(i).name());
    QCOMPARE(order, expectedOrder);

    // 16711680 is 0xFF0000: blue, since red is the lowest byte.
    QCOMPARE(shader.property("FromColor").toInt(), 16711680);
    QCOMPARE(shader.property("ToColor").toInt(), 0);
    QCOMPARE(shader.property("FromColorMirror").toInt(), 536870911);
    QCOMPARE(shader.property("ToColorMirror").toInt(), 536870911);
    QCOMPARE(shader.property("Steps").toInt(), 20);
    QCOMPARE(shader.property("Direction").toBool(), false);
    QCOMPARE(shader.property("Locked").toBool(), false);
    QCOMPARE(shader.property("Caption").toString(), QString());
    QCOMPARE(shader.property("Version").toString(), QStringLiteral("1.3.0.0"));
    // The same version packed into one number, with 1 and 3 in its two highest bytes.
    QCOMPARE(shader.GetVersionNumber(), 0x01030000u);
    QCOMPARE(shader.frameShape(), QFrame::NoFrame);

    // A stored form writes its own version; the write is taken and changes nothing.
    QVERIFY(shader.setProperty("Version", QStringLiteral("2.0.0.7")));
    QCOMPARE(shader.version(), QStringLiteral("1.3.0.0"));
}

void TestShader::writeRepaintsOnlyOnChange_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // Each value differs from the default, for instance Steps 64 against 20, or the second half of
    // the test would see no change and wait in vain.
    QTest::newRow("FromColor") << QByteArray("FromColor") << QVariant(TColor(0x00FF00));
    QTest::newRow("ToColor") << QByteArray("ToColor") << QVariant(clWhite);
    QTest::newRow("FromColorMirror") << QByteArray("FromColorMirror") << QVariant(clBlack);
    QTest::newRow("ToColorMirror") << QByteArray("ToColorMirror") << QVariant(clWhite);
    QTest::newRow("Steps") << QByteArray("Steps") << QVariant::fromValue(quint16(64));
    QTest::newRow("Direction") << QByteArray("Direction") << QVariant(true);
    QTest::newRow("Locked") << QByteArray("Locked") << QVariant(true);
    QTest::newRow("Caption") << QByteArray("Caption") << QVariant(QStringLiteral("&Notas"));
    QTest::newRow("Alignment") << QByteArray("Alignment")
                               << QVariant::fromValue(Qt::Alignment(Qt::AlignRight));
}

void TestShader::writeRepaintsOnlyOnChange()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    CountingShader shader;
    // Shown for real, because a hidden widget gets no paint events and the count would stay 0
    // either way.
    shader.resize(60, 30);
    shader.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shader));
    QTRY_VERIFY(shader.paints > 0);

    // Reset only after the first paint has arrived, so that showing the window is not taken for a
    // reaction to the write.
    shader.paints = 0;
    // Writes back the value just read, whatever the default is.
    QVERIFY(shader.setProperty(property, shader.property(property)));
    // An update only posts an event. Two passes also catch a paint posted while the first was
    // running.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(shader.paints, 0);

    QVERIFY(shader.setProperty(property, value));
    QCOMPARE(shader.property(property), value);
    // Waits for at least one paint, not exactly one, as the window system may add its own.
    QTRY_VERIFY(shader.paints > 0);
}

// The test class is declared in a source file, so its moc output has to be included after it for
// the slots to be found.
QTEST_MAIN(TestShader)
#include "tst_shader.moc"
