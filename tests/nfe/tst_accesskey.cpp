/*
 * Checks how a 44-character NF-e access key is read, judged against a note and put into words. The
 * _data slots fill tables, and Qt Test runs the slot of the same name once per row. The decoding
 * rows compare a parsed key's fields and problem, the verdict rows hold a parsed key against a
 * company and a note number, and the last two tables compare the description and the grouped
 * numbers. The sample keys are shared, and many faulty keys are made from them by a single edit,
 * so changing a sample reaches many rows.
 */
#include "nfe/AccessKey.h"
#include "nfe/NoteKeyCheck.h"

#include <QtTest>
#include <limits>

// Qt Test carries these enums from row to slot through Qt's metatype system, which has to know
// each type. The macro specialises a template, so it stays outside the namespace below.
Q_DECLARE_METATYPE(AccessKey::Problem)
Q_DECLARE_METATYPE(AccessKey::IssuerKind)
Q_DECLARE_METATYPE(NoteKeyCheck::Verdict)

namespace {
// Keys in the form the tax authority issues them; the check digits were worked out apart from this code.
const QString spKey = QStringLiteral("35250311111111000191550010000012341123456783");
// Fields sit at fixed places, here 43 2412 12ABC34501DE35 55 002 000987654 1 87654321 9: state,
// year and month, issuer, model, series, number, emission type, numeric code and check digit.
const QString alphanumericKey = QStringLiteral("43241212ABC34501DE35550020009876541876543219");
// A CPF has 11 digits, so three zeros fill up the issuer's 14 places: 00012345678909.
const QString cpfKey = QStringLiteral("31250100012345678909550000000000421000000428");
const QString nfceKey = QStringLiteral("35250311111111000191650050000000779112233449");
// The example of the NF-e manual (layout of 2006, no emission type yet).
const QString manualKey = QStringLiteral("52060433009911002506550120000007800267301615");
}

class TestAccessKey : public QObject
{
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<AccessKey::Problem>("problem");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<AccessKey::IssuerKind>("issuerKind");
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("series");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("emissionType");
        QTest::addColumn<QString>("numericCode");

        using P = AccessKey::Problem;
        using K = AccessKey::IssuerKind;
        const QString cnpj = QStringLiteral("11111111000191");
        // The number column holds qint64, and Qt Test wants a row's types to be exactly the
        // columns', so a bare 1234, an int, would stop the run.
        QTest::newRow("valid NF-e") << spKey << P::None << "SP" << 2025 << 3 << K::Cnpj << cnpj << 55 << 1
                                    << qint64(1234) << 1 << "12345678";
        // The digit after the number 000000780 is 0 and is read as emission type 0, leaving
        // 26730161 as the numeric code.
        QTest::newRow("manual's example") << manualKey << P::None << "GO" << 2006 << 4 << K::Cnpj
                                          << "33009911002506" << 55 << 12 << qint64(780) << 0 << "26730161";
        QTest::newRow("letters in the CNPJ")
            << alphanumericKey << P::None << "RS" << 2024 << 12 << K::Cnpj << "12ABC34501DE35" << 55 << 2
            << qint64(987654) << 1 << "87654321";
        // The expected document is the 11-digit CPF without the three filling zeros that stand in
        // the key.
        QTest::newRow("CPF issuer") << cpfKey << P::None << "MG" << 2025 << 1 << K::Cpf << "12345678909" << 55
                                    << 0 << qint64(42) << 1 << "00000042";
        QTest::newRow("model 65") << nfceKey << P::None << "SP" << 2025 << 3 << K::Cnpj << cnpj << 65 << 5
                                  << qint64(77) << 9 << "11223344";
        // Readable but wrong: still decoded, so the accountant sees what the key says.
        QTest::newRow("wrong digit") << QString(spKey).replace(43, 1, QLatin1Char('4')) << P::CheckDigit
                                     << "SP" << 2025 << 3 << K::Cnpj << cnpj << 55 << 1 << qint64(1234) << 1
                                     << "12345678";
        QTest::newRow("wrong digit, letters")
            << QString(alphanumericKey).replace(43, 1, QLatin1Char('0')) << P::CheckDigit << "RS" << 2024
            << 12 << K::Cnpj << "12ABC34501DE35" << 55 << 2 << qint64(987654) << 1 << "87654321";
        // From here to the CNPJ of zeros the check digit fits the changed key, so the problem
        // named is the one fault. State 99 instead of 35 raises spKey's weighted sum from 448 to
        // 484, which 11 divides evenly, and the digit becomes 0.
        QTest::newRow("no such state")
            << "99250311111111000191550010000012341123456780" << P::State << "" << 2025 << 3 << K::Cnpj
            << cnpj << 55 << 1 << qint64(1234) << 1 << "12345678";
        // Month 13 instead of 03 adds 8 to the sum: 456 leaves 5 when divided by 11, and 11 - 5
        // gives the final 6. The month is still reported as 13.
        QTest::newRow("month 13") << "35251311111111000191550010000012341123456786" << P::Month << "SP"
                                  << 2025 << 13 << K::Cnpj << cnpj << 55 << 1 << qint64(1234) << 1
                                  << "12345678";
        QTest::newRow("model 57") << "35250311111111000191570010000012341123456780" << P::Model << "SP"
                                  << 2025 << 3 << K::Cnpj << cnpj << 57 << 1 << qint64(1234) << 1
                                  << "12345678";
        // The issuer ends in 92 where its own digits require 91. It then counts as neither CNPJ
        // nor CPF, yet its 14 characters stay readable.
        QTest::newRow("CNPJ's own digits wrong")
            << "35250311111111000192550010000012341123456785" << P::IssuerDocument << "SP" << 2025 << 3
            << K::Unknown << "11111111000192" << 55 << 1 << qint64(1234) << 1 << "12345678";
        // Fourteen zeros satisfy the CNPJ arithmetic, since a sum of 0 gives check digits 0 and 0,
        // so this row holds only if zeros are refused separately.
        QTest::newRow("CNPJ of zeros")
            << "35250300000000000000550010000012341123456780" << P::IssuerDocument << "SP" << 2025 << 3
            << K::Unknown << "00000000000000" << 55 << 1 << qint64(1234) << 1 << "12345678";

        // Unreadable: nothing decoded.
        auto unreadable = [](const char* name, const QString& text, AccessKey::Problem problem) {
            // Zero and empty are what an unreadable key must report in every field, so a caller
            // gets no half-decoded values.
            QTest::newRow(name) << text << problem << "" << 0 << 0 << K::Unknown << "" << 0 << 0 << qint64(0)
                                << 0 << "";
        };
        unreadable("empty", QString(), P::Length);
        unreadable("short", spKey.left(43), P::Length);
        unreadable("long", spKey + QLatin1Char('0'), P::Length);
        // Eleven groups of four with ten blanks make 54 characters: the key is not stripped of
        // blanks before its length is judged.
        unreadable("grouped by fours",
            QStringLiteral("3525 0311 1111 1100 0191 5500 1000 0012 3411 2345 6783"), P::Length);
        unreadable("blank at the end", spKey + QLatin1Char(' '), P::Length);
        unreadable("blank inside", QString(spKey).replace(10, 1, QLatin1Char(' ')), P::Characters);
        unreadable("small letters in the CNPJ", QString(alphanumericKey).toLower(), P::Characters);
        // Position 18 is the first of the CNPJ's two check digits, which stay numeric even where
        // the twelve characters before them may be letters.
        unreadable(
            "letter in the CNPJ's digits", QString(spKey).replace(18, 1, QLatin1Char('A')), P::Characters);
        unreadable("letter in the number", QString(spKey).replace(30, 1, QLatin1Char('A')), P::Characters);
        unreadable("letter in the state", QString(spKey).replace(0, 1, QLatin1Char('A')), P::Characters);
        unreadable("accented letter in the CNPJ", QString(alphanumericKey).replace(8, 1, QChar(0xC1)),
            P::Characters);
        // U+FF13 is a full-width 3, put where spKey already has a 3. Unicode counts it as a digit,
        // so the row fails if the reader accepts more than ASCII digits.
        unreadable("full-width digit", QString(spKey).replace(5, 1, QChar(0xFF13)), P::Characters);
    }

    void decode()
    {
        QFETCH(QString, text);
        const AccessKey key(text);
        QTEST(key.problem(), "problem");
        QCOMPARE(key.isValid(), key.problem() == AccessKey::Problem::None);
        QTEST(key.stateLetters(), "state");
        QTEST(key.year(), "year");
        QTEST(key.month(), "month");
        QTEST(key.issuerKind(), "issuerKind");
        QFETCH(QString, document);
        // issuerDocument() is compared when the kind is known, which for a CPF means 11 digits.
        // For an unknown kind the raw text comes from issuer(): all 14 characters, or nothing for
        // an unreadable key.
        if (key.issuerKind() != AccessKey::IssuerKind::Unknown)
            QCOMPARE(key.issuerDocument(), document);
        else
            QCOMPARE(key.issuer(), document);
        QTEST(key.model(), "model");
        QTEST(key.series(), "series");
        QTEST(key.number(), "number");
        QTEST(key.emissionType(), "emissionType");
        QTEST(key.numericCode(), "numericCode");
    }

    // A letter weighs its code minus 48 in both the CNPJ's digits and the key's: 'A' is 17, not 10.
    void lettersWeighTheirCodeMinus48()
    {
        // With A to E weighing 17 to 21, the first twelve characters sum to 459, which leaves 8
        // and gives digit 3. With that 3 included the second sum is 424, which leaves 6 and gives
        // 5, hence the ending 35.
        QVERIFY(AccessKey::cnpjDigitsHold(QStringLiteral("12ABC34501DE35")));
        QVERIFY(!AccessKey::cnpjDigitsHold(QStringLiteral("12ABC34501DE36")));
        QCOMPARE(AccessKey::checkDigitOf(QStringView(alphanumericKey).first(43)), 9);
        // The digit is worked out over exactly 43 characters; with 42 the answer is -1, which no
        // real digit can be mistaken for.
        QCOMPARE(AccessKey::checkDigitOf(QStringView(spKey).first(42)), -1);
        // The first sum, 210, leaves 1 and gives digit 0; the second, 255, leaves 2 and gives 9.
        // The ending must therefore be 09, and 00 fails.
        QVERIFY(AccessKey::cpfDigitsHold(QStringLiteral("12345678909")));
        QVERIFY(!AccessKey::cpfDigitsHold(QStringLiteral("12345678900")));
    }

    void verdict_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QVariant>("number"); // null: the note has no number
        QTest::addColumn<NoteKeyCheck::Verdict>("verdict");
        QTest::addColumn<QString>("text");

        using V = NoteKeyCheck::Verdict;
        const QString formatted = QStringLiteral("11.111.111/0001-91");
        QTest::newRow("valid") << spKey << formatted << QVariant(1234) << V::Valid << "Chave válida";
        QTest::newRow("register without punctuation")
            << spKey << "11111111000191" << QVariant(1234) << V::Valid << "Chave válida";
        // A note without a number is not held against the key: the comparison is skipped and the
        // verdict stays valid.
        QTest::newRow("no number to compare")
            << spKey << formatted << QVariant() << V::Valid << "Chave válida";
        QTest::newRow("alphanumeric, small letters in the register")
            << alphanumericKey << "12.abc.345/01de-35" << QVariant(987654) << V::Valid << "Chave válida";
        QTest::newRow("CPF company") << cpfKey << "123.456.789-09" << QVariant(42) << V::Valid
                                     << "Chave válida";
        QTest::newRow("wrong digit") << QString(spKey).replace(43, 1, QLatin1Char('4')) << formatted
                                     << QVariant(1234) << V::CheckDigit << "dígito verificador não confere";
        QTest::newRow("another company") << spKey << "22.222.222/0001-91" << QVariant(1234)
                                         << V::CompanyDiffers << "CNPJ da chave difere da empresa";
        // An empty company counts as a different one, unlike a missing number, which is passed
        // over.
        QTest::newRow("no company") << spKey << "" << QVariant(1234) << V::CompanyDiffers
                                    << "CNPJ da chave difere da empresa";
        QTest::newRow("another number") << spKey << formatted << QVariant(1235) << V::NumberDiffers
                                        << "número da chave difere do número da nota";
        QTest::newRow("short") << spKey.left(20) << formatted << QVariant(1234) << V::Unreadable
                               << "chave inválida";
        // Check digit, company and number all agree here, so the model is the only ground for the
        // verdict.
        QTest::newRow("model 57") << "35250311111111000191570010000012341123456780" << formatted
                                  << QVariant(1234) << V::Model << "modelo não é NF-e nem NFC-e";
    }

    void verdict()
    {
        QFETCH(QString, key);
        QFETCH(QString, company);
        QFETCH(QVariant, number);
        QFETCH(NoteKeyCheck::Verdict, verdict);
        QFETCH(QString, text);
        // A null QVariant becomes an empty optional, which keeps "no number" apart from a note
        // numbered 0.
        const std::optional<qint64> noteNumber
            = number.isNull() ? std::nullopt : std::optional<qint64>(number.toLongLong());
        const NoteKeyCheck::Verdict found = NoteKeyCheck::check(AccessKey(key), company, noteNumber);
        QCOMPARE(found, verdict);
        QCOMPARE(NoteKeyCheck::text(found), text);
        // flag() is empty for a valid key and otherwise repeats text(), so the same column serves
        // both comparisons.
        QCOMPARE(NoteKeyCheck::flag(found), verdict == NoteKeyCheck::Verdict::Valid ? QString() : text);
    }

    void describe_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("words");
        QTest::newRow("NF-e")
            << spKey
            << "SP · 03/2025 · CNPJ 11.111.111/0001-91 · NF-e série 1 nº 1.234 · emissão normal"
               " · código 12345678";
        QTest::newRow("NFC-e off-line") << nfceKey
                                        << "SP · 03/2025 · CNPJ 11.111.111/0001-91 · NFC-e série 5 nº 77 · "
                                           "emissão contingência off-line · código 11223344";
        QTest::newRow("alphanumeric CNPJ")
            << alphanumericKey
            << "RS · 12/2024 · CNPJ 12.ABC.345/01DE-35 · NF-e série 2 nº 987.654"
               " · emissão normal · código 87654321";
        QTest::newRow("CPF") << cpfKey
                             << "MG · 01/2025 · CPF 123.456.789-09 · NF-e série 0 nº 42 · emissão normal"
                                " · código 00000042";
        // A key with problems is still described as long as its fields can be read: the unknown
        // state and model appear as their bare numbers.
        QTest::newRow("unknown state, other model")
            << "99250311111111000191570010000012341123456780"
            << "UF 99 · 03/2025 · CNPJ 11.111.111/0001-91 · modelo 57 série 1 nº 1.234 · emissão normal"
               " · código 12345678";
        QTest::newRow("unreadable") << spKey.left(43) << "";
    }

    void describe()
    {
        QFETCH(QString, key);
        QTEST(NoteKeyCheck::describe(AccessKey(key)), "words");
    }

    void groupedNumbers_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1204") << qint64(1204) << "1.204";
        QTest::newRow("999999999") << qint64(999999999) << "999.999.999";
        QTest::newRow("-1000") << qint64(-1000) << "-1.000";
        // The ends of the type: the smallest has no positive counterpart of the same type.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9.223.372.036.854.775.807";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9.223.372.036.854.775.808";
    }

    void groupedNumbers()
    {
        QFETCH(qint64, value);
        QTEST(NoteKeyCheck::number(value), "text");
    }
};

// No application object is created, so what is tested here must not depend on one. The moc output
// is included below because the Q_OBJECT class lives in this source file.
QTEST_APPLESS_MAIN(TestAccessKey)
#include "tst_accesskey.moc"
