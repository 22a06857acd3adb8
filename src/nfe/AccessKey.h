#pragma once

#include <QString>
#include <QStringView>

// The 44-character access key of an NF-e or NFC-e, read as the tax authority lays it out:
//   cUF(2) AAMM(4) CNPJ/CPF(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1)
// Every place holds a digit, except the first 12 of the issuer's place, which may hold capital letters (the
// alphanumeric CNPJ). Each character weighs its code minus 48 in the check digits, so a digit weighs its own
// value and 'A' weighs 17; this holds for the CNPJ's own two digits and for the key's last one.
//
// Anything else (another length, blanks, small letters, letters outside their places) is an unreadable key:
// problem() says so and every field reads empty or zero. A readable key is decoded even when it is wrong, so
// the accountant sees what it says and what is wrong with it.
class AccessKey
{
public:
    static constexpr int length = 44;

    // In the order they are looked for; the first one found is the key's problem.
    enum class Problem {
        None,
        Length, // not 44 characters
        Characters, // a character outside the rule of its place
        CheckDigit, // the last digit does not match the other 43
        State, // no state has that IBGE code
        Month, // the month of issue is not 01 to 12
        Model, // neither 55 (NF-e) nor 65 (NFC-e)
        IssuerDocument, // the issuer's place holds neither a CNPJ nor a CPF whose own digits hold
    };

    enum class IssuerKind { Unknown, Cnpj, Cpf };

    AccessKey() = default;
    explicit AccessKey(QStringView text);

    bool isValid() const { return m_problem == Problem::None; }
    // Readable: 44 characters, each in the rule of its place; the fields below are then decoded.
    bool isReadable() const { return m_problem != Problem::Length && m_problem != Problem::Characters; }
    Problem problem() const { return m_problem; }

    const QString& text() const { return m_text; }
    int stateCode() const { return m_stateCode; }
    QString stateLetters() const; // "SP"; empty for an unknown code
    int year() const { return m_year; } // four digits: 20AA
    int month() const { return m_month; }
    // The issuer's place as the key holds it (14 characters); a CPF comes with three zeros in front.
    QString issuer() const { return isReadable() ? m_text.mid(6, 14) : QString(); }
    IssuerKind issuerKind() const { return m_issuerKind; }
    // The CNPJ (14 characters) or the CPF (11 digits) of the issuer.
    QString issuerDocument() const;
    int model() const { return m_model; }
    int series() const { return m_series; }
    qint64 number() const { return m_number; }
    int emissionType() const { return m_emissionType; }
    QString numericCode() const { return isReadable() ? m_text.mid(35, 8) : QString(); }
    int checkDigit() const { return m_checkDigit; }

    // The check digit of the first 43 characters (modulo 11, weights 2 to 9 from the right, 0 when the
    // remainder is 0 or 1); -1 when the text is not 43 characters long.
    static int checkDigitOf(QStringView first43);
    // The two check digits of a CNPJ, numeric or alphanumeric, hold.
    static bool cnpjDigitsHold(QStringView cnpj);
    static bool cpfDigitsHold(QStringView cpf);
    // "SP" for 35; empty for a code no state has.
    static QString stateLettersOf(int ibgeCode);
    // The letters and digits of a registered CNPJ or CPF ("11.111.111/0001-91" -> "11111111000191"), capital
    // letters, padded with zeros in front to the 14 places of the key.
    static QString issuerPlaceOf(const QString& registeredDocument);
    // True when the key's issuer is the registered company (punctuation of the register ignored).
    bool issuedBy(const QString& registeredDocument) const;

private:
    void decode();
    bool placesHold() const;
    IssuerKind readIssuer() const;

    QString m_text;
    Problem m_problem = Problem::Length;
    int m_stateCode = 0;
    int m_year = 0;
    int m_month = 0;
    IssuerKind m_issuerKind = IssuerKind::Unknown;
    int m_model = 0;
    int m_series = 0;
    qint64 m_number = 0;
    int m_emissionType = 0;
    int m_checkDigit = -1;
};
