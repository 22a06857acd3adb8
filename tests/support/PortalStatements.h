#pragma once

// Every statement the program runs on the portal database that reads it, with values to plan it by: what a
// test or a benchmark needs to ask the server how it would find the rows. The access-log insert reads
// nothing and is left out.

#include "closing/MonthClosingQuery.h"
#include "database/Tdm.h"
#include "login/AccessLog.h"
#include "login/CredentialCheck.h"
#include "numbering/NumberingGapQuery.h"
#include "workspace/AccountWatch.h"
#include "workspace/CompanyRegister.h"
#include "workspace/NotesSearch.h"

#include <QDate>
#include <QList>
#include <QVariantHash>

namespace PortalStatements {

struct Sample
{
    QString login; // an account's LOGIN
    QString company; // a linked company's CNPJ_CPF, which is also its notes' CNPJ
    QDate first; // a search's period
    QDate last;
    qint64 logId; // an access-log row of the login's
};

struct Statement
{
    QString name;
    QString sql;
    QVariantHash values;
};

// reportStatement is the notes report's query as the data module holds it (Tdm's SQLQuery3).
inline QList<Statement> all(const Sample& s, const QString& reportStatement)
{
    const QVariantHash search { { "CNPJ", s.company }, { "TIPO", "APROVADA" }, { "DATAI", s.first },
        { "DATAF", s.last } };
    QVariantHash byNumber = search;
    byNumber.insert(QStringLiteral("TIPO"), QStringLiteral("CANCELADA"));
    byNumber.insert(QStringLiteral("NUMERO"), qint64(12));
    QVariantHash bothStatuses = search;
    bothStatuses.remove(QStringLiteral("TIPO"));
    QVariantHash period = bothStatuses;
    return {
        { QStringLiteral("login"), CredentialCheck::statement(), { { "LOGIN", s.login }, { "SENHA", "x" } } },
        { QStringLiteral("account watch"), AccountWatch::statement(), { { "LOGIN", s.login } } },
        { QStringLiteral("linked companies"), Tdm::linkedCompaniesStatement(), { { "LOGIN", s.login } } },
        { QStringLiteral("company register"), CompanyRegister::statement(), { { "CNPJ", s.company } } },
        { QStringLiteral("notes search"), NotesSearch::filteredQuery(QStringLiteral("APROVADA"), false),
            search },
        { QStringLiteral("notes search by number"),
            NotesSearch::filteredQuery(QStringLiteral("CANCELADA"), true), byNumber },
        { QStringLiteral("notes search, both statuses"),
            NotesSearch::filteredQuery(QStringLiteral("TODAS"), false), bothStatuses },
        { QStringLiteral("notes report"), reportStatement, search },
        { QStringLiteral("numbering check"), NumberingGapQuery::statement(), period },
        { QStringLiteral("month closing"), MonthClosingQuery::statement(), period },
        { QStringLiteral("access-log lookup"), AccessLog::lookupStatement(),
            { { "ID", s.logId }, { "USUARIO", s.login }, { "MAQUINA", "ESTACAO" } } },
    };
}

}
