#include "workspace/XmlFolderSaver.h"

#include "components/core/Failure.h"
#include "components/core/MessagePump.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "nfe/NoteFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QObject>
#include <QScopeGuard>

namespace {
constexpr qint64 breathEveryMs = 10;
}

XmlFolderSaver::XmlFolderSaver(DataSet& result, QString targetFolder, int pauseMs)
    : m_result(result)
    , m_target(std::move(targetFolder))
    , m_pauseMs(pauseMs)
{
}

void XmlFolderSaver::run()
{
    // A result closed before the walk has nothing to walk: saying the files were saved would be a lie.
    if (!m_result.active())
        throw Failure(QStringLiteral("O resultado da pesquisa está fechado."));

    // The window stays responsive during the walk, so a new company choice or search may close the result.
    bool closedMeanwhile = false;
    const QMetaObject::Connection watch
        = QObject::connect(&m_result, &DataSet::closed, [&closedMeanwhile] { closedMeanwhile = true; });
    m_result.first();
    m_result.disableControls();
    const auto resume = qScopeGuard([this, watch] {
        QObject::disconnect(watch);
        m_result.enableControls();
    });

    // The walk keeps its own place: whatever moves the result's current row while the window breathes (a
    // click in a grid, say) must neither skip a note nor write one twice.
    const int total = m_result.recordCount();
    m_fields = Fields { &m_result.fieldByName(QStringLiteral("TIPO")),
        &m_result.fieldByName(QStringLiteral("CHAVE")), &m_result.fieldByName(QStringLiteral("DATA")),
        &m_result.fieldByName(QStringLiteral("XML")) };
    m_checkedFolders.clear();
    QElapsedTimer sinceBreath;
    for (int row = 0; row < total; ++row) {
        m_result.setRecNo(row);
        saveCurrentRow();
        m_result.setRecNo(qMin(row + 1, total - 1)); // on to the next row before the pause, as a walk goes
        // The pace between notes is kept, and the window stays alive during it. Without a pace the window
        // gets its turn every few milliseconds instead of after every note: it answers as quickly, and a walk
        // of thousands of notes costs what its files cost.
        MessagePump::wait(m_pauseMs);
        if (m_pauseMs > 0 || !sinceBreath.isValid() || sinceBreath.hasExpired(breathEveryMs)
            || row + 1 == total) {
            MessagePump::processPending();
            sinceBreath.start();
        }
        if (closedMeanwhile || !m_result.active())
            throw Failure(
                QStringLiteral("O resultado da pesquisa foi fechado durante a gravação dos arquivos."));
        if (m_progress)
            m_progress(row + 1, total);
    }
    if (total > 0)
        m_result.setRecNo(total - 1);
}

void XmlFolderSaver::saveCurrentRow()
{
    if (m_fields.tipo->asString() != QLatin1String("APROVADA"))
        return;

    const QString chave = m_fields.chave->asString();
    const QString fileName = chave + QStringLiteral("-Nfe.xml");
    if (!NoteFiles::isPlainFileName(fileName))
        throw Failure(
            QStringLiteral("A chave de acesso \"%1\" não pode servir de nome de arquivo.").arg(chave));

    const QString folder = m_target + QDir::separator() + NoteFiles::monthFolderName(m_fields.data->asDate());
    // A month folder is looked for once per walk, not once per note.
    if (!m_checkedFolders.contains(folder)) {
        if (!QFileInfo(folder).isDir())
            QDir().mkdir(
                folder); // one level, beneath the existing target; a failure shows at the write below
        m_checkedFolders.insert(folder);
    }

    NoteFiles::writeReplacing(folder + QDir::separator() + fileName, m_fields.xml->asBytes());
}
