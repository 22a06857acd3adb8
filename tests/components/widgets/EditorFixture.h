#pragma once

// What the editor tests share: the company list of the lookup combo, a window laid out like the company and
// date inputs of the main window, and the one day and locale every test reads, with the message boxes caught.

#include "components/core/Clock.h"
#include "components/core/ComponentTexts.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

// The company list as the refresh query delivers it: more columns than the list shows, in another order.
struct Company
{
    QString phone;
    QString cnpj;
    QString name;
};

inline const QList<Company> Companies = {
    { "(11) 3456-7890", "11.111.111/0001-91", "Padaria São José" },
    { "(21) 2222-3333", "22.222.222/0001-91", "Açougue Araújo" },
    { "(31) 3333-4444", "33.333.333/0001-91", "Papelaria Central" },
};

// Names that a typed prefix has to find without regard to case or accents.
inline const QList<Company> Accented = {
    { "(41) 1111-0000", "44.444.444/0001-91", "Chave Ltda" },
    { "(41) 2222-0000", "55.555.555/0001-91", "Ótica Aurora ME" },
    { "(41) 3333-0000", "66.666.666/0001-91", "Oficina Central" },
    { "(41) 4444-0000", "77.777.777/0001-91", "Padaria Pão" },
    { "(41) 5555-0000", "88.888.888/0001-91", "Oficinas Reunidas" },
};

inline void fill(QStandardItemModel& model, const QList<Company>& companies)
{
    model.clear();
    model.setHorizontalHeaderLabels({ "fone", "login", "NOME_CONTADOR", "CNP_EMPRESA", "NOME_CLIENTE" });
    for (const Company& company : companies) {
        QList<QStandardItem*> row;
        for (const QString& value :
            { company.phone, QString("MARIA"), QString("Maria"), company.cnpj, company.name })
            row << new QStandardItem(value);
        model.appendRow(row);
    }
}

// A window laid out like the company and date inputs of the main window.
struct Form
{
    QWidget window;
    LookupComboBox* combo = new LookupComboBox(&window);
    QLineEdit* number = new QLineEdit(&window);
    DateEdit* first = new DateEdit(&window);
    DateEdit* last = new DateEdit(&window);
    QPushButton* search = new QPushButton("Pesquisar", &window);
    QRadioButton* excel = new QRadioButton(" Excel", &window);
    QRadioButton* html = new QRadioButton(" HTML", &window);
    QStandardItemModel companies;

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* widget :
            std::initializer_list<QWidget*> { combo, number, first, last, search, excel, html })
            layout->addWidget(widget);
        excel->setChecked(true);
        fill(companies, Companies);
        combo->setListSource(&companies);
        combo->setKeyField("cnp_empresa");
        combo->setListField("Nome_Cliente");
        combo->addListColumn("CNPJ", "CNP_EMPRESA");
        combo->addListColumn("Descrição Empresa", "NOME_CLIENTE");
        combo->addListColumn("Contato", "FONE");
    }

    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

inline QString shown(const QDate& date)
{
    return QLocale().toString(date, "dd/MM/yyyy");
}

// The edits and the checks read one day, even in a run across midnight.
inline void fixEditorsDay()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Clock::setFixedForTests(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)));
}

// Each test starts from the built-in texts, no queued file answers, and catches the boxes it raises.
inline void resetEditors(QList<MessageBox::Shown>& boxes)
{
    ComponentTexts::resetForTests();
    FileDialog::clearAnswers();
    boxes.clear();
    MessageBox::setHandler([&boxes](const MessageBox::Shown& box) { boxes << box; });
}

inline void restoreEditors()
{
    MessageBox::setHandler({});
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
