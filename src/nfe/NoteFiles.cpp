/*
 * Builds file and folder names for stored notes and hands the writing itself to ReplacingFile. One
 * character test serves both the function that repairs a name and the one that judges it, so
 * whatever proposedName() returns also passes isPlainFileName().
 */
#include "nfe/NoteFiles.h"

#include "components/core/Failure.h"
#include "components/core/ReplacingFile.h"

namespace {
bool isForbidden(QChar c)
{
    switch (c.unicode()) {
    case u'/':
    case u'\\':
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'?':
    case u'*':
    case 0x7F:
        return true;
    default:
        return c.unicode() < 0x20;
    }
}
}

QString NoteFiles::proposedName(const QString& chave)
{
    // Dots are not replaced below; it is the suffix that makes ".." harmless, as "..-Nfe" is an
    // ordinary name. An empty key still gives "-Nfe".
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

QString NoteFiles::monthFolderName(const QDate& date)
{
    // Built by hand: this runs once per note when thousands are saved, and QString::arg parses its pattern
    // on every call.
    const int month = date.month();
    const int year = date.year();
    // An invalid QDate has month 0, and the digit arithmetic below holds only for years of up to
    // four digits. March 2025 becomes "032025".
    if (month < 1 || year < 0 || year > 9999)
        return QStringLiteral("%1%2").arg(month, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
    const char16_t text[]
        = { char16_t(u'0' + month / 10), char16_t(u'0' + month % 10), char16_t(u'0' + year / 1000),
              char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10) };
    return QString(reinterpret_cast<const QChar*>(text), 6);
}

void NoteFiles::writeReplacing(const QString& path, const QByteArray& bytes)
{
    try {
        ReplacingFile::write(path, bytes);
    } catch (const Failure& failure) {
        // Both texts go in with one arg() call, so a "%2" inside the path is not taken for a
        // placeholder.
        throw Failure(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, failure.message()));
    }
}
