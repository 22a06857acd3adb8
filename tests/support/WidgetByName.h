#pragma once

#include <QObject>
#include <QString>
#include <QTest>

// The child of `root` that the form names so, of that type: tests reach a window's controls as a person sees
// them, by name, not through the window's members. A missing one fails the test, naming it, and comes back
// null.
template <class T> T* widget(const QObject* root, const char* name)
{
    T* found = root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        QTest::qFail(
            qPrintable(QStringLiteral("no %1 named \"%2\" in the window")
                           .arg(QLatin1String(T::staticMetaObject.className()), QLatin1String(name))),
            __FILE__, __LINE__);
    return found;
}
