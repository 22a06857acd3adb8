#include "components/widgets/GuardedApplication.h"
#include "components/widgets/MessageBox.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "login/TFrmLogin.h"
#include "presentation/Presentation.h"
#include "workspace/PreparedMainWindow.h"
#include "workspace/TfrmPrincipal.h"

#include <QLocale>
#include <memory>

namespace {
// The program speaks Brazilian Portuguese; a workstation without a locale of its own gets the Brazilian one,
// so values, dates and separators look as an accountant expects.
void chooseLocale()
{
    const QLocale system = QLocale::system();
    QLocale::setDefault(
        system.language() == QLocale::C ? QLocale(QLocale::Portuguese, QLocale::Brazil) : system);
}
}

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    // The name the system lists the running program under, set before any window exists.
    QCoreApplication::setApplicationName(QStringLiteral("Manutenção Sistema Nota Eletrônica  - Quelbor"));
    chooseLocale();
    Presentation::setUp();

    dm = new Tdm(&app);
    // The password in the settings is the office's key to the portal: say so when others can read it.
    const QString exposure = Settings::exposureWarning(Settings::filePath());
    if (!exposure.isEmpty())
        MessageBox::warning(exposure);

    PreparedMainWindow prepared;
    {
        auto login = std::make_unique<TFrmLogin>();
        prepared.prepareDuring(*login);
        login->exec();
    }

    // Without a login there is no main window, and the run ends having shown only the login.
    if (!dm->Logado)
        return 0;

    std::unique_ptr<TfrmPrincipal> mainWindow = prepared.take();
    mainWindow->show();
    return app.exec();
}
