/*
 * Lays a note out on A4 sheets in two passes: Sheets::build() first breaks the long texts into
 * lines and decides which item rows and which lines of additional data go on which sheet, then
 * draws the sheets in order. Drawing needs the first pass complete, since each header prints the
 * total number of sheets. Within a sheet a running y goes from block to block. The row builders
 * that feed the drawing also feed firstSheetTop() and continuationTop(), so a value that wraps
 * onto more lines moves the items down in both passes.
 */
#include "danfe/DanfeNfeSheets.h"

#include "components/report/Code128Symbol.h"
#include "danfe/DanfeAuthenticityStamp.h"
#include "danfe/DanfeCanvas.h"
#include "danfe/DanfeFieldSizes.h"
#include "nfe/NfeDocument.h"
#include "nfe/NfeFormat.h"

#include <QLocale>

#include <algorithm>
#include <functional>

namespace {

// A4 portrait at 96 dots to the inch, 5 mm margins.
constexpr int pageWidth = 794;
constexpr int pageHeight = 1123;
constexpr int margin = 19;
constexpr int left = margin;
// 794 - 2 * 19 = 756 dots. The cells of a row and the columns of the items table add up to it, so
// a change of page or margin means going over their fixed widths too.
constexpr int width = pageWidth - 2 * margin;
constexpr int bottom = pageHeight - margin;
constexpr int rowHeight = 26;
constexpr int gap = 4;

// Used by stub() to draw and by firstSheetTop() to measure: 28 dots for the declaration and 36 for
// the two fields to be filled in by hand.
constexpr int stubHeight = 64;
constexpr int headerHeight = 132;
constexpr int itemFontSize = 8;
constexpr int itemsCaptionHeight = 22;
// The box at the foot of the first sheet grows with its text between these two limits; beyond the
// upper one the text continues on later sheets instead of taking more room from the items.
constexpr int minimumAdditionalHeight = 90;
constexpr int maximumAdditionalHeight = 260;

// For fields where a missing value prints as a blank cell; moneyOrZero is for those that must show
// a figure.
QString money(const QString& text)
{
    return text.isEmpty() ? QString() : NfeFormat::money(text);
}

QString moneyOrZero(const QString& text)
{
    return NfeFormat::money(text.isEmpty() ? QStringLiteral("0") : text);
}

QString rate(const QString& text)
{
    return text.isEmpty() ? QString() : NfeFormat::decimal(text, 2, 4);
}

// An invalid moment, such as an exit date the note does not give, yields an empty text and so a
// blank cell.
QString day(const QDateTime& moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString timeOf(const QDateTime& moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("HH:mm:ss")) : QString();
}

// The CNPJ wins when both are present; the CPF is used only when there is no CNPJ.
QString document(const QString& cnpj, const QString& cpf)
{
    return NfeFormat::document(cnpj.isEmpty() ? cpf : cnpj);
}

// Joins only the parts that are present, for example "Rua A, 10 - Sala 2", or "Rua A" alone
// without number and complement.
QString street(const NfeAddress& address)
{
    QString text = address.xLgr;
    if (!address.nro.isEmpty())
        text += QStringLiteral(", ") + address.nro;
    if (!address.xCpl.isEmpty())
        text += QStringLiteral(" - ") + address.xCpl;
    return text;
}

QString freightPayer(const QString& code)
{
    // The position in the list is the code itself, so the order must not change. "9" is tested
    // apart because the list ends at 4.
    static const QStringList words { QStringLiteral("0-POR CONTA DO EMITENTE"),
        QStringLiteral("1-POR CONTA DO DESTINATÁRIO"), QStringLiteral("2-POR CONTA DE TERCEIROS"),
        QStringLiteral("3-PRÓPRIO POR CONTA DO REMETENTE"),
        QStringLiteral("4-PRÓPRIO POR CONTA DO DESTINATÁRIO") };
    if (code == QLatin1String("9"))
        return QStringLiteral("9-SEM TRANSPORTE");
    bool number = false;
    const int index = code.toInt(&number);
    // The number flag tells a real 0 from a failed conversion, which also gives 0: without it an
    // empty code would print as "0-POR CONTA DO EMITENTE". A code outside the list, such as "7",
    // is printed as it came.
    return number && index >= 0 && index < words.size() ? words[index] : code;
}

// A field of a row: its caption, its value, its share of the row's width in dots.
struct Cell
{
    QString caption;
    QString value;
    // The last cell of a row usually takes width minus the sum of the others, so the row ends
    // exactly on the right edge.
    int width;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The items table's columns.
struct Column
{
    QString caption;
    int width;
    // Applies to the values; the captions are centred in items() whatever the column's alignment.
    Qt::Alignment alignment;
    std::function<QString(const NfeItem&)> value;
};

// The one place that defines the table: itemCells() measures and items() draws from this list. The
// widths add up to 756, the full printed width, so a dot given to one column has to come from
// another. The flag changes only a caption, not which value is shown.
std::vector<Column> itemColumns(bool simples)
{
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;
    return {
        { QStringLiteral("CÓDIGO PRODUTO"), 56, Qt::AlignLeft, [](const NfeItem& i) { return i.cProd; } },
        { QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"), 206, Qt::AlignLeft,
            [](const NfeItem& i) {
                // The line break puts the additional text below the description in the same cell,
                // and the row's height grows with both.
                return i.infAdProd.isEmpty() ? i.xProd : i.xProd + QLatin1Char('\n') + i.infAdProd;
            } },
        { QStringLiteral("NCM/SH"), 44, centre, [](const NfeItem& i) { return i.NCM; } },
        { simples ? QStringLiteral("O/CSOSN") : QStringLiteral("O/CST"), 30, centre,
            [](const NfeItem& i) {
                // The origin is followed by the CSOSN where the item has one and by the CST
                // otherwise, decided per item: origin "0" with CST "60" prints "060".
                return i.icms.orig + (i.icms.CSOSN.isEmpty() ? i.icms.CST : i.icms.CSOSN);
            } },
        { QStringLiteral("CFOP"), 30, centre, [](const NfeItem& i) { return i.CFOP; } },
        { QStringLiteral("UN"), 24, centre, [](const NfeItem& i) { return i.uCom; } },
        { QStringLiteral("QUANT."), 50, right, [](const NfeItem& i) { return NfeFormat::quantity(i.qCom); } },
        { QStringLiteral("VALOR UNIT."), 56, right,
            [](const NfeItem& i) { return NfeFormat::decimal(i.vUnCom, 2, 4); } },
        { QStringLiteral("VALOR TOTAL"), 56, right, [](const NfeItem& i) { return money(i.vProd); } },
        { QStringLiteral("B.CÁLC. ICMS"), 56, right, [](const NfeItem& i) { return money(i.icms.vBC); } },
        { QStringLiteral("VALOR ICMS"), 46, right, [](const NfeItem& i) { return money(i.icms.vICMS); } },
        { QStringLiteral("VALOR IPI"), 42, right,
            [](const NfeItem& i) { return i.ipi ? money(i.ipi->vIPI) : QString(); } },
        { QStringLiteral("ALÍQ. ICMS"), 30, right, [](const NfeItem& i) { return rate(i.icms.pICMS); } },
        { QStringLiteral("ALÍQ. IPI"), 30, right,
            [](const NfeItem& i) { return i.ipi ? rate(i.ipi->pIPI) : QString(); } },
    };
}

class Sheets
{
public:
    Sheets(const NfeDocument& note, const DanfeNfeSheets::Options& options, ReportDocument& document)
        : m_note(note)
        , m_options(options)
        , m_canvas(document)
        , m_columns(itemColumns(note.emitter.CRT == QLatin1String("1")))
    {
    }

    // The order matters: the height of the box at the foot sets how much room the first sheet has
    // for items, so the additional text is broken into lines before paginate() runs, and nothing
    // is drawn before the number of sheets is known.
    void build()
    {
        // items() draws with a font of the same size and the same insets; a difference between the
        // two would make the measured rows too short or too tall for their text.
        const QFont itemFont = m_canvas.font(itemFontSize, false);
        const int itemLine = DanfeCanvas::lineHeight(itemFont);
        for (const NfeItem& item : m_note.items)
            m_itemRows.push_back(itemCells(item, itemFont, itemLine));

        // The additional data keep the foot of the first sheet; what does not fit there continues after the
        // items, line by line.
        const QFont valueFont = m_canvas.valueFont();
        // The box for this text is 500 dots wide, less the inset at each side: 492. Lines that
        // continue on other sheets keep this width, though their box there spans the page.
        const int infoWidth = 500 - 2 * DanfeCanvas::inset;
        m_infoLines = DanfeCanvas::lines(additionalText(), valueFont, infoWidth);
        const int infoLine = DanfeCanvas::lineHeight(valueFont);
        // The height the whole text would need. Supposing lines of 11 dots, 3 lines want 9 + 33 +
        // 4 = 46 and get the minimum of 90; 22 lines want 255 and get just that; 23 lines want
        // 266, over the maximum of 260.
        const int wanted
            = DanfeCanvas::captionHeight + int(m_infoLines.size()) * infoLine + 2 * DanfeCanvas::padding;
        m_additionalHeight = std::clamp(wanted, minimumAdditionalHeight, maximumAdditionalHeight);
        // When the text goes on, its last line in the box says so.
        const int fitting
            = (m_additionalHeight - DanfeCanvas::captionHeight - 2 * DanfeCanvas::padding) / infoLine
            - (wanted > maximumAdditionalHeight ? 1 : 0);
        // With those 23 lines the box holds 247 / 11 = 22, less the one kept for the notice that
        // the text goes on, so 21 stay and 2 move on. The tail has to be taken first, because the
        // next statement shortens the same list. When everything fits, mid() starts at or past the
        // end and the overflow is empty.
        m_overflow = m_infoLines.mid(fitting);
        m_infoLines = m_infoLines.mid(0, fitting);

        paginate(infoLine);
        // Only from here on is m_sheets complete, which the "FOLHA 1/3" of each header relies on.
        for (int sheet = 0; sheet < int(m_sheets.size()); ++sheet)
            drawSheet(sheet);
    }

private:
    struct ItemRow
    {
        // One entry for each entry of m_columns, in the same order: items() indexes both with the
        // same number.
        std::vector<QStringList> lines; // per column
        int height = 0;
    };
    // What goes on a sheet: a run of item rows, then a run of the additional data's overflow lines.
    struct Sheet
    {
        int firstItem = 0;
        int itemCount = 0;
        int firstOverflow = 0;
        int overflowCount = 0;
    };

    // Breaks each column's text to its width less the insets and makes the row as tall as the
    // column with the most lines. A row whose description takes 3 lines, at a line height of 10,
    // is 3 * 10 + 2 * 2 = 34 dots tall. The lines are kept, so drawing does not break the text
    // again.
    ItemRow itemCells(const NfeItem& item, const QFont& font, int lineHeight) const
    {
        ItemRow row;
        // Starting at 1 gives a row one line of height even when its cells have no lines.
        int most = 1;
        for (const Column& column : m_columns) {
            row.lines.push_back(
                DanfeCanvas::lines(column.value(item), font, column.width - 2 * DanfeCanvas::inset));
            most = std::max<int>(most, int(row.lines.back().size()));
        }
        row.height = most * lineHeight + 2 * DanfeCanvas::padding;
        return row;
    }

    // Joins the parts the note has with line breaks, so each starts on a line of its own. The
    // result may be empty; the box is then drawn at its minimum height.
    QString additionalText() const
    {
        QStringList parts;
        if (!m_note.additionalInfo.infAdFisco.isEmpty())
            parts << QStringLiteral("Inf. Contribuinte / Fisco: ") + m_note.additionalInfo.infAdFisco;
        if (!m_note.additionalInfo.infCpl.isEmpty())
            parts << m_note.additionalInfo.infCpl;
        // The tax total is added only when it reads as a number, since it goes through money()
        // into a sentence.
        if (m_note.totals.icms.vTotTrib.size() > 0 && NfeFormat::isDecimal(m_note.totals.icms.vTotTrib))
            parts << QStringLiteral("Valor aproximado dos tributos: R$ ")
                    + money(m_note.totals.icms.vTotTrib);
        return parts.join(QLatin1Char('\n'));
    }

    // Where the first sheet's items start, below every block it holds above them.
    int firstSheetTop() const
    {
        // Has to mirror the order and the heights of what drawSheet() places above the items; a
        // block added there and not here would push the rows into the box at the foot. The fixed
        // part is 19 + 64 + 8 + 132 = 223 dots, and the rest depends on how many lines the values
        // take.
        int y = margin + stubHeight + 2 * gap + headerHeight;
        y += heightOf(natureRows()) + heightOf(registrationRows());
        y += DanfeCanvas::sectionHeight + heightOf(recipientRows());
        if (hasBilling())
            y += DanfeCanvas::sectionHeight + heightOf(invoiceRows()) + instalmentsHeight();
        y += DanfeCanvas::sectionHeight + heightOf(taxRows());
        y += DanfeCanvas::sectionHeight + heightOf(transportRows());
        return y + DanfeCanvas::sectionHeight + itemsCaptionHeight;
    }

    // The later sheets repeat only the header and the row with the nature of the operation before
    // the items, so they have neither stub nor tax blocks to measure. With that row at its usual
    // 26 dots the items start at 19 + 132 + 26 + 12 + 22 = 211.
    int continuationTop() const
    {
        return margin + headerHeight + heightOf(natureRows()) + DanfeCanvas::sectionHeight
            + itemsCaptionHeight;
    }

    // Fills m_sheets by simulating the drawing: y advances by the measured heights, and a sheet
    // closes when the next row would pass its end. With items from 600, an end of 998 and rows of
    // 40 dots, nine rows fit, reaching 960, and the tenth would reach 1000 and opens the next
    // sheet.
    void paginate(int infoLine)
    {
        int item = 0;
        int overflow = 0;
        bool first = true;
        // The first flag gives a note without items its one sheet. Each later sheet takes at least
        // one row or one overflow line, so the loop ends.
        while (first || item < int(m_itemRows.size()) || overflow < int(m_overflow.size())) {
            Sheet sheet;
            sheet.firstItem = item;
            sheet.firstOverflow = overflow;
            int y = first ? firstSheetTop() : continuationTop();
            // The first sheet stops above the title and box of the additional data, with a gap
            // between: for a box of 90 dots, 1104 - 12 - 90 - 4 = 998. Other sheets run down to
            // the bottom margin.
            const int end = first ? bottom - DanfeCanvas::sectionHeight - m_additionalHeight - gap : bottom;
            // At least one row on every sheet, so a row taller than a sheet still moves on.
            while (item < int(m_itemRows.size())
                && (sheet.itemCount == 0 || y + m_itemRows[size_t(item)].height <= end)) {
                y += m_itemRows[size_t(item)].height;
                ++item;
                ++sheet.itemCount;
            }
            // The overflow starts only after the last item and not on the first sheet, whose foot
            // already carries the beginning of the text. If the items end on the first sheet, a
            // second one is opened just for these lines.
            if (item == int(m_itemRows.size()) && !m_overflow.isEmpty() && !first) {
                y += DanfeCanvas::sectionHeight + DanfeCanvas::captionHeight + 2 * DanfeCanvas::padding;
                // The first line is taken without looking at the room left, which keeps the loop
                // over the sheets moving on.
                while (
                    overflow < int(m_overflow.size()) && (sheet.overflowCount == 0 || y + infoLine <= end)) {
                    y += infoLine;
                    ++overflow;
                    ++sheet.overflowCount;
                }
            }
            m_sheets.push_back(sheet);
            first = false;
        }
    }

    using Row = std::vector<Cell>;

    // A row is as tall as its tallest field needs, at least a line.
    int heightOf(const Row& cells) const
    {
        // Every cell of a row gets this one height, so their lower edges form one line even when a
        // single value wraps.
        int height = rowHeight;
        for (const Cell& cell : cells)
            height = std::max(height, m_canvas.fieldHeight(cell.width, cell.value));
        return height;
    }

    // Adds up a block's rows; an empty block, such as the invoice of a billing with instalments
    // only, measures 0.
    int heightOf(const std::vector<Row>& rows) const
    {
        int height = 0;
        for (const Row& cells : rows)
            height += heightOf(cells);
        return height;
    }

    // Draws the rows one below the other and returns the y under the last. It takes each height
    // from heightOf(), as the pagination does, so both arrive at the same place.
    int drawRows(int y, const std::vector<Row>& rows)
    {
        for (const Row& cells : rows) {
            const int height = heightOf(cells);
            int x = left;
            for (const Cell& cell : cells) {
                m_canvas.field(QRect(x, y, cell.width, height), cell.caption, cell.value, cell.alignment);
                x += cell.width;
            }
            y += height;
        }
        return y;
    }

    // Follows the order that firstSheetTop() and continuationTop() measure. Each block takes its
    // top and returns the y below itself; the blocks for index 0 appear on the first sheet only.
    void drawSheet(int index)
    {
        const Sheet& sheet = m_sheets[size_t(index)];
        m_canvas.newPage();
        int y = margin;
        if (index == 0) {
            y = stub(y);
            // The tear line runs in the middle of the two gaps between the stub and the header.
            m_canvas.rule(left, left + width, y + gap);
            y += 2 * gap;
        }
        y = header(y, index);
        y = drawRows(y, natureRows());
        if (index == 0) {
            y = drawRows(y, registrationRows());
            y = sectionOfRows(y, QStringLiteral("DESTINATÁRIO / REMETENTE"), recipientRows());
            y = billing(y);
            y = sectionOfRows(y, QStringLiteral("CÁLCULO DO IMPOSTO"), taxRows());
            y = sectionOfRows(y, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"), transportRows());
        }
        // Kept because items() moves y on, while the stamps are placed from the top of the items.
        const int itemsTop = y;
        y = items(y, sheet);
        if (sheet.overflowCount > 0)
            y = overflow(y, sheet);
        // Placed from the foot of the page upwards and so independent of y: the box stays at the
        // bottom however few items there are.
        if (index == 0)
            additional();
        // Comes last so that the stamps lie over the rows and not under them.
        stamps(itemsTop);
    }

    int stub(int y)
    {
        // A note without a recipient gets an empty one here, and the sentence then ends after the
        // total value.
        const NfeRecipient recipient = m_note.recipient.value_or(NfeRecipient());
        // The three values are filled in by one arg() call, so a "%2" inside the emitter's name
        // stays text and is not replaced by the date.
        QString text
            = QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA "
                             "INDICADA ABAIXO. EMISSÃO: %2 VALOR TOTAL: R$ %3")
                  .arg(m_note.emitter.xNome, day(m_note.identification.dhEmi),
                      moneyOrZero(m_note.totals.icms.vNF));
        if (!recipient.xNome.isEmpty()) {
            text += QStringLiteral(" DESTINATÁRIO: ") + recipient.xNome;
            const QString address = street(recipient.address);
            if (!address.isEmpty())
                text += QStringLiteral(" - ") + address;
        }
        // 756 - 150 = 606 dots for the declaration and the fields to sign; the remaining 150 hold
        // the number and the series.
        const int stubWidth = width - 150;
        const QFont font = m_canvas.font(8, false);
        m_canvas.box(QRect(left, y, stubWidth, 28));
        m_canvas.wrapped(QRect(left + 2, y + 2, stubWidth - 4, 26), text, font);
        m_canvas.field(
            QRect(left, y + 28, 150, stubHeight - 28), QStringLiteral("DATA DE RECEBIMENTO"), QString());
        m_canvas.field(QRect(left + 150, y + 28, stubWidth - 150, stubHeight - 28),
            QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), QString());
        const QRect number(left + stubWidth, y, 150, stubHeight);
        m_canvas.box(number);
        m_canvas.text(QRect(number.left(), y + 6, number.width(), 16), QStringLiteral("NF-e"),
            m_canvas.font(13, true), Qt::AlignHCenter);
        m_canvas.text(QRect(number.left(), y + 24, number.width(), 14),
            QStringLiteral("Nº ") + NfeFormat::noteNumber(m_note.identification.nNF), m_canvas.font(10, true),
            Qt::AlignHCenter);
        m_canvas.text(QRect(number.left(), y + 40, number.width(), 14),
            QStringLiteral("SÉRIE ") + m_note.identification.serie.rightJustified(3, u'0'),
            m_canvas.font(10, true), Qt::AlignHCenter);
        return y + stubHeight;
    }

    // Three blocks side by side, 300, 120 and 336 dots wide, all ending at headerHeight. The
    // height is fixed, as both measuring methods count it as a constant, so whatever is added has
    // to fit in the 132 dots. The sheet index starts at 0 and is printed from 1.
    int header(int y, int sheet)
    {
        // The emitter.
        const NfeEmitter& emitter = m_note.emitter;
        const QRect emitterBox(left, y, 300, headerHeight);
        m_canvas.box(emitterBox);
        m_canvas.text(QRect(left + 2, y + 1, 296, DanfeCanvas::captionHeight),
            QStringLiteral("IDENTIFICAÇÃO DO EMITENTE"), m_canvas.captionFont());
        int line = y + DanfeCanvas::captionHeight + 6;
        // wrapped() returns the height used, so a name that takes two lines moves the address
        // down.
        line += m_canvas.wrapped(
                    QRect(left + 6, line, 288, 60), emitter.xNome, m_canvas.font(12, true), Qt::AlignHCenter)
            + 4;
        const QFont addressFont = m_canvas.font(9, false);
        QStringList address { street(emitter.address) };
        address << QStringList { emitter.address.xBairro,
            QStringLiteral("CEP ") + NfeFormat::postalCode(emitter.address.CEP) }
                       .join(QStringLiteral(" - "));
        address << emitter.address.xMun + QStringLiteral(" - ") + emitter.address.UF;
        if (!emitter.address.fone.isEmpty())
            address << QStringLiteral("Fone: ") + emitter.address.fone;
        for (const QString& text : address)
            line += m_canvas.wrapped(QRect(left + 6, line, 288, 40), text, addressFont, Qt::AlignHCenter);

        // The DANFE block.
        const int danfeLeft = left + 300;
        m_canvas.box(QRect(danfeLeft, y, 120, headerHeight));
        m_canvas.text(QRect(danfeLeft, y + 4, 120, 20), QStringLiteral("DANFE"), m_canvas.font(16, true),
            Qt::AlignHCenter);
        m_canvas.wrapped(QRect(danfeLeft + 4, y + 24, 112, 24),
            QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL ELETRÔNICA"), m_canvas.font(7, false),
            Qt::AlignHCenter);
        const QFont small = m_canvas.font(8, false);
        m_canvas.text(QRect(danfeLeft + 8, y + 50, 70, 11), QStringLiteral("0 - ENTRADA"), small);
        m_canvas.text(QRect(danfeLeft + 8, y + 61, 70, 11), QStringLiteral("1 - SAÍDA"), small);
        m_canvas.box(QRect(danfeLeft + 86, y + 51, 20, 20));
        m_canvas.text(QRect(danfeLeft + 86, y + 53, 20, 16), m_note.identification.tpNF,
            m_canvas.font(12, true), Qt::AlignHCenter);
        const QFont bold = m_canvas.font(10, true);
        m_canvas.text(QRect(danfeLeft, y + 78, 120, 14),
            QStringLiteral("Nº ") + NfeFormat::noteNumber(m_note.identification.nNF), bold, Qt::AlignHCenter);
        // A series of "1" is printed as "001", as on the stub.
        m_canvas.text(QRect(danfeLeft, y + 93, 120, 14),
            QStringLiteral("SÉRIE ") + m_note.identification.serie.rightJustified(3, u'0'), bold,
            Qt::AlignHCenter);
        m_canvas.text(QRect(danfeLeft, y + 110, 120, 14),
            QStringLiteral("FOLHA %1/%2").arg(sheet + 1).arg(m_sheets.size()), m_canvas.font(9, false),
            Qt::AlignHCenter);

        // The access key: its bar code with its quiet zones, the key in groups of four, where to consult it.
        const int keyLeft = left + 420;
        const int keyWidth = width - 420;
        const QRect codeBox(keyLeft, y, keyWidth, 56);
        m_canvas.box(codeBox);
        // The symbol is encoded here only to learn how many modules it has; barCode() gets the key
        // itself. When the key cannot be encoded the box stays empty, and the key is still printed
        // as text below.
        if (const auto symbol = Code128Symbol::encode(m_note.accessKey.toLatin1())) {
            // A module of a hundredth of an inch (0.254 mm) is a whole number of pixels at 200, 300 and 600
            // dots to the inch, so every bar of a width renders as wide as every other: a page rendered or
            // scanned at 200 dots reads for every key, where modules stretched to the box's width (2.3
            // pixels) came out 2 or 3 pixels wide and some keys did not read. Starting on a quarter inch of
            // the page also puts each edge on the pixels there. The quiet zones stay over ten modules.
            constexpr double module = 0.96;
            constexpr int quarterInch = 24;
            // For a symbol of 277 modules: 277 * 0.96 rounds to 266 dots, centred in the 336 from
            // 439 gives 474, and the nearest multiple of 24 is 480. That leaves 41 dots free on
            // the left and 29 on the right.
            const int barsWidth = qRound(symbol->modules() * module);
            const int centred = keyLeft + (keyWidth - barsWidth) / 2;
            const int barsLeft = (centred + quarterInch / 2) / quarterInch * quarterInch;
            m_canvas.barCode(QRect(barsLeft, y + 6, barsWidth, 44), m_note.accessKey);
        }
        m_canvas.field(QRect(keyLeft, y + 56, keyWidth, 30), QStringLiteral("CHAVE DE ACESSO"),
            NfeFormat::accessKey(m_note.accessKey), Qt::AlignHCenter, true);
        m_canvas.box(QRect(keyLeft, y + 86, keyWidth, headerHeight - 86));
        m_canvas.wrapped(QRect(keyLeft + 8, y + 92, keyWidth - 16, headerHeight - 92),
            QStringLiteral(
                "Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal ou no "
                "site da Sefaz Autorizadora"),
            m_canvas.font(9, false), Qt::AlignHCenter);
        return y + headerHeight;
    }

    // Printed on every sheet and measured by both top methods. Without a protocol its cell stays
    // blank, and without a valid time only the protocol's number is shown.
    std::vector<Row> natureRows() const
    {
        QString protocol;
        if (m_note.protocol) {
            protocol = m_note.protocol->nProt;
            if (m_note.protocol->dhRecbto.isValid())
                protocol += QStringLiteral(" - ") + day(m_note.protocol->dhRecbto) + QLatin1Char(' ')
                    + timeOf(m_note.protocol->dhRecbto);
        }
        return { { { QStringLiteral("NATUREZA DA OPERAÇÃO"), m_note.identification.natOp, 420 },
            { QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), protocol, width - 420,
                Qt::AlignHCenter } } };
    }

    std::vector<Row> registrationRows() const
    {
        const NfeEmitter& emitter = m_note.emitter;
        return { { { QStringLiteral("INSCRIÇÃO ESTADUAL"), emitter.IE, 252 },
            { QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), emitter.IEST, 252 },
            { QStringLiteral("CNPJ / CPF"), document(emitter.CNPJ, emitter.CPF), width - 504 } } };
    }

    // Three rows that share their last column of 136 dots for the emission date and the exit date
    // and time. Without a recipient the cells are drawn with blank values, so the block keeps its
    // shape.
    std::vector<Row> recipientRows() const
    {
        const NfeRecipient recipient = m_note.recipient.value_or(NfeRecipient());
        // A foreign recipient's identification goes in as it came, without the formatting used for
        // CNPJ and CPF, and wins over both.
        const QString doc = recipient.idEstrangeiro.isEmpty() ? document(recipient.CNPJ, recipient.CPF)
                                                              : recipient.idEstrangeiro;
        const NfeIdentification& id = m_note.identification;
        return {
            { { QStringLiteral("NOME / RAZÃO SOCIAL"), recipient.xNome, 460 },
                { QStringLiteral("CNPJ / CPF"), doc, 160, Qt::AlignHCenter },
                { QStringLiteral("DATA DA EMISSÃO"), day(id.dhEmi), width - 620, Qt::AlignHCenter } },
            { { QStringLiteral("ENDEREÇO"), street(recipient.address), 360 },
                { QStringLiteral("BAIRRO / DISTRITO"), recipient.address.xBairro, 180 },
                { QStringLiteral("CEP"), NfeFormat::postalCode(recipient.address.CEP), 80, Qt::AlignHCenter },
                { QStringLiteral("DATA DA SAÍDA/ENTRADA"), day(id.dhSaiEnt), width - 620,
                    Qt::AlignHCenter } },
            { { QStringLiteral("MUNICÍPIO"), recipient.address.xMun, 300 },
                { QStringLiteral("FONE / FAX"), recipient.address.fone, 140 },
                { QStringLiteral("UF"), recipient.address.UF, 40, Qt::AlignHCenter },
                { QStringLiteral("INSCRIÇÃO ESTADUAL"), recipient.IE, 140 },
                { QStringLiteral("HORA DA SAÍDA/ENTRADA"), timeOf(id.dhSaiEnt), width - 620,
                    Qt::AlignHCenter } },
        };
    }

    // Returns no row at all when there is no invoice, so the instalments then start right under
    // the section's title.
    std::vector<Row> invoiceRows() const
    {
        if (!m_note.billing || !m_note.billing->invoice)
            return {};
        const NfeInvoice& invoice = *m_note.billing->invoice;
        return { { { QStringLiteral("FATURA"), invoice.nFat, 189 },
            { QStringLiteral("VALOR ORIGINAL"), money(invoice.vOrig), 189, Qt::AlignRight },
            { QStringLiteral("DESCONTO"), money(invoice.vDesc), 189, Qt::AlignRight },
            { QStringLiteral("VALOR LÍQUIDO"), money(invoice.vLiq), width - 567, Qt::AlignRight } } };
    }

    static constexpr int instalmentHeight = 34;

    int instalmentsHeight() const
    {
        // Rounds up to whole rows of eight: 8 instalments give 15 / 8 = 1 row, 9 give 16 / 8 = 2
        // rows and 68 dots. None gives 0, as does a missing billing.
        return m_note.billing ? (int(m_note.billing->instalments.size()) + 7) / 8 * instalmentHeight : 0;
    }

    // Decides for both firstSheetTop() and billing() whether the section exists; a billing with
    // neither invoice nor instalments takes no space, not even for the title.
    bool hasBilling() const
    {
        return m_note.billing && (m_note.billing->invoice || !m_note.billing->instalments.isEmpty());
    }

    // Two rows that are always there, with zero for missing values, and a third when the note has
    // IBS/CBS or IS totals. The extra row makes the block taller, and firstSheetTop() follows
    // because it measures this same result.
    std::vector<Row> taxRows() const
    {
        const NfeIcmsTotals& t = m_note.totals.icms;
        const int w = 94;
        // 756 - 7 * 94 = 98: the last column takes the 4 dots that eight equal columns would leave
        // over.
        const int last = width - 7 * w;
        const Qt::Alignment right = Qt::AlignRight;
        std::vector<Row> rows {
            { { QStringLiteral("BASE DE CÁLC. DO ICMS"), moneyOrZero(t.vBC), w, right },
                { QStringLiteral("VALOR DO ICMS"), moneyOrZero(t.vICMS), w, right },
                { QStringLiteral("BASE DE CÁLC. ICMS S.T."), moneyOrZero(t.vBCST), w, right },
                { QStringLiteral("VALOR DO ICMS SUBST."), moneyOrZero(t.vST), w, right },
                { QStringLiteral("V. IMP. IMPORTAÇÃO"), moneyOrZero(t.vII), w, right },
                { QStringLiteral("VALOR DO FCP"), moneyOrZero(t.vFCP), w, right },
                { QStringLiteral("V. TOT. TRIBUTOS"), moneyOrZero(t.vTotTrib), w, right },
                { QStringLiteral("V. TOTAL PRODUTOS"), moneyOrZero(t.vProd), last, right } },
            { { QStringLiteral("VALOR DO FRETE"), moneyOrZero(t.vFrete), w, right },
                { QStringLiteral("VALOR DO SEGURO"), moneyOrZero(t.vSeg), w, right },
                { QStringLiteral("DESCONTO"), moneyOrZero(t.vDesc), w, right },
                { QStringLiteral("OUTRAS DESPESAS"), moneyOrZero(t.vOutro), w, right },
                { QStringLiteral("VALOR TOTAL IPI"), moneyOrZero(t.vIPI), w, right },
                { QStringLiteral("V. ICMS DESONERADO"), moneyOrZero(t.vICMSDeson), w, right },
                { QStringLiteral("VALOR DO FCP ST"), moneyOrZero(t.vFCPST), w, right },
                { QStringLiteral("V. TOTAL DA NOTA"), moneyOrZero(t.vNF), last, right } },
        };
        if (m_note.totals.ibsCbs || m_note.totals.vIS) {
            // The tax reform's totals, where the note has them.
            const NfeIbsCbsTotals reform = m_note.totals.ibsCbs.value_or(NfeIbsCbsTotals());
            const int r = 108;
            rows.push_back({ { QStringLiteral("BASE DE CÁLC. IBS/CBS"), money(reform.vBCIBSCBS), r, right },
                { QStringLiteral("VALOR DO IBS UF"), money(reform.vIBSUF), r, right },
                { QStringLiteral("VALOR DO IBS MUNICIPAL"), money(reform.vIBSMun), r, right },
                { QStringLiteral("VALOR TOTAL DO IBS"), money(reform.vIBS), r, right },
                { QStringLiteral("VALOR TOTAL DA CBS"), money(reform.vCBS), r, right },
                { QStringLiteral("VALOR TOTAL DO IS"), money(m_note.totals.vIS.value_or(QString())), r,
                    right },
                { QStringLiteral("V. TOTAL NF COM IBS/CBS/IS"), money(m_note.totals.vNFTot), width - 6 * r,
                    right } });
        }
        return rows;
    }

    // The block grows with the number of volumes, one row each, all on the first sheet. Carrier
    // and vehicle are optional, and a missing one leaves its cells blank.
    std::vector<Row> transportRows() const
    {
        const NfeTransport& transport = m_note.transport;
        const NfeCarrier carrier = transport.carrier.value_or(NfeCarrier());
        const NfeVehicle vehicle = transport.vehicle.value_or(NfeVehicle());
        std::vector<Row> rows {
            { { QStringLiteral("NOME / RAZÃO SOCIAL"), carrier.xNome, 250 },
                { QStringLiteral("FRETE POR CONTA"), freightPayer(transport.modFrete), 130 },
                { QStringLiteral("CÓDIGO ANTT"), vehicle.RNTC, 80 },
                { QStringLiteral("PLACA DO VEÍCULO"), vehicle.placa, 80 },
                { QStringLiteral("UF"), vehicle.UF, 36, Qt::AlignHCenter },
                { QStringLiteral("CNPJ / CPF"), document(carrier.CNPJ, carrier.CPF), width - 576 } },
            { { QStringLiteral("ENDEREÇO"), carrier.xEnder, 290 },
                { QStringLiteral("MUNICÍPIO"), carrier.xMun, 210 },
                { QStringLiteral("UF"), carrier.UF, 36, Qt::AlignHCenter },
                { QStringLiteral("INSCRIÇÃO ESTADUAL"), carrier.IE, width - 536 } },
        };
        QList<NfeVolume> volumes = transport.volumes;
        // One empty volume makes the row of captions appear even when the note lists none. It is
        // added to the local list, so the note is not changed.
        if (volumes.isEmpty())
            volumes << NfeVolume();
        const auto weight
            = [](const QString& text) { return text.isEmpty() ? QString() : NfeFormat::decimal(text, 3, 3); };
        for (const NfeVolume& volume : volumes) {
            rows.push_back({ { QStringLiteral("QUANTIDADE"), volume.qVol, 100, Qt::AlignRight },
                { QStringLiteral("ESPÉCIE"), volume.esp, 140 },
                { QStringLiteral("MARCA"), volume.marca, 140 },
                { QStringLiteral("NUMERAÇÃO"), volume.nVol, 136 },
                { QStringLiteral("PESO BRUTO"), weight(volume.pesoB), 120, Qt::AlignRight },
                { QStringLiteral("PESO LÍQUIDO"), weight(volume.pesoL), width - 636, Qt::AlignRight } });
        }
        return rows;
    }

    // Adds sectionHeight for the title before the rows; firstSheetTop() counts the same amount for
    // each section.
    int sectionOfRows(int y, const QString& title, const std::vector<Row>& rows)
    {
        m_canvas.section(left, y, title);
        return drawRows(y + DanfeCanvas::sectionHeight, rows);
    }

    // Returns y unchanged when there is nothing to bill. Otherwise the invoice comes first and the
    // instalments below it, eight to a row.
    int billing(int y)
    {
        if (!hasBilling())
            return y;
        y = sectionOfRows(y, QStringLiteral("FATURA / DUPLICATAS"), invoiceRows());
        const QFont font = m_canvas.font(8, false);
        // Whole division: 756 / 8 = 94, so eight boxes span 752 dots and end 4 short of the right
        // edge.
        const int boxWidth = width / 8;
        const QList<NfeInstalment>& instalments = m_note.billing->instalments;
        for (int i = 0; i < instalments.size(); ++i) {
            const NfeInstalment& instalment = instalments[i];
            // The remainder picks the column and the quotient the row: the instalment at index 10
            // goes to column 2 of row 1, 188 dots from the left and 34 below the first row.
            const QRect box(
                left + i % 8 * boxWidth, y + i / 8 * instalmentHeight, boxWidth, instalmentHeight);
            m_canvas.box(box);
            const QStringList lines { QStringLiteral("Núm.: ") + instalment.nDup,
                QStringLiteral("Venc.: ") + instalment.dVenc.toString(QStringLiteral("dd/MM/yyyy")),
                QStringLiteral("Valor: R$ ") + money(instalment.vDup) };
            for (int l = 0; l < lines.size(); ++l)
                m_canvas.text(
                    QRect(box.left() + 3, box.top() + 2 + l * 10, box.width() - 6, 10), lines[l], font);
        }
        // Uses the count's own formula rather than the last box drawn, so the result is the height
        // that firstSheetTop() reserved.
        return y + instalmentsHeight();
    }

    // Draws the title, the captions and this sheet's run of rows, and returns the y below them. A
    // sheet that holds only overflow lines still gets title and captions, which continuationTop()
    // counts on every sheet.
    int items(int y, const Sheet& sheet)
    {
        m_canvas.section(left, y, QStringLiteral("DADOS DO PRODUTO / SERVIÇO"));
        y += DanfeCanvas::sectionHeight;
        const QFont captionFont = m_canvas.captionFont();
        int x = left;
        for (const Column& column : m_columns) {
            m_canvas.box(QRect(x, y, column.width, itemsCaptionHeight));
            m_canvas.wrapped(QRect(x + 1, y + 2, column.width - 2, itemsCaptionHeight - 2), column.caption,
                captionFont, Qt::AlignHCenter);
            x += column.width;
        }
        y += itemsCaptionHeight;
        const QFont font = m_canvas.font(itemFontSize, false);
        const int line = DanfeCanvas::lineHeight(font);
        for (int i = sheet.firstItem; i < sheet.firstItem + sheet.itemCount; ++i) {
            const ItemRow& row = m_itemRows[size_t(i)];
            x = left;
            for (size_t c = 0; c < m_columns.size(); ++c) {
                const Column& column = m_columns[c];
                // Each cell's box has the full row height, so the vertical lines run through even
                // where a column has fewer lines than its neighbour.
                m_canvas.box(QRect(x, y, column.width, row.height));
                int lineTop = y + DanfeCanvas::padding;
                for (const QString& text : row.lines[c]) {
                    // The lines were broken to this width in itemCells(), so they are placed one
                    // by one and not wrapped again.
                    m_canvas.text(
                        QRect(x + DanfeCanvas::inset, lineTop, column.width - 2 * DanfeCanvas::inset, line),
                        text, font, column.alignment);
                    lineTop += line;
                }
                x += column.width;
            }
            y += row.height;
        }
        return y;
    }

    // Draws the run of lines that paginate() gave this sheet, in a box as tall as those lines
    // need. Called only when there is at least one.
    int overflow(int y, const Sheet& sheet)
    {
        y += gap;
        m_canvas.section(left, y, QStringLiteral("DADOS ADICIONAIS (CONTINUAÇÃO)"));
        y += DanfeCanvas::sectionHeight;
        const QFont font = m_canvas.valueFont();
        const int line = DanfeCanvas::lineHeight(font);
        const int height = DanfeCanvas::captionHeight + sheet.overflowCount * line + 2 * DanfeCanvas::padding;
        m_canvas.box(QRect(left, y, width, height));
        m_canvas.text(QRect(left + 2, y + 1, 400, DanfeCanvas::captionHeight),
            QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), m_canvas.captionFont());
        int top = y + DanfeCanvas::captionHeight + 1;
        for (int i = sheet.firstOverflow; i < sheet.firstOverflow + sheet.overflowCount; ++i) {
            m_canvas.text(QRect(left + DanfeCanvas::inset, top, width - 2 * DanfeCanvas::inset, line),
                m_overflow[i], font);
            top += line;
        }
        return y + height;
    }

    // Draws the box at the foot of the first sheet. With a height of 90 its top is at 1104 - 90 =
    // 1014 and its title at 1002, just below the 998 where the items have to end.
    void additional()
    {
        const int y = bottom - m_additionalHeight;
        m_canvas.section(left, y - DanfeCanvas::sectionHeight, QStringLiteral("DADOS ADICIONAIS"));
        m_canvas.box(QRect(left, y, 500, m_additionalHeight));
        m_canvas.text(QRect(left + 2, y + 1, 400, DanfeCanvas::captionHeight),
            QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), m_canvas.captionFont());
        const QFont font = m_canvas.valueFont();
        const int line = DanfeCanvas::lineHeight(font);
        int top = y + DanfeCanvas::captionHeight + 1;
        for (const QString& text : m_infoLines) {
            m_canvas.text(
                QRect(left + DanfeCanvas::inset, top, 500 - 2 * DanfeCanvas::inset, line), text, font);
            top += line;
        }
        // Written on the box's last line, which build() kept free by leaving one line less in
        // m_infoLines when the text goes on.
        if (!m_overflow.isEmpty())
            m_canvas.text(QRect(left + DanfeCanvas::inset, y + m_additionalHeight - line - 1,
                              500 - 2 * DanfeCanvas::inset, line),
                QStringLiteral("(continua na folha seguinte)"), m_canvas.font(8, false), Qt::AlignRight);
        m_canvas.field(QRect(left + 500, y, width - 500, m_additionalHeight),
            QStringLiteral("RESERVADO AO FISCO"), QString());
    }

    // Over the items, where a glance at the sheet falls.
    void stamps(int top)
    {
        const QRect area(left, top + 40, width, 120);
        // Cancellation wins, so the two stamps of this choice are not drawn over each other; the
        // second is for a note without a protocol or with a tpAmb of "2".
        if (m_options.cancelled)
            m_canvas.stamp(area, QStringLiteral("CANCELADA"));
        else if (!m_note.protocol || m_note.identification.tpAmb == QLatin1String("2"))
            m_canvas.stamp(area, QStringLiteral("SEM VALOR FISCAL"));
        // Independent of the choice above, so both can appear. The first area ends 160 dots below
        // the top and this one starts at 170, which keeps the words apart.
        if (m_options.notTheAuthorisedXml)
            m_canvas.stamp(QRect(left, top + 170, width, 50), DanfeAuthenticityStamp::text);
    }

    // A reference, not a copy: the note has to live as long as build() runs.
    const NfeDocument& m_note;
    DanfeNfeSheets::Options m_options;
    DanfeCanvas m_canvas;
    std::vector<Column> m_columns;
    std::vector<ItemRow> m_itemRows;
    QStringList m_infoLines;
    QStringList m_overflow;
    int m_additionalHeight = minimumAdditionalHeight;
    std::vector<Sheet> m_sheets;
};

}

ReportDocument DanfeNfeSheets::build(const NfeDocument& note, const Options& options)
{
    ReportDocument document;
    document.page.size = QSize(pageWidth, pageHeight);
    document.page.margin = margin;
    document.page.frame = false;
    document.title = QStringLiteral("DANFE %1").arg(note.accessKey);
    // bounded() returns a temporary that lives to the end of this statement, and Sheets keeps a
    // reference to it. Giving Sheets a name and calling build() on a later line would leave that
    // reference dangling.
    Sheets(DanfeFieldSizes::bounded(note), options, document).build();
    return document;
}
