#pragma once

#include "components/core/FilterNode.h"

#include <QByteArray>
#include <QString>

// Our filter files (.flt): UTF-8 text. The first line is "QUELBOR-FILTER 1"; then one line per node, indented
// two blanks per level under its group, the root group first and alone at the left:
//   group and|or|notAnd|notOr
//   condition "<field>" <operator> [value...]
// Operators are written by their words (equal, notEqual, less, ... contains, notContains); each value is
// null, text:"..." (with \\ \" \n \r \t escapes), number:<C-locale number>, date:<yyyy-MM-dd>,
// datetime:<ISO 8601>, time:<HH:mm:ss.zzz> or bool:true|false. A condition's shown value texts are not kept.
//
// Reading refuses anything else (another first line, a bad indent, an unknown word, a wrong number of values,
// a damaged value...) with a Failure whose message names the line and what is wrong there.
class FilterFile
{
public:
    static QString toText(const FilterNode& root);
    static FilterNode fromText(const QString& text);

    // save and readBytes throw Failure with the system's text when the file cannot be written or read;
    // fromBytes throws the fromText failures, and one for a file too big or not UTF-8.
    static void save(const QString& path, const FilterNode& root);
    static QByteArray readBytes(const QString& path);
    static FilterNode fromBytes(const QByteArray& bytes);
    static FilterNode load(const QString& path);

    static constexpr qint64 MaxFileSize = 1024 * 1024;
    static constexpr int MaxDepth = 64;
};
