/*
 * Compares an access key with the note it is stored with and puts the outcome, and the key's
 * fields, into Portuguese text. check() yields one Verdict, the first thing found wrong, and
 * text() turns that verdict into words. describe() is a separate path that builds its line from
 * the key's fields with the small formatting helpers below. Nothing is kept between calls.
 */
#include "nfe/NoteKeyCheck.h"

#include <QStringList>

NoteKeyCheck::Verdict NoteKeyCheck::check(
    const AccessKey& key, const QString& companyDocument, std::optional<qint64> noteNumber)
{
    // The key's own fault goes first because the comparisons after the switch use fields taken
    // from the key, which mean something only when it has no problem. Length and Characters share
    // one verdict: in both cases the fields cannot be read.
    switch (key.problem()) {
    case AccessKey::Problem::Length:
    case AccessKey::Problem::Characters:
        return Verdict::Unreadable;
    case AccessKey::Problem::CheckDigit:
        return Verdict::CheckDigit;
    case AccessKey::Problem::State:
        return Verdict::State;
    case AccessKey::Problem::Month:
        return Verdict::Month;
    case AccessKey::Problem::Model:
        return Verdict::Model;
    case AccessKey::Problem::IssuerDocument:
        return Verdict::IssuerDocument;
    case AccessKey::Problem::None:
        break;
    }
    if (!key.issuedBy(companyDocument))
        return Verdict::CompanyDiffers;
    // A note without a number skips this comparison and can still come out Valid.
    if (noteNumber && *noteNumber != key.number())
        return Verdict::NumberDiffers;
    return Verdict::Valid;
}

QString NoteKeyCheck::text(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Valid:
        return QStringLiteral("Chave válida");
    case Verdict::Unreadable:
        return QStringLiteral("chave inválida");
    case Verdict::CheckDigit:
        return QStringLiteral("dígito verificador não confere");
    case Verdict::State:
        return QStringLiteral("UF da chave não existe");
    case Verdict::Month:
        return QStringLiteral("mês de emissão inválido");
    case Verdict::Model:
        return QStringLiteral("modelo não é NF-e nem NFC-e");
    case Verdict::IssuerDocument:
        return QStringLiteral("CNPJ/CPF da chave inválido");
    case Verdict::CompanyDiffers:
        return QStringLiteral("CNPJ da chave difere da empresa");
    case Verdict::NumberDiffers:
        return QStringLiteral("número da chave difere do número da nota");
    }
    return QString();
}

QString NoteKeyCheck::describe(const AccessKey& key)
{
    if (!key.isReadable())
        return QString();
    // A state code with no letters is still shown, padded to two digits: 7 gives "UF 07".
    const QString state = key.stateLetters().isEmpty()
        ? QStringLiteral("UF %1").arg(key.stateCode(), 2, 10, QLatin1Char('0'))
        : key.stateLetters();
    const QStringList parts {
        state,
        QStringLiteral("%1/%2").arg(key.month(), 2, 10, QLatin1Char('0')).arg(key.year()),
        formattedIssuer(key),
        QStringLiteral("%1 série %2 nº %3")
            .arg(modelName(key.model()))
            .arg(key.series())
            .arg(number(key.number())),
        QStringLiteral("emissão ") + emissionTypeName(key.emissionType()),
        QStringLiteral("código ") + key.numericCode(),
    };
    return parts.join(QStringLiteral(" · "));
}

QString NoteKeyCheck::number(qint64 value)
{
    // The magnitude in unsigned arithmetic: the smallest qint64 has no positive counterpart to negate into.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    // Dots go in from the right, so the positions still to come are not shifted: "1234567" gets
    // one at 4, then at 1, giving "1.234.567". With three digits or fewer the start is zero or
    // negative, the loop does not run, and the index therefore has to be signed.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString NoteKeyCheck::formattedIssuer(const AccessKey& key)
{
    const QString place = key.issuer();
    if (key.issuerKind() == AccessKey::IssuerKind::Cpf) {
        // A CPF has 11 digits in a place 14 wide, so the first three characters are skipped before
        // it is cut 3-3-3-2.
        const QString cpf = place.mid(3);
        return QStringLiteral("CPF %1.%2.%3-%4")
            .arg(cpf.mid(0, 3), cpf.mid(3, 3), cpf.mid(6, 3), cpf.mid(9, 2));
    }
    // A CNPJ fills the whole place of 14 characters, cut 2-3-3-4-2.
    return QStringLiteral("CNPJ %1.%2.%3/%4-%5")
        .arg(place.mid(0, 2), place.mid(2, 3), place.mid(5, 3), place.mid(8, 4), place.mid(12, 2));
}

QString NoteKeyCheck::modelName(int model)
{
    switch (model) {
    case 55:
        return QStringLiteral("NF-e");
    case 65:
        return QStringLiteral("NFC-e");
    default:
        return QStringLiteral("modelo %1").arg(model, 2, 10, QLatin1Char('0'));
    }
}

QString NoteKeyCheck::emissionTypeName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("normal");
    case 2:
        return QStringLiteral("contingência FS-IA");
    case 3:
        return QStringLiteral("contingência SCAN");
    case 4:
        return QStringLiteral("contingência EPEC");
    case 5:
        return QStringLiteral("contingência FS-DA");
    case 6:
        return QStringLiteral("contingência SVC-AN");
    case 7:
        return QStringLiteral("contingência SVC-RS");
    case 9:
        return QStringLiteral("contingência off-line");
    default:
        return QStringLiteral("tipo %1").arg(type);
    }
}
