// Every fixed caption of the login and main windows shows whole in the place the layout gives it: labels,
// buttons, radio buttons, frame captions, status panels and the result grid's column headers.
#include "components/core/MessagePump.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"
#include "components/widgets/MessageBox.h"
#include "database/Tdm.h"
#include "login/TFrmLogin.h"
#include "support/WidgetByName.h"
#include "workspace/TfrmPrincipal.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QtTest>

#include <cmath>

namespace {

QString shownText(QString text)
{
    // "&&" shows one ampersand; a single one only marks the access key.
    return text.replace(QLatin1String("&&"), QLatin1String("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// Text is laid out at fractional widths: a caption 39.1 pixels wide is elided or clipped in 39.
int widthOf(const QWidget* widget, const QString& text)
{
    return int(std::ceil(QFontMetricsF(widget->font()).horizontalAdvance(text)));
}

QString describe(const QWidget* widget, const QString& text, int needed, int available)
{
    return QStringLiteral("%1 \"%2\": needs %3 px, has %4")
        .arg(widget->objectName(), text)
        .arg(needed)
        .arg(available);
}

// A label draws its text inside its contents rectangle, less its margin and, beside a frame, an indent of
// half an "x" on the side the text is aligned to.
int labelRoom(const QLabel* label)
{
    int room = label->contentsRect().width() - 2 * label->margin();
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
    if (indent > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        room -= indent;
    return room;
}

// What does not fit, one line for each text, for every captioned control inside root (hidden ones too).
QStringList cutTexts(const QWidget* root)
{
    QStringList cut;
    const auto check = [&cut](const QWidget* widget, const QString& text, int available) {
        const int needed = widthOf(widget, shownText(text));
        if (!text.isEmpty() && needed > available)
            cut << describe(widget, text, needed, available);
    };
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->wordWrap())
            check(label, label->text(), labelRoom(label));
    }
    for (const QPushButton* button : root->findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        check(button, button->text(),
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width());
    }
    for (const QRadioButton* radio : root->findChildren<QRadioButton*>()) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        check(radio, radio->text(),
            radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width());
    }
    for (const QGroupBox* group : root->findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect caption
            = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        check(group, group->title(), group->width() - caption.left());
    }
    return cut;
}

// A column's caption runs from 4 pixels into its header section to 3 pixels short of its filter button.
QStringList cutHeaders(const DataGrid* grid)
{
    QStringList cut;
    const GridHeaderView* header = grid->headerView();
    for (int column = 0; column < header->count(); ++column) {
        if (!grid->isColumnVisible(column))
            continue; // offered in the customisation, drawn nowhere until chosen
        const QString caption = header->model()->headerData(column, Qt::Horizontal).toString();
        const int available
            = header->filterButtonRect(column).left() - header->sectionRect(column).left() - 6;
        const int needed = widthOf(header, caption);
        if (needed > available)
            cut << describe(header, caption, needed, available);
    }
    return cut;
}

}

class TestFixedTexts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TfrmPrincipal> m_main;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // No window here touches the database: nothing is searched and the account watch never ticks.
        dm = new Tdm(this);
        MessageBox::setHandler([](const MessageBox::Shown& box) { QFAIL(qPrintable(box.text)); });
        MessagePump::setTerminateHandler([] { QFAIL("the program was asked to end"); });
        dm->UsuarioLogado = QStringLiteral("DEMO");
        dm->CabecalhoContador
            = QStringLiteral("Escritório: Escritório Central - Funcionário: Maria da Conceição");

        m_main = std::make_unique<TfrmPrincipal>();
        frmPrincipal = m_main.get();
        widgetByName<QTimer>(m_main.get(), "Timer1")->stop();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanupTestCase()
    {
        m_main.reset();
        frmPrincipal = nullptr;
    }

    void loginWindowTextsFit()
    {
        TFrmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        const QStringList cut = cutTexts(&login);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Header, search inputs, options, frames, the status bar and the summary and folder panels.
    void mainWindowTextsFit()
    {
        widgetByName<QFrame>(m_main.get(), "Panel2")->show();
        widgetByName<QFrame>(m_main.get(), "Panel3")->show();
        const QStringList cut = cutTexts(m_main.get());
        widgetByName<QFrame>(m_main.get(), "Panel2")->hide();
        widgetByName<QFrame>(m_main.get(), "Panel3")->hide();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Most results are long enough to scroll, and the scroll bar takes its width from the columns.
    void gridHeadersFit_data()
    {
        QTest::addColumn<bool>("scrolling");
        QTest::newRow("short result") << false;
        QTest::newRow("long result") << true;
    }

    void gridHeadersFit()
    {
        QFETCH(bool, scrolling);
        QTreeView* view = widgetByName<DataGrid>(m_main.get(), "cxgrd1")->view();
        view->setVerticalScrollBarPolicy(scrolling ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QTRY_COMPARE(view->verticalScrollBar()->isVisible(), scrolling);
        const QStringList cut = cutHeaders(widgetByName<DataGrid>(m_main.get(), "cxgrd1"));
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The status panels with every text the window puts there.
    void statusPanelsFit_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("text");
        QTest::newRow("access, latest time of the year")
            << 0 << QStringLiteral(" Usuário:  DEMO - Acesso: 28/12/2026 08:52:48");
        QTest::newRow("searching") << 1 << QStringLiteral("  Aguarde... Buscando Dados... ");
        QTest::newRow("found nothing")
            << 1 << QStringLiteral(" Busca Efetuada Com Sucesso - Não Retornou Dados.");
        QTest::newRow("found rows") << 1
                                    << QStringLiteral(
                                           " Busca Efetuada Com Sucesso - Total de Registros: 123456");
        QTest::newRow("F2") << 2 << QStringLiteral(" F2 - Detalhe NFE");
        QTest::newRow("F3") << 3 << QStringLiteral(" F3 - Relação de NFE");
    }

    void statusPanelsFit()
    {
        QFETCH(int, panel);
        QFETCH(QString, text);
        const QString before = m_main->statusPanelText(panel);
        m_main->setStatusPanelText(panel, text);
        const auto* label = widgetByName<QStatusBar>(m_main.get(), "StatusBar1")
                                ->findChild<QLabel*>(QStringLiteral("StatusBar1Panel%1").arg(panel));
        QVERIFY(label);
        const int needed = widthOf(label, text);
        const int available = labelRoom(label);
        m_main->setStatusPanelText(panel, before);
        QVERIFY2(needed <= available, qPrintable(describe(label, text, needed, available)));
    }
};

QTEST_MAIN(TestFixedTexts)
#include "tst_fixedtexts.moc"
