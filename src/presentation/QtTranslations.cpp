#include "presentation/QtTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

// Qt texts that Qt's own Brazilian catalogue leaves untranslated, asked for by the file dialogs' type column.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(
        const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileSystemModel") != 0)
            return {};
        static const QHash<QByteArray, QString> texts {
            { "Folder", QStringLiteral("Pasta") },
            { "Directory", QStringLiteral("Pasta") },
            { "Drive", QStringLiteral("Unidade") },
            { "File", QStringLiteral("Arquivo") },
            { "%1 File", QStringLiteral("Arquivo %1") },
            { "Shortcut", QStringLiteral("Atalho") },
            { "Alias", QStringLiteral("Atalho") },
            { "Unknown", QStringLiteral("Desconhecido") },
        };
        return texts.value(QByteArray(sourceText));
    }
};

}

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
    QCoreApplication::installTranslator(new MissingQtTexts(translator));
    loaded = translator;
    return true;
}
