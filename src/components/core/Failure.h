#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one kind of error this program raises: it carries the text the user is shown, in the words of whoever
// failed (the server, the client library, the file system or our own code).
class Failure : public std::exception
{
public:
    explicit Failure(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
