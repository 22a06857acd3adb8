/*
 * Puts the test portal into a known state on the database servers and works out what a test should
 * then find there. The same SQL goes through two writers, and the reset counts as done only once
 * each server shows the expected row counts. The expected key order comes from the same day and
 * hour formula as the inserted notes, so the two must change together. Log counts, actual and
 * expected, are both maps keyed by server name, so they compare directly.
 */
#include "cluster/ClusterFixture.h"

#include "login/Workstation.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {
QString portalStatements(int notes, int xmlBytes)
{
    QString sql = QStringLiteral(
        "delete from LOG_CONTADOR; delete from DETALHE_NOTA; delete from VINCULO; delete from CADASTRO;"
        "delete from PORTAL_CONTADOR; drop trigger if exists conflito; drop table if exists CONTAGEM;"
        "insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, "
        "SITUACAO) "
        "values (1, 'MARIA', 'SEGREDO', 'Maria da Conceição', 'Escritório São José', '123.456.789-09', "
        "'11.222.333/0001-81', 'ATIVO');"
        "insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE) values ('%1', 'Padaria São José');"
        "insert into VINCULO (id_contador, CNP_EMPRESA) values (1, '%1');")
                      .arg(ClusterFixture::company);
    // Day and hour both come from i: note 1 gets day 02 at 00:00, note 15 day 01 at 01:00, note 16
    // day 02 at 01:00. The hour stays below 24 only up to note 359.
    for (int i = 1; i <= notes; ++i)
        sql += QStringLiteral(
            "insert into DETALHE_NOTA (id_nota, CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, NUMERO, XML) "
            "values (%2, '%1', 'CHAVE%2', '10,00', 'APROVADA', '2026-03-%3', '%4:00:00', '%2', "
            "repeat('x', %5));")
                   .arg(ClusterFixture::company)
                   .arg(i)
                   .arg(i % 15 + 1, 2, 10, QLatin1Char('0'))
                   .arg(i / 15, 2, 10, QLatin1Char('0'))
                   .arg(xmlBytes);
    return sql;
}

// Polls the condition until it holds or the time is up: the servers apply each other's writes a moment later.
bool eventually(const std::function<bool()>& condition)
{
    // The limit is checked only after a failed try, so the condition runs at least once and a slow
    // query is not cut short.
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}
}

bool ClusterFixture::resetPortal(TestCluster& cluster, int notes, int xmlBytes, QString& why)
{
    // The servers must be healed before the writes; on failure why carries the cluster's last
    // output.
    if (!cluster.heal()) {
        why = QStringLiteral("heal: ") + cluster.lastOutput();
        return false;
    }
    const QString sql = portalStatements(notes, xmlBytes);
    for (const QString& writer : { QStringLiteral("node1"), QStringLiteral("primary") })
        if (!cluster.exec(writer, sql)) {
            why = writer + QStringLiteral(": ") + cluster.lastOutput();
            return false;
        }
    for (const QString& server : everyServer) {
        // Each server gets its own 60 seconds. An unreadable answer converts to 0, which would
        // pass for the empty log, but the single PORTAL_CONTADOR row demands a real one.
        const bool there = eventually([&] {
            return cluster.scalar(server, QStringLiteral("select count(*) from DETALHE_NOTA")).toInt()
                == notes
                && cluster.scalar(server, QStringLiteral("select count(*) from PORTAL_CONTADOR")).toInt() == 1
                && cluster.scalar(server, QStringLiteral("select count(*) from LOG_CONTADOR")).toInt() == 0;
        });
        if (!there) {
            why = QStringLiteral("the portal did not reach ") + server;
            return false;
        }
    }
    return true;
}

// The map sorts by day, then hour: 16 notes give CHAVE15, CHAVE1, CHAVE16, CHAVE2 and so on up to
// CHAVE14.
QStringList ClusterFixture::firstFortnightKeys(int notes)
{
    // Each note has a day and hour of its own (note i: day i % 15 + 1, hour i / 15), so the order is one.
    QMap<std::pair<int, int>, int> byDayAndHour;
    for (int i = 1; i <= notes; ++i)
        byDayAndHour.insert({ i % 15 + 1, i / 15 }, i);
    QStringList keys;
    for (const int id : byDayAndHour)
        keys << QStringLiteral("CHAVE%1").arg(id);
    return keys;
}

QMap<QString, int> ClusterFixture::logRowsEverywhere(TestCluster& cluster, const QStringList& servers)
{
    QMap<QString, int> rows;
    // A failed heal returns an empty map, which cannot equal sameOnEvery's result for a non-empty
    // server list.
    if (!cluster.heal())
        return rows;
    const QString sql
        = QStringLiteral("select count(*) from LOG_CONTADOR where USUARIO = '%1' and MAQUINA = '%2'")
              .arg(login, Workstation::NomeMaquina());
    // heal() has the replica caught up and each Galera read waits for its node to apply what came before.
    for (const QString& server : servers)
        rows[server] = cluster.scalar(server, sql).toInt();
    return rows;
}

QMap<QString, int> ClusterFixture::sameOnEvery(int rows, const QStringList& servers)
{
    QMap<QString, int> expected;
    for (const QString& server : servers)
        expected[server] = rows;
    return expected;
}
