/*
 * Builds one set of sample companies and notes in three forms: values in memory, the SQL that
 * stores them, and the files expected from a closing. note() derives each key and document through
 * keyOf() and xmlOf(); insertSql() then writes those bytes and expectedFiles() hands back the same
 * ones, so both sides of a comparison come from one source. The functions only return text and
 * values, and the caller runs the SQL. January 2026 is also spelled out in notes(), bigNotesSql()
 * and the folder part of expectedFiles(), so changing month means changing those too.
 */
#include "ClosingFixture.h"

#include "closing/MonthClosingRun.h"
#include "nfe/AccessKey.h"
#include "support/TestDatabase.h"

#include <QStringList>

namespace ClosingFixture {

const QDate month(2026, 1, 1);
const QString login = QStringLiteral("contador");

namespace {

QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString digitsOf(const QString& cnpj)
{
    // Keeps the digits and drops everything else: 11.111.111/0001-91 gives 11111111000191, the 14
    // digits a key needs. A trailing blank vanishes here, so it does not change the key.
    QString digits;
    for (const QChar c : cnpj) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

Note note(const Company& company, int series, qint64 number, const QDate& day, const QString& hour,
    const QString& status, const QString& value, bool withXml = true)
{
    // The XML is made from this same key, so the Id inside the document and the CHAVE column
    // agree. Without XML the optional stays empty and insertSql() writes NULL.
    const QString key = keyOf(company.cnpj, series, number, day);
    return { company.cnpj, key, status, day, hour, QString::number(number), value,
        withXml ? std::optional<QByteArray>(xmlOf(key, company.name)) : std::nullopt };
}

}

const Company& padaria()
{
    static const Company company { QStringLiteral("11.111.111/0001-91"), QStringLiteral("Padaria São José"),
        QStringLiteral("11111111000191-Padaria São José") };
    return company;
}

const Company& loja()
{
    // The folder is written out by hand rather than computed, so it is an independent expectation.
    // The slash in A/B becomes one underscore, and the six characters of ../../ become six.
    static const Company company { QStringLiteral("22.222.222/0001-91"), QStringLiteral("Loja A/B ../../etc"),
        QStringLiteral("22222222000191-Loja A_B ______etc") };
    return company;
}

const Company& mercadoC()
{
    static const Company company { QStringLiteral("33.333.333/0001-91"), QStringLiteral("Mercado Bom Preço"),
        QStringLiteral("33333333000191-Mercado Bom Preço") };
    return company;
}

const Company& mercadoD()
{
    // Only the CNPJ tells this company from mercadoC(), so the digits at the start of the folder
    // are what keep the two apart.
    static const Company company { QStringLiteral("44.444.444/0001-91"), QStringLiteral("Mercado Bom Preço"),
        QStringLiteral("44444444000191-Mercado Bom Preço") };
    return company;
}

QList<Company> linkedCompanies()
{
    return { padaria(), loja(), mercadoC(), mercadoD() };
}

QString keyOf(const QString& cnpj, int series, qint64 number, const QDate& day)
{
    // The parts add up to 43 digits: 2 + 4 for year and month + 14 + 2 + 3 for the series + 9 for
    // the number + 9. The check digit is computed over them and makes 44. Series and number are
    // padded with zeros, so series 1 and number 101 give 001 and 000000101; larger values than fit
    // would lengthen the key.
    const QString first43 = QStringLiteral("35") + day.toString(QStringLiteral("yyMM")) + digitsOf(cnpj)
        + QStringLiteral("55") + QStringLiteral("%1").arg(series, 3, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) + QStringLiteral("112345678");
    return first43 + QString::number(AccessKey::checkDigitOf(first43));
}

QByteArray xmlOf(const QString& key, const QString& issuer)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc><NFe><infNFe Id=\"NFe" + key.toUtf8()
        + "\"><emit><xNome>" + issuer.toUtf8() + "</xNome></emit></infNFe></NFe></nfeProc>\n";
}

QList<Note> notes()
{
    // With linkedCompanies(), seven of these notes pass the filter of expectedFiles(): 101 and 102
    // of padaria(), three of loja(), and one for each mercado. Number 104 is left out on purpose
    // of the sequence, between 103 and 105.
    const QString aprovada = QStringLiteral("APROVADA");
    Company padariaComBranco = padaria();
    // The copy is changed, not the shared company. Its note gets a key with the same CNPJ digits,
    // so the number 201, used nowhere else, keeps that key distinct.
    padariaComBranco.cnpj += QLatin1Char(' ');
    return {
        note(padaria(), 1, 101, QDate(2026, 1, 1), QStringLiteral("08:00:00"), aprovada,
            QStringLiteral("1234,56")),
        note(padaria(), 1, 102, QDate(2026, 1, 31), QStringLiteral("23:59:59"), aprovada,
            QStringLiteral("100,00")),
        note(padaria(), 1, 103, QDate(2026, 1, 10), QStringLiteral("09:00:00"), QStringLiteral("CANCELADA"),
            QStringLiteral("50,00")),
        note(padaria(), 1, 105, QDate(2026, 1, 20), QStringLiteral("10:00:00"), aprovada,
            QStringLiteral("10,50"), false),
        // Another series, under a status that is not written exactly: neither authorised nor cancelled.
        note(padaria(), 2, 1, QDate(2026, 1, 21), QStringLiteral("10:00:00"), QStringLiteral("Aprovada"),
            QStringLiteral("7,00")),
        // The months around it, and a key that differs only by a blank at the end.
        note(padaria(), 1, 100, QDate(2025, 12, 31), QStringLiteral("23:59:59"), aprovada,
            QStringLiteral("1,00")),
        note(padaria(), 1, 106, QDate(2026, 2, 1), QStringLiteral("00:00:00"), aprovada,
            QStringLiteral("1,00")),
        note(padariaComBranco, 1, 201, QDate(2026, 1, 5), QStringLiteral("10:00:00"), aprovada,
            QStringLiteral("1,00")),
        note(loja(), 1, 1, QDate(2026, 1, 2), QStringLiteral("10:00:00"), aprovada, QStringLiteral("1,00")),
        note(loja(), 1, 2, QDate(2026, 1, 15), QStringLiteral("23:00:00"), aprovada, QStringLiteral("2,00")),
        note(loja(), 1, 3, QDate(2026, 1, 16), QStringLiteral("00:00:00"), aprovada, QStringLiteral("3,00")),
        note(mercadoC(), 1, 1, QDate(2026, 1, 5), QStringLiteral("10:00:00"), aprovada,
            QStringLiteral("5,00")),
        note(mercadoD(), 1, 1, QDate(2026, 1, 6), QStringLiteral("10:00:00"), aprovada,
            QStringLiteral("6,00")),
    };
}

QString insertSql(const QList<Company>& companies, const QList<Note>& notes, bool linked)
{
    QStringList statements;
    // The account comes first and its id 1 is the one the VINCULO rows use. With "ignore", a
    // duplicate key here is a warning and not an error, so a second call can meet an account
    // already stored.
    if (linked)
        statements << QStringLiteral(
            "insert ignore into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, "
            "SITUACAO) values (1, %1, 'segredo', 'Contador', 'ATIVO')")
                          .arg(quoted(login));
    for (const Company& company : companies) {
        statements << QStringLiteral("insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE) values (%1, %2)")
                          .arg(quoted(company.cnpj), quoted(company.name));
        if (linked)
            statements << QStringLiteral("insert into VINCULO (id_contador, CNP_EMPRESA) values (1, %1)")
                              .arg(quoted(company.cnpj));
    }
    for (const Note& note : notes) {
        // All eight values go into one arg() call, which fills the markers in a single pass: a
        // percent sign inside a name or value is not taken for a marker. Day, hour and number are
        // quoted by the template and not escaped, so they must hold no quotes.
        statements << QStringLiteral(
            "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, "
            "NUMERO, RECIBO, XML) values (%1, %2, %3, %4, '%5', '%6', '1', '%7', '1', %8)")
                          .arg(quoted(note.cnpj), quoted(note.key), quoted(note.value), quoted(note.status),
                              note.day.toString(Qt::ISODate), note.hour, note.number,
                              note.xml ? TestDatabase::hexLiteral(*note.xml) : QStringLiteral("NULL"));
    }
    // The statements are separated by semicolons with none at the end, so the connection that runs
    // the text must accept several at once. Without companies, notes and link the text is empty.
    return statements.join(QStringLiteral(";\n"));
}

QString bigNotesSql(const Company& company, int count, int bytes)
{
    const QString keyStart = QStringLiteral("352601") + digitsOf(company.cnpj) + QStringLiteral("55001");
    // An SQL expression, evaluated for each row: 6 + 14 + 5 fixed digits, 9 from seq and 10 fixed
    // ones make 44. For seq 7 the middle part is 000000007.
    const QString key = QStringLiteral("concat('%1', lpad(seq, 9, '0'), '1123456780')").arg(keyStart);
    // The rows come from MariaDB's sequence table, so seq_1_to_3 yields 1, 2 and 3. The hour is
    // seq in seconds after midnight: 3661 gives 01:01:01. The key expression stands twice, once
    // for the column and once inside the XML. `bytes` sets only the filler, and the markup around
    // it comes on top.
    return QStringLiteral(
        "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, XML)\n"
        "select %1, %2, '10,00', 'APROVADA', '2026-01-02', sec_to_time(seq), '1', seq, '1',\n"
        "       concat('<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc><NFe><infNFe Id=\"NFe', %2,\n"
        "              '\"><emit><xNome>', %3, '</xNome></emit><!-- ', repeat('x', %4),\n"
        "              ' --></infNFe></NFe></nfeProc>\n')\n"
        "from seq_1_to_%5")
        .arg(quoted(company.cnpj), key, quoted(company.name))
        .arg(bytes)
        .arg(count);
}

QMap<QString, QByteArray> expectedFiles(const QList<Company>& companies, const QList<Note>& notes)
{
    QMap<QString, QByteArray> files;
    for (const Company& company : companies) {
        for (const Note& note : notes) {
            // The comparisons are exact, in letter case and trailing blanks: "Aprovada" is left
            // out, and so is the CNPJ with a blank at its end, even though an SQL comparison may
            // treat the two as equal.
            if (note.cnpj != company.cnpj || note.status != QLatin1String("APROVADA") || !note.xml
                || note.day.year() != month.year() || note.day.month() != month.month())
                continue;
            // The path holds month and year as 012026. The map is keyed by path, so two notes with
            // the same path would leave only the later one.
            files.insert(company.folder + QStringLiteral("/012026/") + note.key + QStringLiteral("-Nfe.xml"),
                *note.xml);
        }
    }
    return files;
}

}
