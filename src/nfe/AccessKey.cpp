/*
 * The constructor decodes the text once. Length and character places are tested first, and only a
 * text that passes both has its fields cut out at fixed offsets. The verdict is then the first
 * test that fails in a fixed sequence, so a readable but wrong key still has its fields filled.
 * One modulo 11 routine serves the key, the CNPJ and the CPF; they differ in the highest weight
 * they pass. The static helpers need no decoded key, and issuedBy() joins both sides by bringing a
 * registered document into the key's 14-place form.
 */
#include "nfe/AccessKey.h"

#include <array>

namespace {
// Offsets count from zero: the issuer fills 6 to 19, and capitals may stand at 6 to 17 only,
// because its last two places are check digits.
constexpr int issuerAt = 6;
constexpr int issuerLength = 14;
constexpr int issuerLetterPlaces = 12;

struct State
{
    int code;
    const char* letters;
};

constexpr std::array<State, 27> states { { { 11, "RO" }, { 12, "AC" }, { 13, "AM" }, { 14, "RR" },
    { 15, "PA" }, { 16, "AP" }, { 17, "TO" }, { 21, "MA" }, { 22, "PI" }, { 23, "CE" }, { 24, "RN" },
    { 25, "PB" }, { 26, "PE" }, { 27, "AL" }, { 28, "SE" }, { 29, "BA" }, { 31, "MG" }, { 32, "ES" },
    { 33, "RJ" }, { 35, "SP" }, { 41, "PR" }, { 42, "SC" }, { 43, "RS" }, { 50, "MS" }, { 51, "MT" },
    { 52, "GO" }, { 53, "DF" } } };

// Compares with ASCII on purpose: QChar::isDigit also accepts digits of other scripts, whose code
// minus 48 is not their value.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isCapital(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// What a character weighs in a check digit: its code minus 48, so '7' weighs 7 and 'A' weighs 17.
int weightOf(QChar c)
{
    return c.unicode() - '0';
}

// Modulo 11 with the weights 2, 3, ... from the right, starting again at 2 after `maxWeight`; 0 when the
// remainder is 0 or 1.
int modulo11(QStringView text, int maxWeight)
{
    // For "111111110001" the products add up to 46, the remainder is 2 and the digit is 9. With
    // that 9 appended the sum is 65, the remainder 10 and the digit 1: the "91" of
    // 11.111.111/0001-91.
    int sum = 0;
    int weight = 2;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        sum += weightOf(text[i]) * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    // Remainders 2 to 10 give the digits 9 to 1; 0 and 1 would give 11 and 10, which do not fit in
    // one place.
    return remainder < 2 ? 0 : 11 - remainder;
}

// Expects digits only. The longest place read here has nine of them, so the value fits an int.
int digitsValue(QStringView text)
{
    int value = 0;
    for (const QChar c : text)
        value = value * 10 + weightOf(c);
    return value;
}

bool allZeros(QStringView text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}
}

AccessKey::AccessKey(QStringView text)
    : m_text(text.toString())
{
    decode();
}

void AccessKey::decode()
{
    if (m_text.size() != length) {
        m_problem = Problem::Length;
        return;
    }
    // Must follow the length test, since placesHold() reads 44 characters unconditionally.
    if (!placesHold()) {
        m_problem = Problem::Characters;
        return;
    }
    const QStringView key(m_text);
    // A key that begins "352405" gives state 35, year 2024 and month 5.
    m_stateCode = digitsValue(key.mid(0, 2));
    m_year = 2000 + digitsValue(key.mid(2, 2));
    m_month = digitsValue(key.mid(4, 2));
    m_model = digitsValue(key.mid(20, 2));
    m_series = digitsValue(key.mid(22, 3));
    m_number = digitsValue(key.mid(25, 9));
    m_emissionType = digitsValue(key.mid(34, 1));
    m_checkDigit = digitsValue(key.mid(43, 1));
    m_issuerKind = readIssuer();

    // Just the first failure is kept: a key with a wrong check digit and month 13 reports
    // CheckDigit. The issuer kind has to be read before this chain, which tests it.
    if (checkDigitOf(key.first(43)) != m_checkDigit)
        m_problem = Problem::CheckDigit;
    else if (stateLettersOf(m_stateCode).isEmpty())
        m_problem = Problem::State;
    else if (m_month < 1 || m_month > 12)
        m_problem = Problem::Month;
    else if (m_model != 55 && m_model != 65)
        m_problem = Problem::Model;
    else if (m_issuerKind == IssuerKind::Unknown)
        m_problem = Problem::IssuerDocument;
    else
        m_problem = Problem::None;
}

bool AccessKey::placesHold() const
{
    for (int i = 0; i < length; ++i) {
        const QChar c = m_text.at(i);
        // A capital at index 17 is accepted, one at index 18 is not.
        const bool letterPlace = i >= issuerAt && i < issuerAt + issuerLetterPlaces;
        if (!isDigit(c) && !(letterPlace && isCapital(c)))
            return false;
    }
    return true;
}

// A CPF issuer fills the place with three zeros and its eleven digits. A CNPJ whose own digits hold wins
// over that reading: a few CNPJs begin with zeros too.
AccessKey::IssuerKind AccessKey::readIssuer() const
{
    const QStringView place = QStringView(m_text).mid(issuerAt, issuerLength);
    // Fourteen zeros would otherwise pass as a CNPJ: every sum is 0, so both computed digits are 0
    // and match.
    if (allZeros(place))
        return IssuerKind::Unknown;
    if (cnpjDigitsHold(place))
        return IssuerKind::Cnpj;
    if (place.startsWith(QLatin1String("000")) && cpfDigitsHold(place.mid(3)))
        return IssuerKind::Cpf;
    return IssuerKind::Unknown;
}

QString AccessKey::stateLetters() const
{
    return stateLettersOf(m_stateCode);
}

QString AccessKey::issuerDocument() const
{
    // Drops the three filler zeros of a CPF. An Unknown issuer comes back with all its 14 places,
    // and an unreadable key gives an empty text.
    return m_issuerKind == IssuerKind::Cpf ? issuer().mid(3) : issuer();
}

int AccessKey::checkDigitOf(QStringView first43)
{
    return first43.size() == length - 1 ? modulo11(first43, 9) : -1;
}

bool AccessKey::cnpjDigitsHold(QStringView cnpj)
{
    if (cnpj.size() != issuerLength)
        return false;
    // Callers may pass any text, so the characters are tested again here before they are weighed.
    for (int i = 0; i < issuerLength; ++i) {
        const QChar c = cnpj[i];
        if (!isDigit(c) && !(i < issuerLetterPlaces && isCapital(c)))
            return false;
    }
    // The second digit is computed over 13 characters, the first check digit included.
    return modulo11(cnpj.first(12), 9) == weightOf(cnpj[12])
        && modulo11(cnpj.first(13), 9) == weightOf(cnpj[13]);
}

bool AccessKey::cpfDigitsHold(QStringView cpf)
{
    if (cpf.size() != 11)
        return false;
    for (const QChar c : cpf) {
        if (!isDigit(c))
            return false;
    }
    // A CPF's weights run from 2 up to 11 without starting again.
    return modulo11(cpf.first(9), 11) == weightOf(cpf[9]) && modulo11(cpf.first(10), 11) == weightOf(cpf[10]);
}

QString AccessKey::stateLettersOf(int ibgeCode)
{
    for (const State& state : states) {
        if (state.code == ibgeCode)
            return QLatin1String(state.letters);
    }
    return QString();
}

QString AccessKey::issuerPlaceOf(const QString& registeredDocument)
{
    QString place;
    place.reserve(issuerLength);
    for (const QChar c : registeredDocument) {
        // Whatever is neither letter nor digit, such as the punctuation of a CNPJ, is dropped.
        if (isDigit(c) || isCapital(c))
            place += c;
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            place += QChar(c.unicode() - ('a' - 'A'));
    }
    // An 11-digit CPF gets three zeros, just as the key holds it. A text longer than 14 is not
    // cut, so it equals no key's place.
    if (place.size() < issuerLength)
        place.prepend(QString(issuerLength - place.size(), QLatin1Char('0')));
    return place;
}

bool AccessKey::issuedBy(const QString& registeredDocument) const
{
    // An empty register entry would read as fourteen zeros, which is no one's document.
    const QString place = issuerPlaceOf(registeredDocument);
    // All 14 places are compared, so another branch of the same company does not match.
    return isReadable() && !allZeros(place) && QStringView(m_text).mid(issuerAt, issuerLength) == place;
}
