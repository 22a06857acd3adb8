#pragma once

#include <QString>

class DataSet;

// The company selection's read of the company register apart from the window: the register row of the chosen
// company's key (compared exactly, case and blanks included), and the texts the window shows of it. The query
// runs on the given data set (bare table name: the connection's default database), the key bound as text.
class CompanyRegister
{
public:
    // What the window shows of the register row. A key without a row gives the prefixes with empty values.
    struct Texts
    {
        QString header; // the second header band (Label6): "Empresa: <CNPJ_CPF> - <NOME_CLIENTE>", as stored
        QString issuerName; // the summary's issuer lines (LBLEmitente, lblDoc, LblEnd), upper-cased
        QString documents;
        QString address;
        QString cnpj; // the register key upper-cased (CnpjEmpresa), the notes report's company filter
    };

    explicit CompanyRegister(DataSet& register_);

    // The register query, with the marker :CNPJ.
    static QString statement();

    // Runs the query and forms the texts from its first row. A failing query throws its failure (DbError).
    Texts read(const QString& companyKey);

    // Only the letters a to z become capitals; every other character, accented letters among them, stays.
    static QString upperAscii(QString text);

private:
    DataSet& m_register;
};
