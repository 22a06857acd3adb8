#pragma once

#include "received/ReceivedServices.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// "Consultar Agora" over the marked recipients, one after the other, with the program's progress window: its
// "Cancelar" (or Esc) stops after the service's current answer, and the recipients not yet asked are not
// asked. Gives one line per recipient, "CNPJ - name: outcome"; a recipient that fails has the failure's own
// text in its line while the others go on.
class CaptureRun
{
public:
    struct Line
    {
        ReceivedServices::Recipient recipient;
        QString text;
    };

    static QList<Line> run(
        ReceivedServices& services, const QList<ReceivedServices::Recipient>& recipients, QWidget* parent);
};
