// The message table: the built-in English texts, a text replaced at run time and reset, the
// change announced for retranslation, and Msg reading the table installed for the process.

#include "i18n/Messages.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ondrel;

class TestMessages : public QObject {
    Q_OBJECT

private slots:
    // Installing nullptr after every test means each test starts with no table installed, so Msg
    // reads the built-in English texts until a test installs its own table.
    void cleanup() { InstallMessageTable(nullptr); }

    // Each row pairs a key with the text it should give. A key with no built-in text comes back
    // unchanged as the text. Keys are matched with their exact case, so "ckr_btnyes" gives
    // "ckr_btnyes" rather than "Yes". An empty key gives an empty text.
    void builtInTexts_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("a question") << QByteArray("CKR_CloseAllPageMsg") << "Are you sure you want to close all tabs?";
        QTest::newRow("a button") << QByteArray("CKR_BtnYes") << "Yes";
        QTest::newRow("with a placeholder") << QByteArray("CKR_AlwaysCheckDefaultBrowser")
                                            << "&Always perform this check when starting %s?";
        QTest::newRow("an unknown key gives the key") << QByteArray("CKR_NoSuchText") << "CKR_NoSuchText";
        QTest::newRow("keys are exact") << QByteArray("ckr_btnyes") << "ckr_btnyes";
        QTest::newRow("an empty key") << QByteArray("") << "";
    }
    // The same text must come from three places: Msg with no table installed, a fresh table read
    // directly, and Msg once that table is installed. A new table therefore starts with exactly
    // the built-in texts.
    void builtInTexts() {
        QFETCH(QByteArray, key);
        QFETCH(QString, text);
        QCOMPARE(Msg(key.constData()), text);  // nothing installed
        MessageTable table;
        QCOMPARE(table.text(key.constData()), text);
        InstallMessageTable(&table);
        QCOMPARE(Msg(key.constData()), text);
    }

    // The failure message names the key that failed, which might have an empty text or a text
    // equal to its own key. A null key must give an empty QString instead of being read.
    void everyBuiltInKeyHasAText() {
        const QList<QByteArray> keys = MessageTable::builtInKeys();
        QVERIFY(keys.contains("CKR_LoadingDoc"));
        MessageTable table;
        for (const QByteArray &key : keys) {
            const QString text = table.text(key.constData());
            QVERIFY2(!text.isEmpty() && text != QLatin1String(key), key.constData());
        }
        QCOMPARE(Msg(nullptr), QString());
    }

    void aReplacedTextIsReadAndResetRestoresIt() {
        MessageTable table;
        InstallMessageTable(&table);
        QSignalSpy changed(&table, &MessageTable::changed);
        // The revision is read after installing, so the counts below measure only this test's
        // changes.
        const int start = table.revision();

        table.setText("CKR_BtnYes", QStringLiteral("Ja"));
        table.setText("CKR_NoSuchText", QStringLiteral("Neu"));  // a language may bring texts of its own
        QCOMPARE(Msg("CKR_BtnYes"), QStringLiteral("Ja"));
        QCOMPARE(Msg("CKR_NoSuchText"), QStringLiteral("Neu"));
        QCOMPARE(Msg("CKR_BtnNo"), QStringLiteral("No"));  // the others stay
        // Each of the two new texts emits changed once and raises the revision by one, so both
        // counters have risen by 2.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(table.revision(), start + 2);

        table.setText("CKR_BtnYes", QStringLiteral("Ja"));  // the same text again
        // Setting a text equal to the current one emits nothing and leaves the revision unchanged.
        QCOMPARE(changed.count(), 2);

        // A single reset drops both replaced texts but emits changed only once, so the count goes
        // from 2 to 3. The key with no built-in text falls back to the key itself.
        table.reset();
        QCOMPARE(Msg("CKR_BtnYes"), QStringLiteral("Yes"));
        QCOMPARE(Msg("CKR_NoSuchText"), QStringLiteral("CKR_NoSuchText"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(table.revision(), start + 3);

        table.reset();  // already built-in
        // Resetting a table that already holds only built-in texts emits nothing.
        QCOMPARE(changed.count(), 3);
    }

    // Only the installed table is read; a table destroyed while installed leaves the built-in texts.
    void msgReadsTheInstalledTable() {
        // first is held in a unique_ptr so that it can be destroyed partway through the test.
        auto first = std::make_unique<MessageTable>();
        MessageTable second;
        first->setText("CKR_BtnOk", QStringLiteral("first"));
        second.setText("CKR_BtnOk", QStringLiteral("second"));
        // Neither table is installed yet, so the built-in "Ok" is read.
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("Ok"));
        InstallMessageTable(first.get());
        QCOMPARE(InstalledMessageTable(), first.get());
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("first"));
        InstallMessageTable(&second);
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("second"));
        first.reset();  // not installed: the installed one stays
        QCOMPARE(InstalledMessageTable(), &second);

        auto third = std::make_unique<MessageTable>();
        third->setText("CKR_BtnOk", QStringLiteral("third"));
        InstallMessageTable(third.get());
        // Destroying the installed table clears the installation. InstalledMessageTable then
        // returns nullptr instead of a dangling pointer.
        third.reset();
        QCOMPARE(InstalledMessageTable(), nullptr);
        QCOMPARE(Msg("CKR_BtnOk"), QStringLiteral("Ok"));
    }
};

ONDREL_TEST_MAIN(TestMessages)
#include "tst_messages.moc"
