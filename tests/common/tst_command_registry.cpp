// The command registry: commands by name, each registered once, an unknown name reported.

#include "common/CommandRegistry.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ondrel;

// Each test builds its own CommandRegistry, so no registration carries over from one test to the
// next.
class CommandRegistryTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<QAction> command(const char *name, int *runs) {
        // The caller owns the returned action, and the counter behind runs must outlive it, since
        // every trigger increments it through the captured pointer.
        auto action = std::make_unique<QAction>();
        action->setObjectName(QLatin1String(name));
        QObject::connect(action.get(), &QAction::triggered, [runs] { ++*runs; });
        return action;
    }

private Q_SLOTS:
    void findsAndRunsByName() {
        CommandRegistry registry;
        int runs = 0;
        auto back = command("actView_GoTo_Back", &runs);
        QVERIFY(registry.Register(back.get()));
        QCOMPARE(registry.Find(QStringLiteral("actView_GoTo_Back")), back.get());
        // Run triggers the action synchronously: the count reads 1 right after the call, with no
        // event loop turned.
        QVERIFY(registry.Run(QStringLiteral("actView_GoTo_Back")));
        QCOMPARE(runs, 1);
        back->setEnabled(false);
        QVERIFY(!registry.Run(QStringLiteral("actView_GoTo_Back")));  // a disabled command does not run
        QCOMPARE(runs, 1);
    }

    void unknownNameIsReported() {
        CommandRegistry registry;
        QSignalSpy unknown(&registry, &CommandRegistry::unknownCommand);
        // Each ignoreMessage covers one occurrence of the message, so it is set again before Run;
        // Find and Run each log it and each emit unknownCommand, which gives the spy its count of
        // 2.
        QTest::ignoreMessage(QtCriticalMsg, "ondrel: unknown command \"actNo_Such\"");
        QVERIFY(!registry.Find(QStringLiteral("actNo_Such")));
        QTest::ignoreMessage(QtCriticalMsg, "ondrel: unknown command \"actNo_Such\"");
        QVERIFY(!registry.Run(QStringLiteral("actNo_Such")));
        QCOMPARE(unknown.size(), 2);
        // The signal's first argument is the name that was asked for.
        QCOMPARE(unknown.at(0).at(0).toString(), QStringLiteral("actNo_Such"));
        QVERIFY(!registry.Contains(QStringLiteral("actNo_Such")));  // asking whether it exists is quiet
    }

    void unknownNamesAskedAreKept() {
        CommandRegistry registry;
        int runs = 0;
        auto late = command("actLate", &runs);
        QCOMPARE(registry.UnknownNamesAsked(), QStringList());
        QTest::ignoreMessage(QtCriticalMsg, "ondrel: unknown command \"actNever\"");
        registry.Run(QStringLiteral("actNever"));
        QTest::ignoreMessage(QtCriticalMsg, "ondrel: unknown command \"actLate\"");
        registry.Find(QStringLiteral("actLate"));
        registry.Contains(QStringLiteral("actOptional"));  // asking whether it exists is no fault
        // Registered after it was asked for: its caller got nothing, so it stays a fault.
        QVERIFY(registry.Register(late.get()));
        QCOMPARE(registry.Find(QStringLiteral("actLate")), late.get());
        // The names come back sorted, not in the order asked: "actNever" was asked before
        // "actLate". "actOptional", which was only passed to Contains, is absent.
        QCOMPARE(registry.UnknownNamesAsked(), (QStringList{QStringLiteral("actLate"), QStringLiteral("actNever")}));
    }

    void aNameIsTakenOnce() {
        CommandRegistry registry;
        int runs = 0;
        auto first = command("actFile_Exit", &runs);
        auto second = command("actFile_Exit", &runs);
        auto nameless = command("", &runs);
        QVERIFY(registry.Register(first.get()));
        QTest::ignoreMessage(QtCriticalMsg,
                             "ondrel: command \"actFile_Exit\" cannot be registered (no name or registered twice)");
        // The rejected duplicate leaves the first registration in place, as the Find below shows.
        QVERIFY(!registry.Register(second.get()));
        QTest::ignoreMessage(QtCriticalMsg, "ondrel: command \"\" cannot be registered (no name or registered twice)");
        // An empty object name is refused the same way, with the same message and an empty name in
        // it.
        QVERIFY(!registry.Register(nameless.get()));
        QCOMPARE(registry.Find(QStringLiteral("actFile_Exit")), first.get());
    }

    void aDestroyedCommandLeaves() {
        CommandRegistry registry;
        int runs = 0;
        auto gone = command("actGone", &runs);
        registry.Register(gone.get());
        // Destroying the action is enough for the registry to drop it; the test makes no call to
        // the registry to remove it.
        gone.reset();
        QVERIFY(!registry.Contains(QStringLiteral("actGone")));
        QCOMPARE(registry.Names(), QStringList());
    }
};

ONDREL_TEST_MAIN(CommandRegistryTest)
#include "tst_command_registry.moc"
