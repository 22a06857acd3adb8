#pragma once

#include "database/Tdm.h"
#include "login/TFrmLogin.h"
#include "support/WidgetByName.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// What the login window tests with and without a server share: typing, and the window ready for a new
// attempt.
namespace LoginWindowChecks {

inline void typeCredentials(TFrmLogin& window, const QString& login, const QString& password)
{
    widget<QLineEdit>(&window, "cxtxtdtLogin")->setText(login);
    widget<QLineEdit>(&window, "cxtxtdtSenha")->setText(password);
}

inline void verifyReadyAndEmpty(TFrmLogin& window)
{
    QVERIFY(window.isVisible());
    QVERIFY(!widget<QFrame>(&window, "Panel1")->isVisible());
    QVERIFY(widget<QLineEdit>(&window, "cxtxtdtLogin")->isEnabled());
    QVERIFY(widget<QLineEdit>(&window, "cxtxtdtSenha")->isEnabled());
    QVERIFY(widget<QPushButton>(&window, "btnSpbLogin")->isEnabled());
    QCOMPARE(widget<QLineEdit>(&window, "cxtxtdtLogin")->text(), QString());
    QCOMPARE(widget<QLineEdit>(&window, "cxtxtdtSenha")->text(), QString());
    QTRY_COMPARE(QApplication::focusWidget(), widget<QLineEdit>(&window, "cxtxtdtLogin"));
    QVERIFY(!dm->Logado);
    QCOMPARE(dm->CabecalhoContador, QString());
}

}
