#pragma once

#include <QString>

// The certificates of the portal tests, made afresh for each run with the openssl tool: the test server's own
// (for 127.0.0.1) and an accountant's A1 certificate in a PKCS#12 file. The server's certificate is trusted
// only through a certificate database in a home folder of the tests' own, which the browser engine reads at
// start-up: the program itself is never told to accept anything.
class TestCertificates
{
public:
    // Makes the certificates and points $HOME at the tests' home; to be called before the application object
    // exists. Aborts the run when the tools fail.
    static void setUp();

    static QString serverCertificateFile();
    static QString serverKeyFile();
    static QString clientPkcs12File();
    static QString clientPassword();
    static QString clientCommonName();
};
