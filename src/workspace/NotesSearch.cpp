#include "workspace/NotesSearch.h"

#include "components/core/Failure.h"
#include "database/DataSet.h"
#include "database/ExactMatch.h"

NotesSearch::Check NotesSearch::check(const Input& input)
{
    if (input.companyText.isEmpty())
        return Check::NoCompany;
    if (isDayZero(input.initialDate))
        return Check::NoInitialDate;
    if (isDayZero(input.finalDate))
        return Check::NoFinalDate;
    if (input.finalDate < input.initialDate)
        return Check::FinalBeforeInitial;
    if (input.initialDate.daysTo(input.finalDate) > maxRangeDays)
        return Check::RangeTooLong;
    return Check::Passed;
}

QString NotesSearch::statusWord(int statusIndex)
{
    switch (statusIndex) {
    case 0:
        return QStringLiteral("APROVADA");
    case 1:
        return QStringLiteral("CANCELADA");
    default:
        return QStringLiteral("TODAS");
    }
}

QString NotesSearch::baseQuery()
{
    // VALOR is kept as text with a decimal comma; NUMERO as digits that may carry zeros in front.
    return QStringLiteral("select CNPJ, CHAVE, cast(replace(VALOR, ',', '.') as decimal(10,2)) as VALOR, "
                          "TIPO, DATA, HORA,\n"
                          "       PROTOCOLO, cast(NUMERO as decimal) as NUMERO, RECIBO, XML\n"
                          "from quelbor.DETALHE_NOTA\n"
                          "where ")
        + ExactMatch::equals(QStringLiteral("CNPJ"), QStringLiteral(":CNPJ")) + QLatin1Char('\n');
}

QString NotesSearch::filteredQuery(const QString& statusWord, bool byNumber)
{
    QString text = baseQuery();
    // Status words are compared exactly: a note stored as "Aprovada" or "APROVADA " is listed by no search.
    if (statusWord == QLatin1String("TODAS"))
        text += QStringLiteral("and ")
            + ExactMatch::in(
                QStringLiteral("TIPO"), { QStringLiteral("'APROVADA'"), QStringLiteral("'CANCELADA'") })
            + QLatin1Char('\n');
    else
        text += QStringLiteral("and ") + ExactMatch::equals(QStringLiteral("TIPO"), QStringLiteral(":TIPO"))
            + QLatin1Char('\n');
    text += QStringLiteral("and DATA >= :DATAI and DATA <= :DATAF\n");
    // A whole-number parameter makes the server compare the stored digits numerically: 00012 matches 12.
    if (byNumber)
        text += QStringLiteral("and NUMERO = :NUMERO\n");
    text += QStringLiteral("order by DATA desc, HORA desc");
    return text;
}

void NotesSearch::prepare(DataSet& result, const Input& input)
{
    const QString word = statusWord(input.statusIndex);
    const bool byNumber = !input.number.isEmpty();

    result.setCommandText(baseQuery());
    result.setCommandText(filteredQuery(word, byNumber));
    result.paramByName(QStringLiteral("CNPJ")).setAsString(input.companyKey);
    if (word != QLatin1String("TODAS"))
        result.paramByName(QStringLiteral("TIPO")).setAsString(word);
    result.paramByName(QStringLiteral("DATAI")).setAsDate(input.initialDate);
    result.paramByName(QStringLiteral("DATAF")).setAsDate(input.finalDate);
    if (byNumber) {
        bool whole = false;
        const qint64 number = input.number.toLongLong(&whole);
        // The conversion stops at a NUL as at the end of the text: "1<NUL>2" would search for note 1.
        if (!whole || input.number.contains(QChar(u'\0')))
            throw Failure(QStringLiteral("\"%1\" não é um número de nota válido.").arg(input.number));
        result.paramByName(QStringLiteral("NUMERO")).setAsInteger(number);
    }
}
