#pragma once

#include "nfe/AccessKey.h"

#include <QString>
#include <optional>

// How a note's access key stands against the note it is stored with: the key's own faults first, then the
// issuer against the note's company, then the key's number against the note's number. The texts are the
// ones the accountant reads in the summary panel and in the grid's key column.
class NoteKeyCheck
{
public:
    enum class Verdict {
        Valid,
        Unreadable, // another length, or characters outside the rule
        CheckDigit,
        State,
        Month,
        Model,
        IssuerDocument,
        CompanyDiffers,
        NumberDiffers,
    };

    // The company is compared by its letters and digits only; a note without a number is not compared.
    static Verdict check(
        const AccessKey& key, const QString& companyDocument, std::optional<qint64> noteNumber);

    // "Chave válida" or what is wrong ("dígito verificador não confere", ...).
    static QString text(Verdict verdict);
    // The grid column's flag: empty for a valid key, otherwise the verdict's text.
    static QString flag(Verdict verdict) { return verdict == Verdict::Valid ? QString() : text(verdict); }

    // The key's fields in words, for a readable key: "SP · 03/2025 · CNPJ 11.111.111/0001-91 · NF-e série 1
    // nº 1.234 · emissão normal · código 12345678"; empty for an unreadable one.
    static QString describe(const AccessKey& key);

    // Brazilian grouping of thousands: 1204 -> "1.204".
    static QString number(qint64 value);
    static QString formattedIssuer(const AccessKey& key); // "CNPJ 11.111.111/0001-91" or "CPF 123.456.789-09"
    static QString modelName(int model); // "NF-e", "NFC-e" or "modelo 57"
    static QString emissionTypeName(int type);
};
