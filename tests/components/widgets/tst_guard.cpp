// The guard around event handlers: whatever a handler throws ends in exactly one general error report,
// captioned with the application's title, and the event loop carries on.
#include "components/core/Failure.h"
#include "components/widgets/Guard.h"
#include "components/widgets/GuardedApplication.h"
#include "components/widgets/MessageBox.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {
const QString appTitle = QStringLiteral("Manutenção Sistema Nota Eletrônica  - Quelbor");

enum class Thrown { Failure, StdException, Unknown };
}

// Throws from its own event handler, as an unguarded handler of a window would.
class ThrowingObject : public QObject
{
public:
    explicit ThrowingObject(Thrown thrown)
        : m_thrown(thrown)
    {
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throwFor(m_thrown);
        return QObject::event(event);
    }

    static void throwFor(Thrown thrown)
    {
        switch (thrown) {
        case Thrown::Failure:
            throw Failure(QStringLiteral("Tabela 'quelbor.CADASTRO' não existe"));
        case Thrown::StdException:
            throw std::runtime_error("disco cheio");
        case Thrown::Unknown:
            throw 42;
        }
    }

private:
    Thrown m_thrown;
};

class TestGuard : public QObject
{
    Q_OBJECT

    QList<MessageBox::Shown> m_boxes;

    static void throwIt(Thrown thrown) { ThrowingObject::throwFor(thrown); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(appTitle);
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
    }

    void init() { m_boxes.clear(); }

    void cleanupTestCase() { MessageBox::setHandler({}); }

    void handlerFailureIsReportedOnce_data()
    {
        QTest::addColumn<int>("thrownCase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("throughNotify"); // escapes an unguarded handler, caught by the application
        for (bool notify : { false, true }) {
            const char* way = notify ? "unguarded handler" : "guarded slot";
            QTest::addRow("failure, %s", way)
                << int(Thrown::Failure) << QStringLiteral("Tabela 'quelbor.CADASTRO' não existe") << notify;
            QTest::addRow("std::exception, %s", way)
                << int(Thrown::StdException) << QStringLiteral("disco cheio") << notify;
            QTest::addRow("unknown, %s", way)
                << int(Thrown::Unknown) << QStringLiteral("Unknown error.") << notify;
        }
    }

    void handlerFailureIsReportedOnce()
    {
        QFETCH(int, thrownCase);
        const auto thrown = Thrown(thrownCase);
        QFETCH(QString, text);
        QFETCH(bool, throughNotify);

        if (throughNotify) {
            // An event handler of its own, reached through the event loop: only the application's notify()
            // stands between it and the loop.
            ThrowingObject target(thrown);
            QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
            QTRY_COMPARE(m_boxes.size(), 1);
        } else {
            QPushButton button;
            QObject::connect(&button, &QPushButton::clicked, Guard::slot([thrown] { throwIt(thrown); }));
            button.click();
        }
        QTRY_COMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QCOMPARE(m_boxes[0].text, text);
        QCOMPARE(m_boxes[0].caption, appTitle);

        // The loop goes on: a later event is delivered and reports nothing.
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(m_boxes.size(), 1);
    }

    void handlerBoxesKeepTheirKindCaption()
    {
        MessageBox::warning(QStringLiteral("Empresa não Selecionada!"));
        MessageBox::information(QStringLiteral("Arquivo Salvo!"));
        MessageBox::error(QStringLiteral("Falha"));
        QCOMPARE(m_boxes.size(), 3);
        // The component's own captions; the program installs their Portuguese at start-up.
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Warning"));
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Information"));
        QCOMPARE(m_boxes[2].caption, QStringLiteral("Error"));
    }
};

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TestGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guard.moc"
