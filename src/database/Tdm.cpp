/*
 * Builds the shared database objects of the program: one connection, the datasets that work over
 * it with their fields, and a data source for each dataset that has one. The constructor creates
 * them in order of dependence and publishes the module through dm, and the destructor takes them
 * down results first. Connection parameters are taken from Settings::current() during
 * construction, so settings meant to replace them must be in place before. openLinkedCompanies()
 * then fills in the query text and login of qryEmpresa and opens it.
 */
#include "database/Tdm.h"

#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DataSource.h"
#include "database/ExactMatch.h"
#include "database/Settings.h"

Tdm* dm = nullptr;

namespace {

// Passes the owner as the last constructor argument, so T must accept its parent there, after its
// own arguments. The object name is the name under which QObject::findChild() finds the component.
template <typename T, typename... Args> T* component(QObject* owner, const char* name, Args&&... args)
{
    T* object = new T(std::forward<Args>(args)..., owner);
    object->setObjectName(QLatin1String(name));
    return object;
}

}

Tdm::Tdm(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    dm = this;

    ConectaSite = component<Connection>(this, "ConectaSite");
    ConectaSite->setParams(ConnectionParams::fromSettings(Settings::current()));

    QryManut = component<DataSet>(this, "QryManut", *ConectaSite);

    ClientDataSet = component<DataSet>(this, "ClientDataSet", *ConectaSite);
    ClientDataSetCNPJ = &ClientDataSet->addField(QStringLiteral("CNPJ"), FieldType::String, 20);
    ClientDataSetCHAVE = &ClientDataSet->addField(QStringLiteral("CHAVE"), FieldType::String, 55);
    ClientDataSetVALOR = &ClientDataSet->addField(QStringLiteral("VALOR"), FieldType::Decimal, 2);
    ClientDataSetVALOR->setPrecision(12);
    ClientDataSetVALOR->setDisplayFormat(QStringLiteral("#,###,##0.00"));
    ClientDataSetTIPO = &ClientDataSet->addField(QStringLiteral("TIPO"), FieldType::String, 20);
    ClientDataSetDATA = &ClientDataSet->addField(QStringLiteral("DATA"), FieldType::Date);
    ClientDataSetDATA->setAlignment(Qt::AlignHCenter);
    ClientDataSetHORA = &ClientDataSet->addField(QStringLiteral("HORA"), FieldType::String, 8);
    ClientDataSetPROTOCOLO = &ClientDataSet->addField(QStringLiteral("PROTOCOLO"), FieldType::String, 20);
    ClientDataSetPROTOCOLO->setAlignment(Qt::AlignHCenter);
    ClientDataSetNUMERO = &ClientDataSet->addField(QStringLiteral("NUMERO"), FieldType::Decimal, 0);
    ClientDataSetNUMERO->setPrecision(11);
    ClientDataSetNUMERO->setDisplayFormat(QStringLiteral("000000"));
    ClientDataSetNUMERO->setAlignment(Qt::AlignHCenter);
    ClientDataSetRECIBO = &ClientDataSet->addField(QStringLiteral("RECIBO"), FieldType::String, 25);
    ClientDataSetRECIBO->setAlignment(Qt::AlignHCenter);
    ClientDataSetXML = &ClientDataSet->addField(QStringLiteral("XML"), FieldType::Blob);
    // The leading :: is needed because inside Tdm the member DataSource hides the class of the
    // same name.
    DataSource = component<::DataSource>(this, "DataSource", *ClientDataSet);

    qryEmpresa = component<DataSet>(this, "qryEmpresa", *ConectaSite);
    qryEmpresalogin = &qryEmpresa->addField(QStringLiteral("login"), FieldType::String, 20);
    qryEmpresaNOME_CONTADOR = &qryEmpresa->addField(QStringLiteral("NOME_CONTADOR"), FieldType::String, 45);
    qryEmpresaCNP_EMPRESA = &qryEmpresa->addField(QStringLiteral("CNP_EMPRESA"), FieldType::String, 20, true);
    qryEmpresaNOME_CLIENTE
        = &qryEmpresa->addField(QStringLiteral("NOME_CLIENTE"), FieldType::String, 50, true);
    qryEmpresaFONE = &qryEmpresa->addField(QStringLiteral("FONE"), FieldType::String, 15);
    dsEmpresa = component<::DataSource>(this, "dsEmpresa", *qryEmpresa);

    SQLQuery3 = component<DataSet>(this, "SQLQuery3", *ConectaSite);
    // The text is fixed here, while the values for CNPJ, DATAI, DATAF and TIPO must be set before
    // each opening. Both date limits are inclusive, and the newest notes come first.
    SQLQuery3->setCommandText(
        QStringLiteral(
            "select CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO from quelbor.DETALHE_NOTA\n"
            "where ")
        + ExactMatch::equals(QStringLiteral("CNPJ"), QStringLiteral(":CNPJ"))
        + QStringLiteral(" and DATA >= :DATAI and DATA <= :DATAF and ")
        + ExactMatch::equals(QStringLiteral("TIPO"), QStringLiteral(":TIPO"))
        + QStringLiteral("\norder by DATA desc, HORA desc"));
    // The fields repeat the names and order of the SQLQuery3 select list. VALOR and NUMERO are
    // texts here, unlike the decimals in ClientDataSet, so they hold values already formatted.
    ClientDataSet3 = component<DataSet>(this, "ClientDataSet3", *ConectaSite);
    ClientDataSet3CHAVE = &ClientDataSet3->addField(QStringLiteral("CHAVE"), FieldType::String, 55);
    ClientDataSet3VALOR = &ClientDataSet3->addField(QStringLiteral("VALOR"), FieldType::String, 15);
    ClientDataSet3TIPO = &ClientDataSet3->addField(QStringLiteral("TIPO"), FieldType::String, 20);
    ClientDataSet3DATA = &ClientDataSet3->addField(QStringLiteral("DATA"), FieldType::Date);
    ClientDataSet3HORA = &ClientDataSet3->addField(QStringLiteral("HORA"), FieldType::String, 8);
    ClientDataSet3PROTOCOLO = &ClientDataSet3->addField(QStringLiteral("PROTOCOLO"), FieldType::String, 20);
    ClientDataSet3NUMERO = &ClientDataSet3->addField(QStringLiteral("NUMERO"), FieldType::String, 10);
    ClientDataSet3RECIBO = &ClientDataSet3->addField(QStringLiteral("RECIBO"), FieldType::String, 25);
    DataSource5 = component<::DataSource>(this, "DataSource5", *ClientDataSet3);
}

// Left to QObject, the children would be deleted in order of creation, with the connection first
// and the datasets still referring to it. Deleting a child here also removes it from its parent,
// so QObject does not delete it again. A new component needs its place in this order.
Tdm::~Tdm()
{
    // Results first, then the session they were read through.
    delete DataSource5;
    delete dsEmpresa;
    delete DataSource;
    delete ClientDataSet3;
    delete SQLQuery3;
    delete qryEmpresa;
    delete ClientDataSet;
    delete QryManut;
    delete ConectaSite;
    // Another Tdm created later has taken over dm, and its pointer must survive the end of this
    // one.
    if (dm == this)
        dm = nullptr;
}

void Tdm::SetCxGridFilterDialogString()
{
    // Calling an empty std::function would throw, so without an installer this does nothing.
    if (componentTextsInstaller)
        componentTextsInstaller();
}

// Goes from the account to its links and from each link to the registered company. These are inner
// joins: a link whose company has no matching CADASTRO row drops out, and an account without links
// gives an empty result.
QString Tdm::linkedCompaniesStatement()
{
    return QStringLiteral("select ca.fone, pc.login, pc.NOME_CONTADOR, vi.CNP_EMPRESA, ca.NOME_CLIENTE\n"
                          "from PORTAL_CONTADOR pc, VINCULO vi, CADASTRO ca\n"
                          "where pc.id_codigo = vi.id_contador\n"
                          "and ")
        + ExactMatch::equals(QStringLiteral("ca.CNPJ_CPF"), QStringLiteral("vi.CNP_EMPRESA"))
        + QStringLiteral("\nand pc.LOGIN = :LOGIN");
}

void Tdm::openLinkedCompanies(const QString& login)
{
    // Closing first makes a repeated call read the companies afresh. The text is set before LOGIN
    // is looked up because that text is what names the parameter; the login itself is given as a
    // value, so quotes in it need no escaping.
    qryEmpresa->close();
    qryEmpresa->setCommandText(linkedCompaniesStatement());
    qryEmpresa->paramByName(QStringLiteral("LOGIN")).setAsString(login);
    qryEmpresa->open();
}
