#pragma once

#include <QSet>
#include <QString>

// The folder of one company in the month closing's target: the digits of its CNPJ, a dash and its name made
// safe for every file system the folder may be copied to. The name comes from the register and is treated
// as outside input: it never leaves the target nor names anything but this one folder.
class CompanyFolderName
{
public:
    // The name part is cut to this many UTF-8 bytes (a file system counts bytes, not letters), so that the
    // folder and the files named after it stay far below any limit.
    static constexpr int maxNameBytes = 80;

    // "<digits>-<safe name>". In the name, path separators, the characters Windows refuses (<>:"|?*),
    // control and format characters become "_", and so does every dot of a run of two or more; blanks run
    // together, and dots and blanks at the end go (Windows drops them). An empty name leaves the digits
    // alone; a key without digits is said with "SEM-CNPJ".
    static QString of(const QString& cnpj, const QString& name);

    // The name itself when it is not taken yet, or with "-2", "-3"... added: two keys with the same digits
    // must not share a folder. Names are compared as the file systems that ignore case compare them. The
    // chosen name is added to taken.
    static QString unique(const QString& name, QSet<QString>& taken);
};
