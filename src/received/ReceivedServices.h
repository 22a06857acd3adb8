#pragma once

#include "received/Manifestation.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ReceivedStore;
class QWidget;
#include <memory>

// What the window "Notas Recebidas" needs from the national services and the certificates, and nothing more:
// the window is tested over a fake, and the program's own implementation is glued in by standard().
// Every call may throw Failure with a Portuguese text; the window shows it and loses nothing.
class ReceivedServices
{
public:
    // Who asks: a linked company with its own certificate, or the office with the office's certificate.
    // cnpj is the recipient's as the store keeps it: digits (and the letters of an alphanumeric CNPJ) only.
    struct Recipient
    {
        QString cnpj;
        QString name;
        QString certificateFile; // PKCS#12
        bool office = false;
    };

    // What the certificate file says of itself, read without its password where the format allows.
    struct CertificateInfo
    {
        enum class State {
            Missing,
            Unreadable,
            Locked, // its password is not remembered: read once it is given, at the first query
            Valid,
            ExpiresSoon,
            Expired
        };
        State state = State::Missing;
        QDateTime validUntil; // notAfter
        QString fingerprint; // SHA-256 of the certificate, hex: the store's cursors are kept under it
        QString cnpj; // the CNPJ the certificate names, empty when unknown
        QString problem; // why it is Unreadable, in Portuguese
    };

    // One company's capture: one line of its outcome for the window ("12 documentos recebidos", the
    // service's cStat and xMotivo, "Cancelada"...).
    struct CaptureResult
    {
        QString line;
        bool cancelled = false;
    };

    virtual ~ReceivedServices() = default;

    virtual CertificateInfo certificateInfo(const QString& file) = 0;
    // Asks the distribution service for what came since the stored cursor, answer after answer, storing every
    // document. cancelRequested is asked after each answer: when it says true the capture stops there.
    // progress tells what is being done, for the progress window.
    virtual CaptureResult capture(const Recipient& recipient, const std::function<bool()>& cancelRequested,
        const std::function<void(const QString& step)>& progress)
        = 0;
    // Sends the manifestation for each key and gives one answer per key, in the keys' order. The caller keeps
    // the answers in the store.
    virtual QList<Manifestation::Answer> manifest(const Recipient& recipient, Manifestation::Type type,
        const QStringList& keys, const QString& justification)
        = 0;

    // The program's own services over the national environment's (the settings' addresses), keeping what
    // they bring in store; a password is asked over parent.
    static std::unique_ptr<ReceivedServices> standard(ReceivedStore& store, QWidget* parent);
};
