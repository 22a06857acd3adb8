#pragma once

#include <QWebEngineView>

// The browser a window keeps hidden for PortalPreload: it shows nothing, so nothing in it may take the
// keyboard focus (the document widget the engine makes once a page loads included) and a screen reader finds
// nothing in it while it is hidden.
class PortalPreloadView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit PortalPreloadView(QWidget* parent = nullptr);

    // Takes the focus policy from every widget the engine has put inside the view so far.
    void keepOutOfFocus();
};
