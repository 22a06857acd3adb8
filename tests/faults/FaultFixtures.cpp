/*
 * Builds the data and the timing that the fault tests rely on. Notes, keys and XML bytes are
 * derived by fixed rules, so a test can recompute what the server's rows or a saved file must hold
 * instead of keeping a copy. The same note list feeds both the insert statements and the expected
 * search results. The remaining functions write the settings file, read results back from disk,
 * and use Qt timers to run work from inside a running message loop.
 */
#include "faults/FaultFixtures.h"

#include "support/FolderTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimer>

namespace {
// Ties the account link, the company and its notes together in the inserted rows. keyOf repeats
// its digits without punctuation, so the two must change together.
const QString cnpj = QStringLiteral("11.111.111/0001-91");

// A key of the company's shape: state, year and month, its CNPJ's digits, model, series, number, emission
// type, code and a last digit (the check digit is not what these tests are about).
QString keyOf(const QDate& date, int number)
{
    // The parts add up to 44 digits: number 16 on 7 January 2025 gives 35, 2501, the 14 CNPJ
    // digits, 55001, 000000016, 1, 00000016 and 6.
    return QStringLiteral("35") + date.toString(QStringLiteral("yyMM")) + QStringLiteral("11111111000191")
        + QStringLiteral("55001") + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0'))
        + QStringLiteral("1") + QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'))
        + QString::number(number % 10);
}

// Makes an SQL string literal, doubling inner quotes: O'Neil becomes 'O''Neil'. The replacement
// works on a copy because replace changes its string in place.
QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

QString noteRow(const FaultFixtures::Note& note, int number)
{
    // Each arg call fills the lowest markers left, at every place they occur, so the order of
    // calls matters. Number 3 gives the value 3,50, the protocol 135250003 and the receipt
    // 351000000000003. The XML travels as a hex literal because its bytes include a zero and one
    // that is not valid UTF-8.
    return QStringLiteral("(%1, %2, '%3,50', %4, '%5', '%6', '13525%7', '%3', '35100000000%7', X'%8')")
        .arg(quoted(cnpj), quoted(note.key))
        .arg(number)
        .arg(quoted(note.tipo), note.date.toString(Qt::ISODate), note.time)
        .arg(number, 4, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(FaultFixtures::xmlOf(note.key).toHex()));
}
}

QList<FaultFixtures::Note> FaultFixtures::notesInRange()
{
    const auto note = [](const QDate& date, int number, const QString& tipo, const QString& time) {
        return Note { keyOf(date, number), tipo, date, time };
    };
    const QString aprovada = QStringLiteral("APROVADA");
    // The order is part of the expected result: the two notes of 5 January are ranked by time,
    // 09:00 before 08:00. The dates span two months, so saved files land in two folders, and the
    // single cancelled note separates the approved ones from the full list.
    return { note(QDate(2025, 1, 7), 16, aprovada, QStringLiteral("10:00:00")),
        note(QDate(2025, 1, 5), 15, QStringLiteral("CANCELADA"), QStringLiteral("09:00:00")),
        note(QDate(2025, 1, 5), 14, aprovada, QStringLiteral("08:00:00")),
        note(QDate(2024, 12, 30), 13, aprovada, QStringLiteral("15:30:00")),
        note(QDate(2024, 12, 28), 12, aprovada, QStringLiteral("08:00:00")),
        note(QDate(2024, 12, 26), 11, aprovada, QStringLiteral("07:00:00")) };
}

QByteArray FaultFixtures::xmlOf(const QString& key)
{
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc>");
    bytes += key.toLatin1();
    // The explicit length keeps the leading zero byte, which would otherwise end the C string at
    // once.
    bytes += QByteArray("\0\x01\xff", 3);
    bytes += QStringLiteral("São José").toUtf8();
    bytes += "</nfeProc>\n";
    return bytes;
}

QString FaultFixtures::portalRows()
{
    QStringList notes;
    int number = 0;
    for (const Note& note : notesInRange())
        notes << noteRow(note, ++number);
    // Dated before rangeFrom, so a search that ignored its start date would return one note too
    // many.
    notes << noteRow(Note { keyOf(QDate(2024, 11, 20), 10), QStringLiteral("APROVADA"), QDate(2024, 11, 20),
                         QStringLiteral("10:00:00") },
        ++number);
    // The arg call applies to this literal alone; the note rows are joined on afterwards and never
    // scanned for markers.
    return QStringLiteral(
               "insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, "
               "SITUACAO) values (1, %1, %2, 'Maria da Conceição', 'Escritório Central', '123.456.789-09', "
               "'11.222.333/0001-81', 'ATIVO');"
               "insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE, INSCR_ESTADUAL, ENDERECO, NUMERO, "
               "BAIRRO, "
               "CIDADE, UF, CEP) values (%3, %4, '(11) 3456-7890', 'isento', 'Rua das Flores', '12', "
               "'Centro', 'São Paulo', 'SP', '01001-000');"
               "insert into VINCULO (id_contador, CNP_EMPRESA) values (1, %3);"
               "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, "
               "XML) "
               "values ")
               .arg(quoted(login), quoted(password), quoted(cnpj), quoted(company))
        + notes.join(QStringLiteral(", "));
}

// Returns the path written, or an empty string when the file cannot be opened, for instance
// because the folder does not exist.
QString FaultFixtures::writeSettings(
    const QString& folder, const ConnectionParams& server, int readTimeoutSeconds, int xmlPauseMs)
{
    const QString path = QDir(folder).filePath(QStringLiteral("quelbor.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // Access is narrowed to the owner before the password is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString text = QStringLiteral("[ConectaSite]\n"
                                        "HostName=%1\n"
                                        "Port=%2\n"
                                        "Database=quelbor\n"
                                        "User_Name=%3\n"
                                        "Password=%4\n"
                                        "ConnectTimeout=%5\n"
                                        "ReadTimeout=%5\n"
                                        "[Servicos]\n"
                                        "EchoHost=127.0.0.1:9\n"
                                        "PortalHost=127.0.0.1:9\n"
                                        "[XML]\n"
                                        "PausaPorNotaMs=%6\n")
                             .arg(server.host)
                             .arg(server.port)
                             .arg(server.user, server.password)
                             .arg(readTimeoutSeconds)
                             .arg(xmlPauseMs);
    file.write(text.toUtf8());
    return path;
}

QStringList FaultFixtures::tree(const QString& folder)
{
    return FolderTree::of(folder);
}

QByteArray FaultFixtures::readAll(const QString& path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened from passing as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<não abre>");
}

void FaultFixtures::onceWhen(QObject* context, std::function<bool()> condition, std::function<void()> action)
{
    // The context owns the timer, so destroying it cancels a wait that never came true. Whatever
    // the two functions capture must stay valid until the action has run or the context is gone.
    auto* timer = new QTimer(context);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer,
        [timer, condition = std::move(condition), action = std::move(action)] {
            if (!condition())
                return;
            // Stopping first keeps the action to one run even if it processes messages itself.
            // Deletion is deferred because this lambda and its captures belong to the timer's
            // connection and are still in use.
            timer->stop();
            timer->deleteLater();
            action();
        });
    timer->start();
}

int FaultFixtures::runApplicationLoop(const std::function<void()>& start, int watchdogMs)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // This fires only when messages are processed, so a start that blocks without doing so delays
    // it.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-99); });
    watchdog.start(watchdogMs);
    // Queued rather than called directly, so that an exit requested by start reaches a loop that
    // is already running.
    QTimer::singleShot(0, QCoreApplication::instance(), start);
    return QCoreApplication::exec();
}
