#pragma once

#include <QString>

#include <optional>

// The certificates' passwords in the workstation's keyring (the Secret Service on Linux, through
// qtkeychain), under the service "Portal Contador Quelbor" and the certificate's SHA-256 fingerprint, so a
// replaced certificate never opens with the old one's password. Nothing is ever written elsewhere: without a
// keyring the password is simply not remembered.
//
// The calls wait for the keyring in a local event loop. A keyring that is not there, is locked or refuses
// throws Failure with a Portuguese text; a password that was never kept is no fault (nullopt).
class PasswordKeyring
{
public:
    static std::optional<QString> read(const QString& fingerprint);
    static void write(const QString& fingerprint, const QString& password);
    // Forgetting what is not there is no fault.
    static void forget(const QString& fingerprint);

    // Tests other than the keyring's own keep the passwords in this process's memory instead.
    static void setInMemoryForTests(bool inMemory);
};
