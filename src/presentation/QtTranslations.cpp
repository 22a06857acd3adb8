#include "presentation/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

QLocale QtTranslations::language()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

bool QtTranslations::install()
{
    static QPointer<QTranslator> loaded; // goes with the application object that owns it
    if (loaded)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(app);
    // "qt" names the catalogue that pulls in every module's own ("qtbase" and the others installed); a system
    // that ships only the base module's catalogue still gets the dialogs and menus from it.
    if (!translator->load(language(), QStringLiteral("qt"), QStringLiteral("_"), folder)
        && !translator->load(language(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    loaded = translator;
    return true;
}
