#pragma once

#include "received/Manifestation.h"
#include "received/ReceivedDocument.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The embedded store of what the companies received: an SQLite file in the user's data folder, or the
// office's own MariaDB server when the settings name one; the same statements on both (Qt's SQL drivers).
// Tables are created on first use. Every failure throws Failure with a Portuguese text and the driver's own.
//
// A document is stored before its NSU is counted as done: after a crash between the two the capture asks for
// it again and storeDocument ignores the duplicate (same recipient CNPJ and NSU).
class ReceivedStore
{
public:
    struct Location
    {
        enum class Engine { Sqlite, MariaDb };
        Engine engine = Engine::Sqlite;
        QString sqliteFile; // the file, for Sqlite
        QString host; // for MariaDb
        int port = 3306;
        QString socket; // instead of host and port when set
        QString database;
        QString userName;
        QString password; // never logged
        // Where the settings say: [NotasRecebidas] Banco* keys, else AppDataLocation/notas-recebidas.sqlite.
        static Location fromSettings();
    };

    // Where the capture stands for one recipient CNPJ and the certificate that asks for it (its SHA-256
    // fingerprint, hex): the service counts NSUs per CNPJ, the office's certificate asks for many.
    struct Cursor
    {
        QString cnpj;
        QString certificate;
        qint64 lastNsu = 0; // the last NSU counted as done; 0 when never asked
        qint64 maxNsu = 0;
        QDateTime lastQuery; // UTC
        QDateTime nextAllowed; // UTC; invalid: may ask now
        int lastStatus = 0; // cStat of the last answer
        QString lastReason; // xMotivo of the last answer
        bool stored = false; // false for a cursor never saved
    };

    // A row of the window's grid: a note (summary or whole) with what its events say.
    struct NoteRow
    {
        QString recipientCnpj;
        QString key;
        QString issuerCnpj;
        QString issuerName;
        QString number;
        QString value;
        QDateTime issuedAt;
        ReceivedDocument::Situation situation = ReceivedDocument::Situation::Summary;
        QString manifestation; // the last registered manifestation's caption, empty when none
        bool hasFullXml = false;
    };

    explicit ReceivedStore(const Location& location);
    ~ReceivedStore();
    ReceivedStore(const ReceivedStore&) = delete;
    ReceivedStore& operator=(const ReceivedStore&) = delete;

    Cursor cursor(const QString& cnpj, const QString& certificate) const;
    void saveCursor(const Cursor& cursor);

    // Keeps the document for the recipient; false when that recipient's NSU was stored already. A full note
    // replaces its summary as the note's XML; a cancellation event marks the note cancelled.
    bool storeDocument(const QString& recipientCnpj, const ReceivedDocument& document);
    // The NSU a document is kept under: its own, or for one whose NSU could not be read (0) a number below 0
    // made from the bytes received, so no such document takes another's place and the same one received
    // again is still a duplicate. Those numbers never count as gaps.
    static qint64 keptNsuOf(const ReceivedDocument& document);
    // The recipient as the store keys it: the letters and digits of a CNPJ or CPF, upper case, without the
    // punctuation the portal's register may keep it with ("11.111.111/0001-91" -> "11111111000191").
    static QString recipientOf(const QString& registeredCnpj);
    // The same for an answer's documents in one transaction, in their order: true for each one stored.
    QList<bool> storeDocuments(const QString& recipientCnpj, const QList<ReceivedDocument>& documents);
    // The NSUs at or below upTo the recipient has no document for (the gaps to ask one by one).
    // They are counted from the recipient's first stored NSU: what came before it was never in reach.
    QList<qint64> missingNsus(const QString& recipientCnpj, qint64 upTo) const;
    // The document as it was stored, received bytes and reason included; none when that NSU is not there.
    std::optional<ReceivedDocument> document(const QString& recipientCnpj, qint64 nsu) const;

    // The recipient's notes issued in [first, last], by date.
    QList<NoteRow> notes(const QString& recipientCnpj, const QDate& first, const QDate& last) const;
    // The note's whole nfeProc, empty when only the summary is there.
    QByteArray noteXml(const QString& recipientCnpj, const QString& key) const;
    // The events received for the note (procEventoNFe), in NSU order.
    QList<QByteArray> eventsOf(const QString& recipientCnpj, const QString& key) const;

    void recordManifestation(const QString& recipientCnpj, const Manifestation::Answer& answer);
    QList<Manifestation::Answer> manifestationsOf(const QString& recipientCnpj, const QString& key) const;

    // Each recipient's certificate file (PKCS#12) the user chose in the window; never its password.
    QString certificateFile(const QString& recipientCnpj) const;
    void setCertificateFile(const QString& recipientCnpj, const QString& file);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
