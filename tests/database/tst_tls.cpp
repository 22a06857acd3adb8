// TLS to the database: each mode of the settings against a server of the test's own with a certificate the
// test made (right name, another name), and against the suite's plain server.
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/Field.h"
#include "support/PrivateServer.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs the openssl tool and waits for it. A tool that cannot be started, or is still busy after a
// minute, makes waitForFinished return false, and a nonzero exit code counts as failure too. A
// process still running is killed when the QProcess goes out of scope.
bool openssl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// The server-side view of the session: the cipher, empty for a plain session.
QString serverCipher(Connection& connection)
{
    // The server is asked, not the client library, so that modes() has an independent answer to
    // hold against connection.tlsCipher().
    DataSet status(connection);
    status.setCommandText(QStringLiteral("show session status like 'Ssl_cipher'"));
    status.open();
    // The statement returns a name and a value for each match. The exact pattern leaves one row,
    // which is current after open().
    return status.fieldByName(QStringLiteral("Value")).asString();
}
}

// The certificates are made once and kept for the whole run. For each row, modes() has serveAs put
// up the certificate the row asks for, opens one connection with the row's mode and authority, and
// compares what happened with the expected outcome.
class TestTls : public QObject
{
    Q_OBJECT

private:
    // Declared before the server because members are destroyed in reverse order: the directory
    // with the certificate files is removed only after the server object is gone.
    QTemporaryDir m_certificates;
    PrivateServer m_server;
    // Empty until the first start, so the first call of serveAs cannot take the early return.
    QString m_serverName; // the name the running server's certificate was issued for

    QString file(const QString& name) const { return m_certificates.filePath(name); }

    // Makes two self-signed authorities and two server certificates, both signed by the first
    // authority, and stops at the first step that fails. The keys carry no passphrase (-nodes), so
    // neither the server nor the signing step has to ask for one.
    bool makeCertificates()
    {
        if (!openssl({ QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Autoridade de Teste"),
                QStringLiteral("-keyout"), file(QStringLiteral("ca-key.pem")), QStringLiteral("-out"),
                file(QStringLiteral("ca.pem")) }))
            return false;
        // An authority that signed nothing of this server's.
        if (!openssl({ QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Outra Autoridade"),
                QStringLiteral("-keyout"), file(QStringLiteral("outra-key.pem")), QStringLiteral("-out"),
                file(QStringLiteral("outra.pem")) }))
            return false;
        // Both certificates come from the same authority and differ in the names they carry. certo
        // covers the loopback address and localhost, errado only a foreign name. A check of the
        // authority accepts both; a check of the identity has to refuse errado.
        for (const auto& [name, altNames] :
            { std::pair {
                  QStringLiteral("certo"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost") },
                std::pair {
                    QStringLiteral("errado"), QStringLiteral("subjectAltName=DNS:outro.exemplo") } }) {
            // openssl takes the alternative names from a file when signing, hence one small
            // extension file for each certificate.
            QFile extensions(file(name + QStringLiteral(".ext")));
            if (!extensions.open(QIODevice::WriteOnly))
                return false;
            extensions.write(altNames.toLatin1() + '\n');
            // Closing writes out QFile's buffer; openssl opens the file by its path and would
            // otherwise find it empty.
            extensions.close();
            // The first call makes a key and a signing request, the second signs the request with
            // the authority's key. The || skips the signing when there is no request to sign.
            if (!openssl({ QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                    QStringLiteral("-keyout"), file(name + QStringLiteral("-key.pem")),
                    QStringLiteral("-out"), file(name + QStringLiteral(".csr")) })
                || !openssl({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    file(name + QStringLiteral(".csr")), QStringLiteral("-CA"),
                    file(QStringLiteral("ca.pem")), QStringLiteral("-CAkey"),
                    file(QStringLiteral("ca-key.pem")), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    file(name + QStringLiteral(".ext")), QStringLiteral("-out"),
                    file(name + QStringLiteral(".pem")) }))
                return false;
        }
        return true;
    }

    // The private server, running with the certificate issued for the given name.
    void serveAs(const QString& name)
    {
        // Consecutive rows with the same certificate share one server process. In the table's
        // order the private server is started twice, for certo and then for errado; another order
        // would only add restarts.
        if (m_serverName == name)
            return;
        // Also called ahead of the first start, when nothing is running yet, so stop() has to
        // report success in that case too.
        QVERIFY(m_server.stop());
        // The certificate is given as a start option, so changing it means a new server process.
        QVERIFY2(m_server.start({ QStringLiteral("--ssl-ca=") + file(QStringLiteral("ca.pem")),
                     QStringLiteral("--ssl-cert=") + file(name + QStringLiteral(".pem")),
                     QStringLiteral("--ssl-key=") + file(name + QStringLiteral("-key.pem")) }),
            qPrintable(m_server.lastOutput()));
        // Set only after a successful start. When a check above fails, the function returns first,
        // the old name stays, and the next row tries the start again.
        m_serverName = name;
    }

private slots:
    // A failure here makes Qt Test skip the rows, so none of them runs without certificates. The
    // private server is not started yet; serveAs does that on demand.
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QVERIFY(m_certificates.isValid());
        QVERIFY(makeCertificates());
    }

    void modes_data()
    {
        QTest::addColumn<QString>("server"); // certo, errado: the private server; plain: the suite's own
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("authority"); // ca, outra or none
        QTest::addColumn<QString>("outcome"); // "tls", "plain", or a piece of the refusal's text

        const QString validation = QStringLiteral("Validation of SSL server certificate failed");
        // A single word, looked for anywhere in the failure's text with contains(), which respects
        // case.
        const QString untrusted = QStringLiteral("certificate");
        const QString noTls = QStringLiteral("O servidor não oferece conexão segura (TLS)");
        // The server offers TLS, but this mode turns it down, so the session has to be plain.
        QTest::newRow("desativado") << "certo"
                                    << "DESATIVADO"
                                    << "none"
                                    << "plain";
        QTest::newRow("preferido") << "certo"
                                   << "PREFERIDO"
                                   << "none"
                                   << "tls";
        // An empty setting behaves like PREFERIDO: encrypted when the server offers it.
        QTest::newRow("padrão (vazio) é preferido") << "certo"
                                                    << ""
                                                    << "none"
                                                    << "tls";
        // Written in lower case on purpose: the mode is read without regard to case.
        QTest::newRow("obrigatório") << "certo"
                                     << "obrigatorio"
                                     << "none"
                                     << "tls";
        QTest::newRow("verificar CA") << "certo"
                                      << "VERIFICAR_CA"
                                      << "ca"
                                      << "tls";
        QTest::newRow("verificar identidade") << "certo"
                                              << "VERIFICAR_IDENTIDADE"
                                              << "ca"
                                              << "tls";
        // The server's certificate is signed by ca while the client is told to rely on outra, so
        // both verifying modes have to refuse it.
        QTest::newRow("verificar CA, outra autoridade") << "certo"
                                                        << "VERIFICAR_CA"
                                                        << "outra" << untrusted;
        QTest::newRow("verificar identidade, outra autoridade") << "certo"
                                                                << "VERIFICAR_IDENTIDADE"
                                                                << "outra" << untrusted;
        // Verifying without an authority file is refused with a message that names the missing
        // setting, rather than falling back to an unverified session.
        QTest::newRow("verificar CA sem SSLCA") << "certo"
                                                << "VERIFICAR_CA"
                                                << "none"
                                                << "SSLCA";
        // modes() converts the word outside its try block, so the conversion has to let an unknown
        // mode through and open() has to report it.
        QTest::newRow("modo inválido") << "certo"
                                       << "SIM"
                                       << "none"
                                       << "Configuração inválida: SSLMode";
        // The three errado rows separate the modes: VERIFICAR_CA looks at the signature and
        // accepts, VERIFICAR_IDENTIDADE also compares the name and refuses, and OBRIGATORIO
        // encrypts without checking either.
        QTest::newRow("outro nome: verificar CA") << "errado"
                                                  << "VERIFICAR_CA"
                                                  << "ca"
                                                  << "tls";
        QTest::newRow("outro nome: verificar identidade") << "errado"
                                                          << "VERIFICAR_IDENTIDADE"
                                                          << "ca" << validation;
        QTest::newRow("outro nome: obrigatório") << "errado"
                                                 << "OBRIGATORIO"
                                                 << "none"
                                                 << "tls";
        // PREFERIDO falls back to a plain session when the server has no TLS, while OBRIGATORIO in
        // the next row refuses to connect.
        QTest::newRow("sem TLS: preferido") << "plain"
                                            << "PREFERIDO"
                                            << "none"
                                            << "plain";
        QTest::newRow("sem TLS: obrigatório") << "plain"
                                              << "OBRIGATORIO"
                                              << "none" << noTls;
        // Here the client library refuses first, in its own words.
        QTest::newRow("sem TLS: verificar identidade")
            << "plain"
            << "VERIFICAR_IDENTIDADE"
            << "ca"
            << "SSL is required, but the server does not support it";
    }

    void modes()
    {
        QFETCH(QString, server);
        QFETCH(QString, mode);
        QFETCH(QString, authority);
        QFETCH(QString, outcome);

        ConnectionParams params;
        if (server == QLatin1String("plain")) {
            params = TestDatabase::appParams();
        } else {
            serveAs(server);
            // A failed QVERIFY inside serveAs returns from that function only. Without this check
            // the row would go on with a server that did not start.
            if (QTest::currentTestFailed())
                return;
            params = m_server.appParams();
        }
        // Without a socket path the session is made through host and port, and the host is what
        // the certificate's names are checked against.
        params.socket.clear();
        params.tlsMode = ConnectionParams::tlsModeFromText(mode);
        params.tlsCaFile
            = authority == QLatin1String("none") ? QString() : file(authority + QStringLiteral(".pem"));

        Connection connection;
        connection.setParams(params);
        // Stays empty when open() succeeds, so it serves below both as the success flag and as the
        // text to examine.
        QString refusal;
        try {
            connection.open();
        } catch (const DbError& error) {
            refusal = error.message();
        }
        // The outcome column has two uses: these two words mean that the session must open, and
        // any other text must appear in the refusal.
        if (outcome == QLatin1String("tls") || outcome == QLatin1String("plain")) {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            const QString cipher = serverCipher(connection);
            // Both sides are booleans: the cipher must be empty exactly when a plain session is
            // expected, so an unexpected encryption fails just like a missing one.
            QCOMPARE(cipher.isEmpty(), outcome == QLatin1String("plain"));
            // What the connection reports about itself has to agree with the server's own view,
            // also when both are empty.
            QCOMPARE(connection.tlsCipher(), cipher);
        } else {
            QVERIFY2(refusal.contains(outcome), qPrintable(refusal));
            // A refused open must not leave a half-open session behind.
            QVERIFY(!connection.connected());
        }
    }
};

QTEST_GUILESS_MAIN(TestTls)
#include "tst_tls.moc"
