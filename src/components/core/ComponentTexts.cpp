/*
 * Keeps the replacements in one table for the whole process, created on first use; get() and
 * install() reach it through the same keyOf(). The table has no lock, so concurrent calls need
 * outside ordering.
 */
#include "components/core/ComponentTexts.h"

#include <QHash>

namespace {
QHash<QString, QString>& replacements()
{
    static QHash<QString, QString> table;
    return table;
}

QString keyOf(const QString& family, const QString& builtIn)
{
    // Families must hold no slash: "a/b" with "c" and "a" with "b/c" would share one key.
    return family + QLatin1Char('/') + builtIn;
}
}

QString ComponentTexts::get(const QString& family, const QString& builtIn)
{
    const auto found = replacements().constFind(keyOf(family, builtIn));
    return found == replacements().constEnd() ? builtIn : *found;
}

void ComponentTexts::install(const QString& family, const QString& builtIn, const QString& replacement)
{
    replacements().insert(keyOf(family, builtIn), replacement);
}

void ComponentTexts::resetForTests()
{
    replacements().clear();
}
