#pragma once

#include "database/Tdm.h"
#include "login/TFrmLogin.h"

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
    window.cxtxtdtLogin->setText(login);
    window.cxtxtdtSenha->setText(password);
}

inline void verifyReadyAndEmpty(TFrmLogin& window)
{
    QVERIFY(window.isVisible());
    QVERIFY(!window.Panel1->isVisible());
    QVERIFY(window.cxtxtdtLogin->isEnabled());
    QVERIFY(window.cxtxtdtSenha->isEnabled());
    QVERIFY(window.btnSpbLogin->isEnabled());
    QCOMPARE(window.cxtxtdtLogin->text(), QString());
    QCOMPARE(window.cxtxtdtSenha->text(), QString());
    QTRY_COMPARE(QApplication::focusWidget(), window.cxtxtdtLogin);
    QVERIFY(!dm->Logado);
    QCOMPARE(dm->CabecalhoContador, QString());
}

}
