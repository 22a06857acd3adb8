/*
 * Gives each manifestation type its event code, its descEvento words and its caption on screen,
 * through three parallel switches. A new type needs a case in all three; they have no default,
 * which lets the compiler warn about a missing one.
 */
#include "received/Manifestation.h"

QString Manifestation::code(Type type)
{
    switch (type) {
    case Type::Awareness:
        return QStringLiteral("210210");
    case Type::Confirmation:
        return QStringLiteral("210200");
    case Type::Unknown:
        return QStringLiteral("210220");
    case Type::NotPerformed:
        return QStringLiteral("210240");
    }
    // Reached only by a value outside the enumerators, which gets an empty text.
    return {};
}

// The layout's own descEvento words, which the service compares letter by letter (no accents).
QString Manifestation::description(Type type)
{
    switch (type) {
    case Type::Awareness:
        return QStringLiteral("Ciencia da Operacao");
    case Type::Confirmation:
        return QStringLiteral("Confirmacao da Operacao");
    case Type::Unknown:
        return QStringLiteral("Desconhecimento da Operacao");
    case Type::NotPerformed:
        return QStringLiteral("Operacao nao Realizada");
    }
    return {};
}

// Differs from description() in its accents, so the two can't stand in for each other in the XML.
QString Manifestation::caption(Type type)
{
    switch (type) {
    case Type::Awareness:
        return QStringLiteral("Ciência da Operação");
    case Type::Confirmation:
        return QStringLiteral("Confirmação da Operação");
    case Type::Unknown:
        return QStringLiteral("Desconhecimento da Operação");
    case Type::NotPerformed:
        return QStringLiteral("Operação não Realizada");
    }
    return {};
}
