#include "workspace/XmlFolderSaver.h"

#include "components/Failure.h"
#include "components/MessagePump.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "workspace/NoteFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

XmlFolderSaver::XmlFolderSaver(DataSet& result, QString targetFolder, int pauseMs)
    : m_result(result)
    , m_target(std::move(targetFolder))
    , m_pauseMs(pauseMs)
{
}

void XmlFolderSaver::run()
{
    // The window stays responsive during the walk, so a new company choice or search may close the result.
    bool closedMeanwhile = false;
    const QMetaObject::Connection watch
        = QObject::connect(&m_result, &DataSet::closed, [&closedMeanwhile] { closedMeanwhile = true; });
    struct Resume
    {
        DataSet& result;
        QMetaObject::Connection watch;
        ~Resume()
        {
            QObject::disconnect(watch);
            result.enableControls();
        }
    };

    m_result.first();
    m_result.disableControls();
    Resume resume { m_result, watch };

    const int total = m_result.recordCount();
    int done = 0;
    while (!m_result.eof()) {
        saveCurrentRow();
        m_result.next();
        MessagePump::pause(m_pauseMs);
        MessagePump::processPending();
        if (closedMeanwhile || !m_result.active())
            throw Failure(QStringLiteral("O resultado da pesquisa foi fechado durante a gravação dos arquivos."));
        ++done;
        if (m_progress)
            m_progress(done, total);
    }
}

void XmlFolderSaver::saveCurrentRow()
{
    if (m_result.fieldByName(QStringLiteral("TIPO")).asString() != QLatin1String("APROVADA"))
        return;

    const QString chave = m_result.fieldByName(QStringLiteral("CHAVE")).asString();
    const QString fileName = chave + QStringLiteral("-Nfe.xml");
    if (!NoteFiles::isPlainFileName(fileName))
        throw Failure(QStringLiteral("A chave de acesso \"%1\" não pode servir de nome de arquivo.").arg(chave));

    const QDate date = m_result.fieldByName(QStringLiteral("DATA")).asDate();
    const QString folder = m_target + QDir::separator() + NoteFiles::monthFolderName(date);
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder); // one level, beneath the existing target; a failure shows at the write below

    NoteFiles::writeReplacing(folder + QDir::separator() + fileName,
        m_result.fieldByName(QStringLiteral("XML")).asBytes());
}
