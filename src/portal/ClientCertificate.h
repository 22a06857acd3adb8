#pragma once

#include <QString>

class QWebEngineProfile;
class QWidget;

// The accountant's A1 certificate (a PKCS#12 file the settings name), loaded into the browser's
// client-certificate store the first time a portal page is opened. Its password is asked for then, used at
// once and kept nowhere. Once loaded, or once the user declined to give the password, it is not asked for
// again in the run; a password that does not open the file is asked for again at the next opening.
class ClientCertificate
{
public:
    enum class State { NotLoaded, Loaded, Declined };

    // Loads the file into the profile's store unless done or declined already; an empty file name means no
    // certificate. A file that cannot be read or opened is reported to the user, and the page goes on
    // without a certificate.
    static void ensureLoaded(QWebEngineProfile* profile, const QString& file, QWidget* parent);

    static State state();
    // Forgets the run's certificate, emptying the profile's store, so that a test starts afresh.
    static void resetForTests(QWebEngineProfile* profile);
};
