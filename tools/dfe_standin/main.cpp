// quelbor_dfe_standin --port N --cert FILE --key FILE --ca FILE [--folder FOLDER]
//
// The stand-in of the national distribution and event services for the demo and the tests (see
// DfeStandInService): HTTPS on 127.0.0.1 with the server certificate and key given (PEM), accepting client
// certificates of the authorities in --ca (PEM, one or more), serving the documents of --folder. Port 0 takes
// any free one. When it listens it prints "PRONTO <port>" on its standard output.

#include "DfeStandInService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int fail(const QString& text)
{
    std::fprintf(stderr, "quelbor_dfe_standin: %s\n", qUtf8Printable(text));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({ QStringLiteral("port"), QStringLiteral("Porta (0: qualquer livre)."),
        QStringLiteral("N"), QStringLiteral("0") });
    options.addOption({ QStringLiteral("cert"), QStringLiteral("Certificado do servidor (PEM)."),
        QStringLiteral("arquivo") });
    options.addOption(
        { QStringLiteral("key"), QStringLiteral("Chave do servidor (PEM)."), QStringLiteral("arquivo") });
    options.addOption({ QStringLiteral("ca"), QStringLiteral("Autoridades dos certificados clientes (PEM)."),
        QStringLiteral("arquivo") });
    options.addOption(
        { QStringLiteral("folder"), QStringLiteral("Pasta dos documentos."), QStringLiteral("pasta") });
    options.process(application);

    const QSslCertificate certificate(readFile(options.value(QStringLiteral("cert"))), QSsl::Pem);
    const QSslKey key(readFile(options.value(QStringLiteral("key"))), QSsl::Rsa, QSsl::Pem);
    const QList<QSslCertificate> authorities
        = QSslCertificate::fromData(readFile(options.value(QStringLiteral("ca"))), QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return fail(QStringLiteral("--cert e --key devem ser um certificado e sua chave em PEM"));
    if (authorities.isEmpty())
        return fail(QStringLiteral("--ca deve trazer ao menos um certificado PEM"));
    bool portRead = false;
    const uint port = options.value(QStringLiteral("port")).toUInt(&portRead);
    if (!portRead || port > 65535)
        return fail(QStringLiteral("--port deve ser um número de 0 a 65535"));

    DfeStandInService service(certificate, key, authorities);
    if (options.isSet(QStringLiteral("folder")))
        service.loadFolder(options.value(QStringLiteral("folder")));
    if (!service.start(quint16(port)))
        return fail(service.errorString());
    std::printf("PRONTO %u\n", unsigned(service.serverPort()));
    std::fflush(stdout);
    return application.exec();
}
