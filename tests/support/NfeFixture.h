#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <functional>

// The fixture notes of tests/data/nfe, and notes of any length made from one: its first item repeated.
namespace NfeFixture {

// The fixture file `name`, as stored; a missing one ends the run, since the test could prove nothing.
inline QByteArray read(const QString& name)
{
    QFile file(qEnvironmentVariable("QUELBOR_TEST_DATA") + QStringLiteral("/nfe/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("fixture %s not found: run the test through ctest, which sets QUELBOR_TEST_DATA",
            qPrintable(name));
    }
    return file.readAll();
}

// The note with its items replaced by `count` copies of its first, item i numbered i, with the product code
// and description given for it (an empty function keeps the first item's).
inline QByteArray withItems(const QByteArray& xml, int count, const std::function<QByteArray(int)>& code,
    const std::function<QByteArray(int)>& description)
{
    const qsizetype first = xml.indexOf("<det ");
    const qsizetype end = xml.lastIndexOf("</det>") + 6;
    const QByteArray item = xml.mid(first, xml.indexOf("</det>", first) + 6 - first);
    const QByteArray number = QRegularExpression(QStringLiteral("nItem=\"\\d+\""))
                                  .match(QString::fromUtf8(item))
                                  .captured()
                                  .toUtf8();
    const auto replaceText = [](QByteArray& copy, const QByteArray& element, const QByteArray& text) {
        const qsizetype at = copy.indexOf("<" + element + ">") + element.size() + 2;
        copy.replace(at, copy.indexOf("</" + element + ">") - at, text);
    };
    QByteArray items;
    for (int i = 1; i <= count; ++i) {
        QByteArray copy = item;
        copy.replace(number, "nItem=\"" + QByteArray::number(i) + '"');
        if (code)
            replaceText(copy, "cProd", code(i));
        if (description)
            replaceText(copy, "xProd", description(i));
        items += copy;
    }
    return xml.left(first) + items + xml.mid(end);
}

}
