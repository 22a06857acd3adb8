#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

// A window's widget found the way a test reaches it: by its objectName, as the form names it. The windows
// keep their forms private, so a renamed or missing widget ends the test run here, with both names, rather
// than as a null pointer somewhere inside a check.
template <typename T> T* widgetByName(const QObject* root, const char* name)
{
    T* found = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found) {
        qFatal("no %s named \"%s\" under \"%s\"", T::staticMetaObject.className(), name,
            root ? qPrintable(root->objectName()) : "(none)");
    }
    return found;
}
