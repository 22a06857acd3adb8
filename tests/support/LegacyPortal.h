#pragma once

#include <QString>

namespace LegacyPortal {

// Turns the portal schema of db/schema.sql, data and all, into the shape of the legacy server this client
// is accepted on: no index on the account's login, a link table keyed by an id of its own with only the
// company indexed, and the notes' company index under a name of the legacy's own. Run as the administrator
// in database quelbor.
inline QString shapeStatements()
{
    return QStringLiteral(
        "alter table PORTAL_CONTADOR drop index idx_portal_contador_login;"
        "alter table VINCULO drop primary key,"
        " add id_vinculo INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST;"
        "alter table DETALHE_NOTA rename index idx_detalhe_nota_cnpj_data to NOTA_EMPRESA_DATA");
}

}
