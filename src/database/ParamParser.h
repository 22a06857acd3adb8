#pragma once

#include <QString>
#include <QStringList>

// A statement text with its :NAME markers turned into '?' placeholders; names lists the marker of each
// placeholder in order (a name appears once per use).
struct ParsedSql
{
    QString sql;
    QStringList names;
};

// Finds the :NAME markers ([A-Za-z_][A-Za-z0-9_]*) of a statement. Markers inside quoted text ('...', "...",
// `...`) and comments (-- , #, /* */) are left alone, and so are "::" and a colon not followed by a name.
class ParamParser
{
public:
    static ParsedSql parse(const QString& text);
};
