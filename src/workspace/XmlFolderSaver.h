#pragma once

#include <QSet>
#include <QString>
#include <functional>

class DataSet;
class Field;

// Walks a notes result from its first row to its last and writes the XML of every authorized note into the
// target folder, one sub-folder per month of issue (MMYYYY), one file per note named after its key plus
// "-Nfe.xml". Bound views do not follow the walk. After each row it pauses and lets the window breathe, so
// the window stays usable; a result closed meanwhile ends the walk with a failure. Files written before a
// failure stay; each file is replaced only once its new content is complete.
class XmlFolderSaver
{
public:
    XmlFolderSaver(DataSet& result, QString targetFolder, int pauseMs);

    // Called after each row with the rows done and the total.
    void setProgress(std::function<void(int done, int total)> progress) { m_progress = std::move(progress); }

    // Throws Failure when the result is closed (before or during the walk) and on the first row that cannot
    // be written; the result then stays on that row. After a walk the result stands on its last row.
    void run();

private:
    void saveCurrentRow();

    // The fields a row is saved from, looked up once per walk.
    struct Fields
    {
        Field* tipo = nullptr;
        Field* chave = nullptr;
        Field* data = nullptr;
        Field* xml = nullptr;
    };

    DataSet& m_result;
    Fields m_fields;
    QSet<QString> m_checkedFolders;
    QString m_target;
    int m_pauseMs;
    std::function<void(int, int)> m_progress;
};
