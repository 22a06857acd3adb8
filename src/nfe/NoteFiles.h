#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// File names and writes of the notes' XML documents. An access key comes from the database and is treated as
// outside input: it never gets to choose a folder.
namespace NoteFiles {

// The name proposed when one note's XML is saved: its key followed by "-Nfe", with every character that could
// leave the folder (separators, "..", control characters) made harmless.
QString proposedName(const QString& chave);

// True when the text can stand as one file name in a folder as it is: not empty, not "." or "..", no path
// separator, no NUL or other control character, none of the characters some file systems refuse (<>:"|?*).
bool isPlainFileName(const QString& name);

// The month folder of a note: month and year, "MMYYYY".
QString monthFolderName(const QDate& date);

// Writes the bytes to the file, replacing it only once they are all on disk: a failure leaves the old file as
// it was and no partial file under the name. Throws Failure with the system's text.
void writeReplacing(const QString& path, const QByteArray& bytes);

}
