/*
 * Draws a consumer note as one narrow page whose height is known only at the end. Receipt::build()
 * places the blocks from top to bottom, and each block draws at the shared cursor m_y and moves it
 * down by the height it used, so the order of the calls is the order on paper. Once the last block
 * is placed, the cursor becomes the page's height, and the stamp is laid over the finished
 * contents. The public build() prepares the document and runs Receipt on a copy of the note with
 * its texts cut to size.
 */
#include "danfe/DanfeNfceReceipt.h"

#include "danfe/DanfeAuthenticityStamp.h"
#include "danfe/DanfeCanvas.h"
#include "danfe/DanfeFieldSizes.h"
#include "nfe/NfeDocument.h"
#include "nfe/NfeFormat.h"

namespace {

constexpr int receiptWidth = 302; // 80 mm at 96 dots to the inch
constexpr int receiptMargin = 8;
constexpr int receiptLeft = receiptMargin;
// 302 - 2 * 8 = 286 dots, the width that texts wrap in and rules span.
constexpr int printWidth = receiptWidth - 2 * receiptMargin;
constexpr int qrSide = 140; // about 37 mm, well above the 25 mm a phone needs

// The table is built on the first call and kept. A code it does not hold is printed as it came:
// "17" gives "PIX", while "14" gives "14".
QString paymentName(const QString& code)
{
    static const QHash<QString, QString> names {
        { QStringLiteral("01"), QStringLiteral("Dinheiro") },
        { QStringLiteral("02"), QStringLiteral("Cheque") },
        { QStringLiteral("03"), QStringLiteral("Cartão de Crédito") },
        { QStringLiteral("04"), QStringLiteral("Cartão de Débito") },
        { QStringLiteral("05"), QStringLiteral("Crédito Loja") },
        { QStringLiteral("10"), QStringLiteral("Vale Alimentação") },
        { QStringLiteral("11"), QStringLiteral("Vale Refeição") },
        { QStringLiteral("12"), QStringLiteral("Vale Presente") },
        { QStringLiteral("13"), QStringLiteral("Vale Combustível") },
        { QStringLiteral("15"), QStringLiteral("Boleto Bancário") },
        { QStringLiteral("16"), QStringLiteral("Depósito Bancário") },
        { QStringLiteral("17"), QStringLiteral("PIX") },
        { QStringLiteral("18"), QStringLiteral("Transferência") },
        { QStringLiteral("19"), QStringLiteral("Programa de Fidelidade") },
        { QStringLiteral("90"), QStringLiteral("Sem Pagamento") },
        { QStringLiteral("99"), QStringLiteral("Outros") },
    };
    return names.value(code, code);
}

class Receipt
{
public:
    Receipt(const NfeDocument& note, const DanfeNfceReceipt::Options& options, ReportDocument& document)
        : m_note(note)
        , m_options(options)
        , m_document(document)
        , m_canvas(document)
    {
    }

    void build()
    {
        // The page must exist before anything is placed, as items go on the page started last.
        m_canvas.newPage();
        const NfeEmitter& emitter = m_note.emitter;
        centred(emitter.xNome, m_canvas.font(11, true));
        centred(
            QStringLiteral("CNPJ: %1  IE: %2")
                .arg(NfeFormat::document(emitter.CNPJ.isEmpty() ? emitter.CPF : emitter.CNPJ), emitter.IE),
            small());
        const NfeAddress& a = emitter.address;
        centred(QStringList { a.xLgr + (a.nro.isEmpty() ? QString() : QStringLiteral(", ") + a.nro),
                    a.xBairro, a.xMun + QStringLiteral(" - ") + a.UF }
                    .join(QStringLiteral(", ")),
            small());
        rule();
        centred(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
            m_canvas.font(9, true));
        rule();
        // On a receipt a stamp over its dense lines would not read as one line: this one has a line of its
        // own, under the title, before anything the note says.
        if (m_options.notTheAuthorisedXml) {
            // This stamp takes room of its own: the cursor moves by the same 24 dots as the area's
            // height, so nothing is printed under it. The one drawn at the end of build() lies
            // over the contents and takes none.
            m_canvas.stamp(QRect(receiptLeft, m_y, printWidth, 24), DanfeAuthenticityStamp::text);
            m_y += 24;
            rule();
        }
        items();
        rule();
        totals();
        rule();
        centred(QStringLiteral("Consulte pela Chave de Acesso em"), m_canvas.font(9, true));
        centred(m_note.nfceSupplement ? m_note.nfceSupplement->urlChave : QString(), small());
        centred(NfeFormat::accessKey(m_note.accessKey), m_canvas.font(9, false));
        rule();
        consumer();
        rule();
        identification();
        qrCode();
        if (!m_note.additionalInfo.infCpl.isEmpty() || !m_note.additionalInfo.infAdFisco.isEmpty()) {
            rule();
            // The rect's height of 0 is no limit: wrapped() takes the width and the top from the
            // rect and returns the height used. Trimming removes the line break that join leaves
            // at one end when only one of the two texts is present, which would otherwise print as
            // an empty line.
            m_y += m_canvas.wrapped(QRect(receiptLeft, m_y, printWidth, 0),
                QStringList { m_note.additionalInfo.infAdFisco, m_note.additionalInfo.infCpl }
                    .join(QLatin1Char('\n'))
                    .trimmed(),
                small());
        }
        m_y += receiptMargin;
        // Must follow the last block that moves m_y, or the page would end above its contents.
        m_document.page.size = QSize(receiptWidth, m_y);
        stamp();
    }

private:
    QFont small() const { return m_canvas.font(8, false); }

    // Places a text at the cursor, over as many lines as it needs. A text that is empty or only
    // spaces takes no height, so callers pass optional fields without testing them first.
    void centred(const QString& text, const QFont& font)
    {
        if (text.trimmed().isEmpty())
            return;
        m_y += m_canvas.wrapped(QRect(receiptLeft, m_y, printWidth, 0), text, font, Qt::AlignHCenter);
    }

    // A label at the receiptLeft and its value at the right of one line.
    void pair(const QString& label, const QString& value, bool bold = false)
    {
        const QFont font = m_canvas.font(9, bold);
        const int height = DanfeCanvas::lineHeight(font);
        // The label may use the left two thirds and the value the right two thirds, so they share
        // the middle third and either can be long if the other is short. With 286 dots the label
        // spans 8 to 198 and the value 103 to 294. Neither is broken into lines.
        m_canvas.text(QRect(receiptLeft, m_y, printWidth * 2 / 3, height), label, font);
        m_canvas.text(QRect(receiptLeft + printWidth / 3, m_y, printWidth - printWidth / 3, height), value,
            font, Qt::AlignRight);
        m_y += height;
    }

    // Takes 7 dots in all: 3 above the dashed line and 4 below it, before the next block.
    void rule()
    {
        m_y += 3;
        m_canvas.rule(receiptLeft, receiptLeft + printWidth, m_y);
        m_y += 4;
    }

    void items()
    {
        const QFont caption = m_canvas.font(8, true);
        const int line = DanfeCanvas::lineHeight(caption);
        // Both captions lie on the same line, one from the left and one from the right, so the
        // cursor moves only once, after the second.
        m_canvas.text(
            QRect(receiptLeft, m_y, printWidth, line), QStringLiteral("CÓDIGO  DESCRIÇÃO"), caption);
        m_canvas.text(QRect(receiptLeft, m_y, printWidth, line),
            QStringLiteral("QTDE UN x VL UNIT = VL TOTAL"), caption, Qt::AlignRight);
        m_y += line + 2;
        const QFont font = small();
        const int height = DanfeCanvas::lineHeight(font);
        for (const NfeItem& item : m_note.items) {
            m_y += m_canvas.wrapped(
                QRect(receiptLeft, m_y, printWidth, 0), item.cProd + QStringLiteral("  ") + item.xProd, font);
            // The figures get a line of their own under the description, however many lines that
            // took. The four values go in through one arg() call, so a "%1" inside a unit's text
            // is not taken for a placeholder.
            m_canvas.text(QRect(receiptLeft, m_y, printWidth, height),
                QStringLiteral("%1 %2 x %3 = %4")
                    .arg(NfeFormat::quantity(item.qCom), item.uCom, NfeFormat::decimal(item.vUnCom, 2, 4),
                        NfeFormat::money(item.vProd.isEmpty() ? QStringLiteral("0") : item.vProd)),
                font, Qt::AlignRight);
            m_y += height + 1;
        }
    }

    void totals()
    {
        const NfeIcmsTotals& t = m_note.totals.icms;
        const auto money = [](const QString& text) {
            return NfeFormat::money(text.isEmpty() ? QStringLiteral("0") : text);
        };
        // Counts the note's item lines, not the quantities sold: one line of 12 units counts as 1.
        pair(QStringLiteral("Qtde. total de itens"), QString::number(m_note.items.size()));
        pair(QStringLiteral("Valor total R$"), money(t.vProd));
        // The discount is compared after formatting, so "0", "0.00" and other spellings of zero
        // are left out alike, as is a missing one.
        if (!t.vDesc.isEmpty() && NfeFormat::money(t.vDesc) != QLatin1String("0,00"))
            pair(QStringLiteral("Desconto R$"), money(t.vDesc));
        pair(QStringLiteral("Valor a Pagar R$"), money(t.vNF), true);
        if (m_note.totals.ibsCbs) {
            pair(QStringLiteral("Valor total do IBS R$"), money(m_note.totals.ibsCbs->vIBS));
            pair(QStringLiteral("Valor total da CBS R$"), money(m_note.totals.ibsCbs->vCBS));
        }
        if (m_note.totals.vIS)
            pair(QStringLiteral("Valor total do IS R$"), money(*m_note.totals.vIS));
        pair(QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("VALOR PAGO R$"), true);
        for (const NfePayment& payment : m_note.payments.details)
            pair(paymentName(payment.tPag), money(payment.vPag));
        if (!m_note.payments.vTroco.isEmpty())
            pair(QStringLiteral("Troco R$"), money(m_note.payments.vTroco));
    }

    void consumer()
    {
        // A recipient without any of the three documents counts as not identified, even when it
        // has a name.
        if (!m_note.recipient
            || (m_note.recipient->CPF.isEmpty() && m_note.recipient->CNPJ.isEmpty()
                && m_note.recipient->idEstrangeiro.isEmpty())) {
            centred(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"), m_canvas.font(9, true));
            return;
        }
        const NfeRecipient& r = *m_note.recipient;
        // CPF comes before CNPJ. The last branch needs no test, since the check above has already
        // returned when all three are empty.
        const QString document = !r.CPF.isEmpty() ? QStringLiteral("CPF: ") + NfeFormat::document(r.CPF)
            : !r.CNPJ.isEmpty()                   ? QStringLiteral("CNPJ: ") + NfeFormat::document(r.CNPJ)
                                                  : QStringLiteral("Id. Estrangeiro: ") + r.idEstrangeiro;
        centred(QStringLiteral("CONSUMIDOR - ") + document, m_canvas.font(9, true));
        centred(r.xNome, small());
    }

    void identification()
    {
        const NfeIdentification& id = m_note.identification;
        // The series is padded to three digits, "1" becoming "001"; a longer one is kept whole.
        centred(QStringLiteral("NFC-e nº %1  Série %2  %3")
                    .arg(NfeFormat::noteNumber(id.nNF), id.serie.rightJustified(3, u'0'),
                        id.dhEmi.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
            m_canvas.font(9, true));
        if (m_note.protocol) {
            centred(QStringLiteral("Protocolo de autorização: ") + m_note.protocol->nProt, small());
            centred(QStringLiteral("Data de autorização: ")
                    + m_note.protocol->dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                small());
        }
    }

    void qrCode()
    {
        if (!m_note.nfceSupplement || m_note.nfceSupplement->qrCode.isEmpty())
            return;
        m_y += 6;
        // Centres the square in the printed width: (286 - 140) / 2 = 73 dots from the left margin.
        // With 6 dots above and below, the block takes 152 dots.
        m_canvas.qrCode(QRect(receiptLeft + (printWidth - qrSide) / 2, m_y, qrSide, qrSide),
            m_note.nfceSupplement->qrCode);
        m_y += qrSide + 6;
    }

    void stamp()
    {
        // A third of the way down the finished receipt: at a height of 900 the area starts at 300.
        // It therefore has to be called when m_y no longer changes.
        const QRect area(receiptLeft, m_y / 3, printWidth, 60);
        // One stamp at most is drawn here, and a cancellation wins over a missing protocol or a
        // tpAmb of "2".
        if (m_options.cancelled)
            m_canvas.stamp(area, QStringLiteral("CANCELADA"));
        else if (!m_note.protocol || m_note.identification.tpAmb == QLatin1String("2"))
            m_canvas.stamp(area, QStringLiteral("SEM VALOR FISCAL"));
    }

    // Only a reference is kept, so the note has to live until build() returns.
    const NfeDocument& m_note;
    DanfeNfceReceipt::Options m_options;
    ReportDocument& m_document;
    DanfeCanvas m_canvas;
    // The top of the next block, in dots from the page's top; it starts below the upper margin.
    int m_y = receiptMargin;
};

}

ReportDocument DanfeNfceReceipt::build(const NfeDocument& note, const Options& options)
{
    ReportDocument document;
    // The height is the receipt's own, set once its contents are placed.
    document.page.size = QSize(receiptWidth, 4000);
    document.page.margin = receiptMargin;
    document.page.frame = false;
    document.title = QStringLiteral("DANFE NFC-e %1").arg(note.accessKey);
    // The cut copy is a temporary that lives to the end of this statement. Receipt refers to it,
    // so building and drawing have to stay in one expression, or the copy needs a variable of its
    // own.
    Receipt(DanfeFieldSizes::bounded(note), options, document).build();
    return document;
}
