#pragma once

#include "database/ConnectionParams.h"

#include <QStringList>
#include <QTemporaryDir>

// A MariaDB server of one test's own, in a scratch folder, with the portal schema and the program's account
// (scripts/dbserver), so the test may kill, freeze or restart it without touching the suite's shared server.
// Stopped when the object goes.
class PrivateServer
{
public:
    // Starts it; extraOptions go to the server as they are (its TLS certificate, say). Returns false and
    // keeps the tool's output in lastOutput() when it fails.
    bool start(const QStringList& extraOptions = {});
    bool stop();
    bool isValid() const { return m_dir.isValid(); }

    // The program's account over TCP on 127.0.0.1.
    ConnectionParams appParams() const;
    qint64 pid() const;
    QString lastOutput() const { return m_output; }

    ~PrivateServer();

private:
    bool run(const QString& command, const QStringList& extraOptions = {});

    QTemporaryDir m_dir;
    QString m_output;
    bool m_started = false;
};
