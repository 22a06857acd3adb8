/*
 * Reaches the login window's edits, button and panel by name, to fill in an attempt or to check
 * the state after a refused one; the check also reads the global dm, which must exist by then.
 */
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
    widgetByName<QLineEdit>(&window, "cxtxtdtLogin")->setText(login);
    widgetByName<QLineEdit>(&window, "cxtxtdtSenha")->setText(password);
}

// A failed check returns from this function only: the failure is recorded, but the calling test
// runs on.
inline void verifyReadyAndEmpty(TFrmLogin& window)
{
    QVERIFY(window.isVisible());
    QVERIFY(!widgetByName<QFrame>(&window, "Panel1")->isVisible());
    QVERIFY(widgetByName<QLineEdit>(&window, "cxtxtdtLogin")->isEnabled());
    QVERIFY(widgetByName<QLineEdit>(&window, "cxtxtdtSenha")->isEnabled());
    QVERIFY(widgetByName<QPushButton>(&window, "btnSpbLogin")->isEnabled());
    QCOMPARE(widgetByName<QLineEdit>(&window, "cxtxtdtLogin")->text(), QString());
    QCOMPARE(widgetByName<QLineEdit>(&window, "cxtxtdtSenha")->text(), QString());
    // Focus can arrive with a later event, so this one check waits and retries.
    QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(&window, "cxtxtdtLogin"));
    QVERIFY(!dm->Logado);
    QCOMPARE(dm->CabecalhoContador, QString());
}

}
