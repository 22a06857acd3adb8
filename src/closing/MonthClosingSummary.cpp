/*
 * Turns the per-company results of a closing into text and values: table cells, status sentences,
 * the closing line and the workbook. The totals are summed from the company list on each call, so
 * they follow any change made to it. One column enumeration ties the field names, the captions,
 * the display texts and the raw values together by position. The workbook is built from the same
 * display texts, so its cells read as displayText gives them.
 */
#include "closing/MonthClosingSummary.h"

#include "components/core/GridExporter.h"
#include "components/core/NumberFormat.h"

namespace {

// The order here is the column order of the table. fieldNames() and captions() list their entries
// by position, so a column added, removed or moved here needs the same change in both lists and a
// case in displayText(). SummaryColumnCount must stay last, as it bounds the loops and range
// checks.
enum SummaryColumn {
    ColCnpj,
    ColEmpresa,
    ColPasta,
    ColAutorizadas,
    ColCanceladas,
    ColValorTotal,
    ColSemXml,
    ColGravados,
    ColSemAlteracao,
    ColFaltantes,
    ColFaixas,
    ColNumeracao,
    ColZip,
    ColDanfe,
    ColRecebidas,
    ColSituacao,
    SummaryColumnCount
};

QString countText(qint64 count)
{
    return NumberFormat::format(double(count), QStringLiteral("#,##0"));
}

// NotAsked gives an empty cell, which keeps an output nobody requested apart from None, requested
// but with nothing to put in it.
QString outputText(MonthClosingSummary::Output output)
{
    switch (output) {
    case MonthClosingSummary::Output::NotAsked:
        return QString();
    case MonthClosingSummary::Output::None:
        return QStringLiteral("Sem notas");
    case MonthClosingSummary::Output::Written:
        return QStringLiteral("Gravado");
    case MonthClosingSummary::Output::Unchanged:
        return QStringLiteral("Sem alteração");
    }
    // The switch has no default, so a compiler can warn about an enumerator left out; this return
    // serves only a value outside the enumeration.
    return QString();
}

QString danfeText(const MonthClosingSummary::Company& company)
{
    QString text = outputText(company.danfe);
    // The note count is added only for a PDF written in this run; an unchanged one shows just its
    // state.
    if (company.danfe == MonthClosingSummary::Output::Written)
        text += QStringLiteral(" (%1 %2)")
                    .arg(countText(company.danfeNotes),
                        company.danfeNotes == 1 ? QStringLiteral("nota") : QStringLiteral("notas"));
    // Independent of the state above, so drawn and undrawable notes can appear together: 12 drawn
    // and 1 left out give "Gravado (12 notas); 1 com XML ilegível ficou fora".
    if (company.danfeLeftOut > 0)
        text += QStringLiteral("; %1 com XML ilegível %2 fora")
                    .arg(countText(company.danfeLeftOut),
                        company.danfeLeftOut == 1 ? QStringLiteral("ficou") : QStringLiteral("ficaram"));
    return text;
}

QString receivedText(const MonthClosingSummary::Company& company)
{
    // An unset optional means received notes were not asked for and leaves the cell blank, while a
    // stored zero goes on to read "0 notas".
    if (!company.receivedNotes)
        return QString();
    QString text = countText(*company.receivedNotes)
        + (*company.receivedNotes == 1 ? QStringLiteral(" nota") : QStringLiteral(" notas"));
    if (company.receivedEvents > 0)
        text += QStringLiteral(", %1 %2").arg(countText(company.receivedEvents),
            company.receivedEvents == 1 ? QStringLiteral("evento") : QStringLiteral("eventos"));
    return text;
}

}

// An archive or PDF written again counts as something new even when no XML file changed, so all
// three are tested.
bool MonthClosingSummary::Company::nothingNew() const
{
    return written == 0 && zip != Output::Written && danfe != Output::Written;
}

QString MonthClosingSummary::Company::statusText() const
{
    QString text;
    switch (status) {
    // Returns at once, so a company whose turn never came gets neither the partial remark nor the
    // refusals added at the end.
    case Status::NotRun:
        return QStringLiteral("Não processada");
    case Status::Done:
        text = nothingNew() ? QStringLiteral("Concluída: nada novo") : QStringLiteral("Concluída");
        break;
    case Status::Cancelled:
        text = QStringLiteral("Cancelada");
        if (partial)
            text += QStringLiteral(" (números parciais: só as notas lidas até o cancelamento)");
        break;
    case Status::Failed:
        text = QStringLiteral("Falha: ") + failure;
        if (partial)
            text += QStringLiteral(" (números parciais: só as notas lidas até a falha)");
        break;
    }
    // Refusals are added to whichever of the other states was chosen, so a company can read
    // "Concluída" and still name the notes that were not written.
    const QString refusals = refusedText();
    return refusals.isEmpty() ? text : text + QStringLiteral("; ") + refusals;
}

QString MonthClosingSummary::Company::refusedText() const
{
    if (refusedKeys.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString& refused : refusedKeys)
        quoted << QLatin1Char('"') + refused + QLatin1Char('"');
    // The arg() call belongs to the plural sentence alone and runs before the keys are joined on,
    // so a key holding "%1" is never taken for a placeholder. Keys are quoted because, being unfit
    // for file names, they may hold blanks or odd characters.
    return (refusedKeys.size() == 1
                   ? QStringLiteral("1 nota não gravada, cuja chave de acesso não pode servir de nome de "
                                    "arquivo: ")
                   : QStringLiteral("%1 notas não gravadas, cujas chaves de acesso não podem servir de nome "
                                    "de arquivo: ")
                         .arg(countText(refusedKeys.size())))
        + quoted.join(QStringLiteral(", "));
}

int MonthClosingSummary::written() const
{
    int total = 0;
    for (const Company& company : companies)
        total += company.written;
    return total;
}

int MonthClosingSummary::unchanged() const
{
    int total = 0;
    for (const Company& company : companies)
        total += company.unchanged;
    return total;
}

int MonthClosingSummary::refused() const
{
    int total = 0;
    for (const Company& company : companies)
        total += int(company.refusedKeys.size());
    return total;
}

int MonthClosingSummary::failed() const
{
    int total = 0;
    for (const Company& company : companies)
        total += company.status == Status::Failed ? 1 : 0;
    return total;
}

QString MonthClosingSummary::closingText() const
{
    // The words arrive as narrow literals with accents, hence fromUtf8. Only a count of exactly 1
    // takes the singular; zero takes the plural.
    const auto plural = [](qint64 count, const char* one, const char* many) {
        return countText(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
    };
    QStringList parts;
    parts << plural(companies.size(), "empresa", "empresas");
    // "Nada novo" is kept for a run that was neither cancelled nor had a failed company; otherwise
    // a zero is stated as a plain count, since files may remain to be written. Three companies
    // with 40 files already in place in March 2024 give "Fechamento de 03/2024: 3 empresas, nada
    // novo: nenhum arquivo XML gravado, 40 já estavam em dia."
    if (written() == 0 && failed() == 0 && !cancelled)
        parts << QStringLiteral("nada novo: nenhum arquivo XML gravado");
    else
        parts << plural(written(), "arquivo XML gravado", "arquivos XML gravados");
    parts << plural(unchanged(), "já estava em dia", "já estavam em dia");
    if (refused() > 0)
        parts << plural(refused(), "nota não gravada", "notas não gravadas");
    if (failed() > 0)
        parts << plural(failed(), "empresa com falha", "empresas com falha");
    QString text = QStringLiteral("Fechamento de %1: ").arg(month.toString(QStringLiteral("MM/yyyy")))
        + parts.join(QStringLiteral(", "));
    if (cancelled)
        text += QStringLiteral(". Cancelado: ficaram só os arquivos completos");
    return text + QLatin1Char('.');
}

// One entry per SummaryColumn value, in the same order.
QStringList MonthClosingSummary::fieldNames()
{
    return { QStringLiteral("CNPJ"), QStringLiteral("EMPRESA"), QStringLiteral("PASTA"),
        QStringLiteral("AUTORIZADAS"), QStringLiteral("CANCELADAS"), QStringLiteral("VALOR_TOTAL"),
        QStringLiteral("SEM_XML"), QStringLiteral("GRAVADOS"), QStringLiteral("SEM_ALTERACAO"),
        QStringLiteral("FALTANTES"), QStringLiteral("FAIXAS_FALTANTES"), QStringLiteral("NUMERACAO"),
        QStringLiteral("ZIP"), QStringLiteral("DANFE"), QStringLiteral("RECEBIDAS"),
        QStringLiteral("SITUACAO") };
}

QStringList MonthClosingSummary::captions()
{
    return { QStringLiteral("CNPJ"), QStringLiteral("Empresa"), QStringLiteral("Pasta"),
        QStringLiteral("Autorizadas"), QStringLiteral("Canceladas"), QStringLiteral("Valor Total"),
        QStringLiteral("Sem XML"), QStringLiteral("XML Gravados"), QStringLiteral("XML sem Alteração"),
        QStringLiteral("Números Faltantes"), QStringLiteral("Faltam"), QStringLiteral("Numeração"),
        QStringLiteral("Arquivo ZIP"), QStringLiteral("DANFE (PDF)"), QStringLiteral("Notas Recebidas"),
        QStringLiteral("Situação") };
}

// A row or column out of range yields an empty string, so callers need no check of their own.
QString MonthClosingSummary::displayText(int row, int column) const
{
    if (row < 0 || row >= companies.size())
        return QString();
    const Company& company = companies.at(row);
    switch (column) {
    case ColCnpj:
        return company.key;
    case ColEmpresa:
        return company.name;
    case ColPasta:
        return company.folder;
    case ColAutorizadas:
        return countText(company.authorised);
    case ColCanceladas:
        return countText(company.cancelled);
    case ColValorTotal:
        return NumberFormat::format(company.totalValue, QStringLiteral("#,##0.00"));
    case ColSemXml:
        return countText(company.withoutXml);
    case ColGravados:
        return countText(company.written);
    case ColSemAlteracao:
        return countText(company.unchanged);
    case ColFaltantes:
        // Blank when the numbering was not checked, which differs from a checked month with "0"
        // missing.
        return company.missingNumbers ? countText(*company.missingNumbers) : QString();
    case ColFaixas:
        return company.missingText;
    case ColNumeracao:
        return company.numberingText;
    case ColZip:
        return outputText(company.zip);
    case ColDanfe:
        return danfeText(company);
    case ColRecebidas:
        return receivedText(company);
    case ColSituacao:
        return company.statusText();
    default:
        return QString();
    }
}

// Counts and the total keep their numeric type so that 9 sorts before 10, which formatted text
// would not do.
QVariant MonthClosingSummary::rawValue(int row, int column) const
{
    if (row < 0 || row >= companies.size())
        return QVariant();
    const Company& company = companies.at(row);
    switch (column) {
    case ColAutorizadas:
        return company.authorised;
    case ColCanceladas:
        return company.cancelled;
    case ColValorTotal:
        return company.totalValue;
    case ColSemXml:
        return company.withoutXml;
    case ColGravados:
        return company.written;
    case ColSemAlteracao:
        return company.unchanged;
    case ColFaltantes:
        // An invalid QVariant stands for "not checked", so it is not mistaken for zero missing
        // numbers.
        return company.missingNumbers ? QVariant(*company.missingNumbers) : QVariant();
    default:
        // The remaining columns fall back to their display text, received notes included, so that
        // column sorts as text. The range check makes an unknown column an invalid value, not an
        // empty string.
        return column >= 0 && column < SummaryColumnCount ? QVariant(displayText(row, column)) : QVariant();
    }
}

void MonthClosingSummary::saveWorkbook(const QString& path) const
{
    QList<GridExportLine> lines;
    lines.reserve(companies.size());
    for (int row = 0; row < companies.size(); ++row) {
        QStringList cells;
        // Cells are added in enumeration order, which places each one under its caption.
        for (int column = 0; column < SummaryColumnCount; ++column)
            cells << displayText(row, column);
        lines << GridExportLine::dataRow(cells);
    }
    GridExporter::write(path, GridExportFormat::Xls, captions(), lines);
}
