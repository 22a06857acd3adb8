// keyring_probe: reads one password from the keyring and prints what came back ("nenhuma" when none), or the
// failure's text. tst_passwordkeyring runs it where no keyring can be reached.

#include "components/core/Failure.h"
#include "received/PasswordKeyring.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    try {
        const std::optional<QString> password = PasswordKeyring::read(QStringLiteral("sonda"));
        std::printf("%s\n", password ? "lida" : "nenhuma");
    } catch (const Failure& failure) {
        std::printf("%s\n", qUtf8Printable(failure.message()));
    }
    return 0;
}
