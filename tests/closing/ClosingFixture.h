#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The companies and notes of the month closing's tests: January 2026 of four companies linked to one
// account, with notes on the first and the last day, notes of the months around it, a cancelled note, a note
// without XML, one whose status is not written exactly, one under a key that differs only by a blank, a
// company whose name holds "/" and "..", and two companies sharing a name.
namespace ClosingFixture {

struct Company
{
    QString cnpj;
    QString name;
    QString folder; // the folder the closing must give it
};

struct Note
{
    QString cnpj;
    QString key;
    QString status;
    QDate day;
    QString hour;
    QString number;
    QString value;
    std::optional<QByteArray> xml; // nothing: stored as NULL
};

extern const QDate month;
extern const QString login;

const Company& padaria(); // A: the first and last day, cancelled, without XML, a missing number
const Company& loja(); // B: "/" and ".." in the name, three notes across the windows' boundary
const Company& mercadoC(); // C and D share a name
const Company& mercadoD();
QList<Company> linkedCompanies();

// A valid access key of model 55 of the company, issued on the day.
QString keyOf(const QString& cnpj, int series, qint64 number, const QDate& day);
QByteArray xmlOf(const QString& key, const QString& issuer);

QList<Note> notes();

// The statements that store companies (linked to the account of login when linked) and notes.
QString insertSql(const QList<Company>& companies, const QList<Note>& notes, bool linked = true);

// The statement that stores `count` authorised notes of the company on the month's second day (one after
// the other by hour, valued 10,00 each), each XML about `bytes` long: made by the server, so a month of big
// documents costs the test one short statement.
QString bigNotesSql(const Company& company, int count, int bytes);

// The files the closing must write for the companies, by their path inside the target, with their bytes.
QMap<QString, QByteArray> expectedFiles(const QList<Company>& companies, const QList<Note>& notes);

}
