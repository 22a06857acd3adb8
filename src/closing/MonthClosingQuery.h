#pragma once

#include "database/Params.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Connection;
class DbError;
class Param;
class Statement;

// The month closing's read of one company's notes: the month in windows no longer than the notes search
// allows, each window one statement with every value bound and the company's key compared exactly, as the
// search compares it. Only the columns the closing uses travel, the XML only for authorised notes, and the
// rows are handed over one at a time as they arrive: a month of documents is never held in memory.
class MonthClosingQuery
{
public:
    // Days of one window, both ends included: no statement reads more than one search does.
    static constexpr int maxWindowDays = 15;

    struct Window
    {
        QDate first;
        QDate last;
        bool operator==(const Window&) const = default;
    };

    // One row as it arrives; xml is empty for a note other than authorised and for one stored without it.
    struct Note
    {
        QString key;
        QString number; // NUMERO as stored
        QString status; // TIPO as stored
        QString value; // VALOR as stored, to be read through StoredValue
        QDate date;
        QByteArray xml;
    };

    // The windows that cover the month of the given day, in order.
    static QList<Window> windowsOf(const QDate& month);

    // The statement, with the markers :CNPJ, :DATAI and :DATAF.
    static QString statement();

    explicit MonthClosingQuery(Connection& connection);
    ~MonthClosingQuery();
    MonthClosingQuery(const MonthClosingQuery&) = delete;
    MonthClosingQuery& operator=(const MonthClosingQuery&) = delete;

    // Reads the company's notes of the window, by day and hour, handing each to onNote, which may say false
    // to stop; the rows not read are dropped and the session is free again. Returns the rows handed over.
    // A server that goes away or refuses to serve, before or in the middle of the rows, leaves the window to
    // the next server of the list, each server tried once; every note still reaches onNote once. Otherwise a
    // failing statement throws its failure (DbError) with the server's or the client library's text; what
    // onNote throws goes through.
    int read(const QString& companyKey, const Window& window, const std::function<bool(const Note&)>& onNote);

private:
    bool worthAnotherHost(const DbError& error, int attempt) const;
    void readOnce(const std::vector<const Param*>& values, QSet<quint64>& handed,
        const std::function<bool(const Note&)>& onNote);

    Connection& m_connection;
    Params m_params;
    QStringList m_markers; // the parameter of each placeholder, in order
    QString m_sql;
    std::unique_ptr<Statement> m_statement; // prepared once, run for every window
    QMetaObject::Connection m_sessionWatch;
};
