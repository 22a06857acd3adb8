#include "components/GuardedApplication.h"
#include "database/Tdm.h"
#include "login/TFrmLogin.h"

#include <QLocale>
#include <memory>

namespace {
// The program speaks Brazilian Portuguese; a workstation without a locale of its own gets the Brazilian one,
// so values, dates and separators look as an accountant expects.
void chooseLocale()
{
    const QLocale system = QLocale::system();
    QLocale::setDefault(system.language() == QLocale::C ? QLocale(QLocale::Portuguese, QLocale::Brazil) : system);
}
}

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    // The name the system lists the running program under, set before any window exists.
    QCoreApplication::setApplicationName(QStringLiteral("Manutenção Sistema Nota Eletrônica  - Quelbor"));
    chooseLocale();

    dm = new Tdm(&app);

    {
        auto login = std::make_unique<TFrmLogin>();
        login->exec();
    }

    // Without a login there is no main window and the run ends here. The workspace window is not built yet,
    // so for now a successful login ends the run as well.
    return 0;
}
