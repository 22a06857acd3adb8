/*
 * Builds the file and folder names for a note and writes its file, naming the path when the write
 * fails. A proposed name has its forbidden characters replaced, and a name is checked against that
 * same set, so a proposal passes the check.
 */
#include "workspace/NoteFiles.h"

#include "components/core/Failure.h"
#include "components/core/ReplacingFile.h"

namespace {
bool isForbidden(QChar c)
{
    return c.unicode() < 0x20 || c == QChar(0x7F) || QStringLiteral("/\\<>:\"|?*").contains(c);
}
}

QString NoteFiles::proposedName(const QString& chave)
{
    QString name = chave + QStringLiteral("-Nfe");
    for (QChar& c : name) {
        if (isForbidden(c))
            c = QLatin1Char('_');
    }
    return name;
}

bool NoteFiles::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (isForbidden(c))
            return false;
    }
    return true;
}

// Month first, then the year, both padded with zeros: a date in March 2024 gives "032024".
QString NoteFiles::monthFolderName(const QDate& date)
{
    return QStringLiteral("%1%2")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

void NoteFiles::writeReplacing(const QString& path, const QByteArray& bytes)
{
    try {
        ReplacingFile::write(path, bytes);
    } catch (const Failure& failure) {
        throw Failure(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, failure.message()));
    }
}
