/*
 * Turns the result of a batch into one message and shows it through MessageBox. The text and, from
 * the skipped notes, the detail are built by of; show leaves before calling it when the run was
 * cancelled, as of does not look at that flag.
 */
#include "danfe/DanfeBatchMessage.h"

#include <QStringList>

DanfeBatchMessage::Message DanfeBatchMessage::of(const DanfeBatch::Result& result, const QString& fileName)
{
    Message message;
    message.kind = result.written == 0 ? MessageBox::Kind::Warning : MessageBox::Kind::Information;
    // The file name is filled in last, so a "%1" within it stays as it is.
    message.text = result.written == 0
        ? QStringLiteral("Nenhuma das notas selecionadas tem um DANFE a gerar.")
        : QStringLiteral("DANFE de %1 nota(s) salvo em %2").arg(result.written).arg(fileName);
    if (result.skipped.isEmpty())
        return message;
    message.text
        += QStringLiteral("\r\rNotas deixadas de fora: %1, cada uma com o motivo nos detalhes abaixo.")
               .arg(result.skipped.size());
    QStringList lines;
    for (const DanfeBatch::Skipped& skipped : result.skipped) {
        // A reason quoting the note's own text could hold a line break; the entry stays one line.
        QString reason = skipped.reason;
        // The pair is replaced first: "a\r\nb" becomes "a b", where the single replacements alone
        // would leave two blanks.
        reason.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        lines << skipped.key + QStringLiteral(" — ") + reason;
    }
    message.detail = lines.join(QLatin1Char('\r'));
    return message;
}

void DanfeBatchMessage::show(const DanfeBatch::Result& result, const QString& fileName, QWidget* parent)
{
    if (result.cancelled)
        return;
    const Message message = of(result, fileName);
    MessageBox::show(message.kind, message.text, parent, QString(), message.detail, detailName);
}
