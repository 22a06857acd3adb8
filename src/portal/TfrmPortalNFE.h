#pragma once

#include <QDialog>
#include <QList>
#include <memory>

class PortalKeyEntry;
class PortalOpener;
class QKeyEvent;
class QLabel;
class QWebEngineClientCertificateSelection;

namespace Ui {
class TfrmPortalNFE;
}

// The national NF-e portal's complete-query page in a browser of its own, with the access key of the note
// the accountant is on typed into the page's key field and the focus on the page's next field. The main
// window creates a fresh one for each opening, shows it modally and forgets it when it closes.
class TfrmPortalNFE : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPortalNFE(const PortalOpener& opener, QWidget* parent = nullptr);
    ~TfrmPortalNFE() override;

    // The key to look up, as the note holds it; set by the opener before the window is shown.
    QString ChaveAcesso;

    QString statusPanelText(int panel) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpParts();
    void FormShow(); // the main window's status texts and captions copied in
    void FormActivate(); // the wait panel, then the portal's page with the key typed in
    void FormKeyPress(QKeyEvent* event, bool& handled); // Esc closes the window
    void FormClose(); // the page stops loading; no late answer reaches the closed window
    // The portal asks for a certificate: the user picks one of those offered, or none.
    void WebBrowser1SelectClientCertificate(QWebEngineClientCertificateSelection selection);
    void pageFilled();
    void pageFailed(const QString& message);

    std::unique_ptr<Ui::TfrmPortalNFE> m_ui;
    const PortalOpener& m_opener;
    QList<QLabel*> m_statusPanels;
    PortalKeyEntry* m_keyEntry = nullptr;
    bool m_shown = false;
    bool m_activated = false;
};

// The one portal window while it exists: set by the opener, cleared when the window closes.
extern TfrmPortalNFE* frmPortalNFE;
