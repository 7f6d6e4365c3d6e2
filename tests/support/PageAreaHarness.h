#pragma once

#include "host/EngineProfile.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace ondrel::test {

// The engine profile the tests' real pages share, made on first use; it lives while the process
// does, as the program's own does.
inline EngineProfile &sharedEngine() {
    static EngineProfile profile;
    return profile;
}

// A page area in a shown window of its own, over settings in a temporary hive, with questions
// answered from a script. Settings the page area reads when it is made are set between the
// harness's creation and start(); bars go into the window's layout, before it is shown (make(),
// then show()) when the test needs them visible from the start.
class PageAreaHarness {
public:
    struct Options {
        bool childWindows = false;
        // Without a host factory, pages are real engine pages of sharedEngine().
        PageArea::Services services = {};
        QSize size{800, 600};
    };

    explicit PageAreaHarness(bool answerYes = true) : m_questions(answerYes) {}
    ~PageAreaHarness() { close(); }
    PageAreaHarness(const PageAreaHarness &) = delete;
    PageAreaHarness &operator=(const PageAreaHarness &) = delete;

    // Makes and shows the window with its page area, in place of any made before.
    PageArea &start() { return start(Options()); }
    PageArea &start(Options options) {
        PageArea &pages = make(std::move(options));
        show();
        return pages;
    }
    // Makes the window with its page area without showing it, for bars the test adds first.
    PageArea &make() { return make(Options()); }
    PageArea &make(Options options) {
        close();
        if (!options.services.hostFactory) options.services.hostFactory = sharedEngine().pageHostFactory();
        m_window = std::make_unique<QMainWindow>();
        auto *client = new QWidget;
        m_layout = new QVBoxLayout(client);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        m_pages = new PageArea(m_hive.settings(), m_questions, options.childWindows, std::move(options.services));
        m_layout->addWidget(m_pages);
        m_window->setCentralWidget(client);
        m_window->resize(options.size);
        return *m_pages;
    }
    void show() {
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) qWarning("the page area's window was never shown");
    }

    PageArea &pages() const { return *m_pages; }
    QMainWindow &window() const { return *m_window; }
    QVBoxLayout &layout() const { return *m_layout; }
    RegistryHive &hive() { return m_hive.hive(); }
    TkrSettings &settings() { return m_hive.settings(); }
    ScriptedQuestions &questions() { return m_questions; }
    // The hive's temporary folder, and paths in it for the test's other files.
    QString folder() const { return m_hive.path(); }
    QString filePath(const QString &name) const { return m_hive.filePath(name); }

    // Waits until no page loads.
    bool waitIdle(int timeoutMs = 60000) const {
        return waitUntil([this] { return !m_pages->IsLoading(); }, timeoutMs);
    }
    // Opens the address in a new active page and waits until it has loaded; null when it did not.
    TkrWebBrowser *open(const QString &address) {
        TkrWebBrowser *page = m_pages->OpenPage(address, true, LoadKind::Navigate, false);
        return waitIdle() ? page : nullptr;
    }

    // Closes the window with its pages; the hive and its folder stay.
    void close() {
        m_window.reset();
        m_pages = nullptr;
        m_layout = nullptr;
        // Pages and their engines are deleted later; they go before the settings they read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    TempHive m_hive;
    ScriptedQuestions m_questions;
    std::unique_ptr<QMainWindow> m_window;
    QVBoxLayout *m_layout = nullptr;
    PageArea *m_pages = nullptr;
};

}  // namespace ondrel::test
