#pragma once

#include <QString>

class DataSet;

// The main window's account watch apart from its window: re-reads the logged-in account and decides whether
// the program may go on. The query runs on the given data set (bare table name: the connection's default
// database), the login bound as text. The data set keeps the statement prepared from one check to the next
// while nobody else sets its text.
class AccountWatch
{
public:
    enum class Verdict {
        Active, // the account exists and its status is exactly "ATIVO"
        Blocked, // the account exists with any other status, a null one included
        Lost, // no such account, or the query failed (the connection is gone)
    };

    explicit AccountWatch(DataSet& account);

    // The account query, with the marker :LOGIN.
    static QString statement();

    // Never throws: a failure of any kind is the Lost verdict.
    Verdict check(const QString& login);

private:
    DataSet& m_account;
};
