/*
 * Looks up one company by its key and builds the window's ready-made lines from the row found.
 * read does this in one pass: it runs the query, joins labels and values, and puts the lines other
 * than the header through upperAscii.
 */
#include "workspace/CompanyRegister.h"

#include "database/DataSet.h"
#include "database/ExactMatch.h"
#include "database/Field.h"

CompanyRegister::CompanyRegister(DataSet& register_)
    : m_register(register_)
{
}

QString CompanyRegister::statement()
{
    return QStringLiteral("select CNPJ_CPF, NOME_CLIENTE, FONE, INSCR_ESTADUAL, ENDERECO, NUMERO, BAIRRO,\n"
                          "       CIDADE, UF, CEP\n"
                          "from CADASTRO\n"
                          "where ")
        + ExactMatch::equals(QStringLiteral("CNPJ_CPF"), QStringLiteral(":CNPJ"));
}

CompanyRegister::Texts CompanyRegister::read(const QString& companyKey)
{
    m_register.close();
    m_register.clearSql();
    m_register.setCommandText(statement());
    m_register.paramByName(QStringLiteral("CNPJ")).setAsString(companyKey);
    m_register.open();

    // Emptiness is tested on every read, so no field is asked for when the query found no row.
    auto value = [this](const char* column) {
        return m_register.isEmpty() ? QString() : m_register.fieldByName(QLatin1String(column)).asString();
    };
    const QString cnpj = value("CNPJ_CPF");
    Texts texts;
    texts.header = QStringLiteral("Empresa: ") + cnpj + QStringLiteral(" - ") + value("NOME_CLIENTE");
    texts.issuerName = upperAscii(value("NOME_CLIENTE"));
    texts.documents = upperAscii(
        QStringLiteral("CNPJ: ") + cnpj + QStringLiteral("     INSC. ESTADUAL: ") + value("INSCR_ESTADUAL"));
    // The whole line is converted, labels included. Rua Sete, 12, Centro, Bauru and SP give
    // "ENDEREÇO: RUA SETE Nº.: 12 BAIRRO: CENTRO CIDADE: BAURU/SP".
    texts.address = upperAscii(QStringLiteral("ENDEREÇO: ") + value("ENDERECO") + QStringLiteral(" Nº.: ")
        + value("NUMERO") + QStringLiteral(" BAIRRO: ") + value("BAIRRO") + QStringLiteral(" CIDADE: ")
        + value("CIDADE") + QLatin1Char('/') + value("UF"));
    texts.cnpj = upperAscii(cnpj);
    return texts;
}

QString CompanyRegister::upperAscii(QString text)
{
    for (QChar& c : text) {
        // The two cases lie 32 apart, so "e" (101) becomes "E" (69), while "José" becomes "JOSé".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}
