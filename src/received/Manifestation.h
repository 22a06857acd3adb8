#pragma once

#include <QDateTime>
#include <QString>

// The recipient's manifestation on a received note (event service NFeRecepcaoEvento4, cOrgao 91).
struct Manifestation
{
    enum class Type {
        Awareness, // 210210 "Ciência da Operação"
        Confirmation, // 210200 "Confirmação da Operação"
        Unknown, // 210220 "Desconhecimento da Operação"
        NotPerformed, // 210240 "Operação não Realizada", with a justification of 15 to 255 characters
    };
    static QString code(Type type); // "210210"...
    static QString description(Type type); // descEvento as the layout writes it
    static QString caption(Type type); // the accountant's name for it: "Ciência da Operação"...

    // One event's answer, per note, as the store keeps it.
    struct Answer
    {
        QString key; // chNFe
        Type type = Type::Awareness;
        int status = 0; // cStat of retEvento (135, 136, 573...), or of the lot when it was refused whole
        QString reason; // xMotivo
        QString protocol; // nProt when registered
        QDateTime registeredAt; // dhRegEvento
        QString justification; // xJust, for NotPerformed
        QByteArray eventXml; // the signed event that was sent
        QByteArray answerXml; // the retEvento (or the whole answer) received
        // 135 and 136 register the event; 573 says it was registered already: all three leave it done.
        bool registered() const { return status == 135 || status == 136 || status == 573; }
    };
};
