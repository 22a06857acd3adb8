#pragma once

// How a Field stores its values: String as QString, Integer as qint64, Decimal as double, Date as QDate,
// DateTime as QDateTime, Blob as QByteArray; null is an invalid QVariant.
enum class FieldType { String, Integer, Decimal, Date, DateTime, Blob };
