#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// How the store's values go into its columns and come back, the same on both engines: times as ISO 8601
// text with their offset, absent values as NULL, bound by position.
namespace ReceivedStoreValues {
QVariant time(const QDateTime& moment); // NULL when invalid
QDateTime timeOf(const QVariant& value);
QVariant nullText();
QString present(const QString& text); // for a column that may not be NULL: Qt binds a null QString as NULL
QVariant nsu(qint64 nsu); // NULL for 0
void bind(QSqlQuery& query, const QVariantList& values);
QString placeholders(qsizetype count); // "?, ?, ?"
}
