#pragma once

#include <QString>

class QWebEngineView;

// Directs a hidden browser to the portal's search page without waiting for it. Nothing reads that browser, so
// it shows nothing of its own (no script dialogs, no certificate questions) and keeps a session apart from
// the portal window's: a choice made silently here never stands in for the accountant's.
namespace PortalPreload {
void start(QWebEngineView* browser, const QString& host);
}
