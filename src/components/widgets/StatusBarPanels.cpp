#include "components/widgets/StatusBarPanels.h"

#include "components/widgets/AccessibilityNotice.h"

#include <QAccessible>
#include <QLabel>
#include <QStatusBar>

QList<QLabel*> StatusBarPanels::add(QStatusBar* bar, const QList<Panel>& panels)
{
    QList<QLabel*> added;
    for (int i = 0; i < panels.size(); ++i) {
        auto* panel = new QLabel(panels[i].text, bar);
        // A panel shows its text as written: the texts put there come from the data too (a login, a key).
        panel->setTextFormat(Qt::PlainText);
        panel->setObjectName(bar->objectName() + QStringLiteral("Panel%1").arg(i));
        const bool last = i == panels.size() - 1;
        if (last)
            panel->setMinimumWidth(panels[i].width);
        else
            panel->setFixedWidth(panels[i].width);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(i == 0 ? QFrame::Raised : QFrame::Sunken);
        bar->addWidget(panel, last ? 1 : 0);
        added << panel;
    }
    return added;
}

void StatusBarPanels::setText(QLabel* panel, const QString& text)
{
    if (!panel || panel->text() == text)
        return;
    panel->setText(text);
    // A label's text is its accessible name: its change is what a screen reader announces.
    QAccessibleEvent changed(panel, QAccessible::NameChanged);
    AccessibilityNotice::send(changed);
}
