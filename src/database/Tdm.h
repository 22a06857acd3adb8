#pragma once

#include <QObject>
#include <QString>
#include <functional>

class Connection;
class DataSet;
class DataSource;
class Field;

// The data module: the one connection to the portal, its queries, the in-memory results the windows show and
// the login state. Created first at start-up; creating it creates every component, closed, and opens nothing.
// The rest of the program reaches it through dm.
class Tdm : public QObject
{
    Q_OBJECT

public:
    explicit Tdm(QObject* parent = nullptr);
    ~Tdm() override;

    Connection* ConectaSite;
    DataSet* QryManut;

    // The notes found by a search.
    DataSet* ClientDataSet;
    ::DataSource* DataSource;
    Field* ClientDataSetCNPJ;
    Field* ClientDataSetCHAVE;
    Field* ClientDataSetVALOR;
    Field* ClientDataSetTIPO;
    Field* ClientDataSetDATA;
    Field* ClientDataSetHORA;
    Field* ClientDataSetPROTOCOLO;
    Field* ClientDataSetNUMERO;
    Field* ClientDataSetRECIBO;
    Field* ClientDataSetXML;

    // The companies the logged accountant serves.
    DataSet* qryEmpresa;
    ::DataSource* dsEmpresa;
    Field* qryEmpresalogin;
    Field* qryEmpresaNOME_CONTADOR;
    Field* qryEmpresaCNP_EMPRESA;
    Field* qryEmpresaNOME_CLIENTE;
    Field* qryEmpresaFONE;

    // The notes report: SQLQuery3 reads them, ClientDataSet3 holds them as the report prints them.
    DataSet* SQLQuery3;
    DataSet* ClientDataSet3;
    ::DataSource* DataSource5;
    Field* ClientDataSet3CHAVE;
    Field* ClientDataSet3VALOR;
    Field* ClientDataSet3TIPO;
    Field* ClientDataSet3DATA;
    Field* ClientDataSet3HORA;
    Field* ClientDataSet3PROTOCOLO;
    Field* ClientDataSet3NUMERO;
    Field* ClientDataSet3RECIBO;

    bool Logado = false;
    QString UsuarioLogado;
    QString CabecalhoContador;

    // Installs the Portuguese texts of the grid, filter and editor components through the installer the
    // program gave; the data layer itself knows nothing of the components' texts.
    void SetCxGridFilterDialogString();
    std::function<void()> componentTextsInstaller;

    // Opens qryEmpresa on the companies linked to the account of this login, in the order the server gives.
    // The login loads it, the main window's refresh loads it again.
    void openLinkedCompanies(const QString& login);
    static QString linkedCompaniesStatement();
};

extern Tdm* dm;
