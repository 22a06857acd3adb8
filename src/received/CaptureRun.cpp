#include "received/CaptureRun.h"

#include "components/core/Failure.h"
#include "components/core/MessagePump.h"
#include "components/report/ReportProgressDialog.h"
#include "received/ReceivedWindowMessages.h"

namespace {
QString lineOf(const ReceivedServices::Recipient& recipient, const QString& outcome)
{
    return recipient.cnpj + QStringLiteral(" - ") + recipient.name + QStringLiteral(": ") + outcome;
}
}

QList<CaptureRun::Line> CaptureRun::run(
    ReceivedServices& services, const QList<ReceivedServices::Recipient>& recipients, QWidget* parent)
{
    ReportProgressDialog progress(parent);
    progress.setWindowTitle(ReceivedWindowMessages::titulo);
    progress.setWrappedLine(460, 3);
    progress.show();
    const auto cancelRequested = [&progress] {
        MessagePump::processPending();
        return progress.cancelled();
    };
    QList<Line> lines;
    const int total = int(recipients.size());
    for (int i = 0; i < total; ++i) {
        const ReceivedServices::Recipient& recipient = recipients.at(i);
        if (cancelRequested()) {
            lines.append({ recipient, lineOf(recipient, ReceivedWindowMessages::consultaNaoFeita) });
            continue;
        }
        const QString heading = ReceivedWindowMessages::consultando.arg(recipient.name).arg(i + 1).arg(total);
        progress.setProgressText(heading, i, total);
        if (recipient.certificateFile.isEmpty()) {
            lines.append({ recipient, lineOf(recipient, ReceivedWindowMessages::semCertificadoConsulta) });
            continue;
        }
        try {
            const ReceivedServices::CaptureResult result
                = services.capture(recipient, cancelRequested, [&](const QString& step) {
                      progress.setProgressText(heading + QLatin1Char('\n') + step, i, total);
                      MessagePump::processPending();
                  });
            lines.append({ recipient,
                lineOf(recipient,
                    result.cancelled ? result.line + QStringLiteral(" (")
                            + ReceivedWindowMessages::consultaCancelada + QLatin1Char(')')
                                     : result.line) });
        } catch (const Failure& failure) {
            lines.append({ recipient, lineOf(recipient, failure.message()) });
        }
    }
    progress.setProgressText(ReceivedWindowMessages::resultadoConsulta, total, total);
    progress.hide();
    return lines;
}
