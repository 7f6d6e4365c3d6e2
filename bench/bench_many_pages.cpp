// The program's own cost of what a person does with 300 open pages: stepping through the tabs,
// closing the pages one by one and all at once, and keeping the crash-recovery entry up to date
// while the pages load (each also with 30 pages, to show how the costs grow). The engine does no work of its own; the page
// commands, the page list, its views and the settings store are the real ones.

#include "BenchMain.h"
#include "commands/PageCommands.h"
#include "common/CommandRegistry.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/FakeEngine.h"
#include "support/ScriptedQuestions.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ondrel;

constexpr quint32 kWindowHandle = 1;

TkrWebBrowser *fakeHost(QWidget *parent) { return new TkrWebBrowser(parent, new test::FakeEngine); }

QStringList addresses(int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i) list << QStringLiteral("http://127.0.0.1:9/page?id=%1").arg(i);
    return list;
}

// state.range(0) of every benchmark: 0 tabs in one row, 1 tabs in several rows, 2 child windows.
enum Layout { OneRow = 0, SeveralRows = 1, ChildWindows = 2 };

// A window with its pages and their commands, wired as the main window wires them: the recovery
// entry is written to the settings store whenever the pages ask for it.
class Browser {
public:
    explicit Browser(Layout layout)
        : m_hive(m_dir.filePath(QStringLiteral("registry.sqlite"))), m_settings(m_hive), m_questions(true) {
        m_settings.SetTabsMultiLine(layout == SeveralRows);
        m_window.resize(1280, 800);
        pages = new PageArea(m_settings, m_questions, layout == ChildWindows, PageArea::Services{&fakeHost, {}}, &m_window);
        pages->resize(m_window.size());
        m_commands =
            std::make_unique<PageCommands>(*pages, m_settings, m_questions, m_registry, &m_window, PageCommands::Hooks{});
        QObject::connect(pages, &PageArea::recoveryEntryDue, pages,
                         [this] { m_settings.StoreWindowPages(kWindowHandle, pages->SessionText()); });
        m_window.show();
        QCoreApplication::processEvents();
    }
    ~Browser() {
        m_commands.reset();
        delete pages;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the pages and lets their loads start from the event loop.
    void open(const QStringList &urls) {
        pages->OpenUrlList(urls);
        settle(urls.size() + 2);
    }
    // Every page's engine reports its document as complete, one page per turn of the event loop.
    void completeAll() {
        for (int i = 0; i < pages->PageCount(); ++i) {
            auto *engine = static_cast<test::FakeEngine *>(pages->BrowserAt(i)->Engine());
            engine->completeNavigation(engine->navigated.value(0), QStringLiteral("Page number %1").arg(i + 1));
            QCoreApplication::processEvents();
        }
    }
    void run(const char *command) {
        m_registry.Find(QLatin1String(command))->trigger();
        QCoreApplication::processEvents();
    }
    static void settle(int turns) {
        for (int turn = 0; turn < turns; ++turn) QCoreApplication::processEvents();
    }
    // The pages of the stored recovery entry.
    QString recoveryEntry() const {
        const auto stored = m_settings.FindOrphanedPages(QStringLiteral("none"));
        return stored ? stored->pages : QString();
    }

    PageArea *pages = nullptr;

private:
    QTemporaryDir m_dir;
    RegistryHive m_hive;
    TkrSettings m_settings;
    test::ScriptedQuestions m_questions;
    CommandRegistry m_registry;
    QWidget m_window;
    std::unique_ptr<PageCommands> m_commands;
};

// state.range(1) of every benchmark: the number of pages; 30 beside 300 shows how a cost grows.
int pageCount(const benchmark::State &state) { return int(state.range(1)); }

// Activates every page once with the next-tab command, back to the first.
void StepThroughTabs(benchmark::State &state) {
    Browser browser(Layout(state.range(0)));
    browser.open(addresses(pageCount(state)));
    browser.completeAll();
    browser.pages->SetActivePage(0);
    Browser::settle(2);
    for (auto _ : state) {
        for (int i = 0; i < browser.pages->PageCount(); ++i) browser.run("actView_NextTab");
        if (browser.pages->ActivePageIndex() != 0) state.SkipWithError("the tabs did not go round once");
    }
}
BENCHMARK(StepThroughTabs)
    ->ArgNames({"layout", "pages"})
    ->ArgsProduct({{OneRow, SeveralRows, ChildWindows}, {30, 300}})
    ->Unit(benchmark::kMillisecond);

// Opens the pages, closes them with a command run the given number of times (a number of pages,
// or 1), and checks that every closed page was remembered.
void CloseWith(benchmark::State &state, const char *command, bool oncePerPage) {
    for (auto _ : state) {
        state.PauseTiming();
        Browser browser(Layout(state.range(0)));
        browser.open(addresses(pageCount(state)));
        browser.completeAll();
        state.ResumeTiming();

        for (int i = 0; i < (oncePerPage ? pageCount(state) : 1); ++i) browser.run(command);

        state.PauseTiming();
        if (browser.pages->closedPages().size() != pageCount(state) || browser.pages->PageCount() != 1)
            state.SkipWithError("not every page was closed and remembered");
        state.ResumeTiming();
    }
}

// Closes the active page with the close command until one blank page is left; every closed page
// goes to the closed-pages list and rewrites the recovery entry.
void ClosePagesOneByOne(benchmark::State &state) { CloseWith(state, "actFile_CloseCurPage", true); }
BENCHMARK(ClosePagesOneByOne)
    ->ArgNames({"layout", "pages"})
    ->ArgsProduct({{OneRow, ChildWindows}, {30, 300}})
    ->Unit(benchmark::kMillisecond);

// Closes all pages with the close-all command.
void CloseAllPages(benchmark::State &state) { CloseWith(state, "actFile_CloseAll_All", false); }
BENCHMARK(CloseAllPages)
    ->ArgNames({"layout", "pages"})
    ->ArgsProduct({{OneRow, ChildWindows}, {30, 300}})
    ->Unit(benchmark::kMillisecond);

// The 300 pages' documents complete one per turn of the event loop; every completion updates
// the tab and keeps the recovery entry up to date.
void CompleteLoads(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        Browser browser(Layout(state.range(0)));
        browser.open(addresses(pageCount(state)));
        state.ResumeTiming();

        browser.completeAll();
        Browser::settle(2);

        state.PauseTiming();
        if (!browser.pages->TabText(pageCount(state) - 1).startsWith(QLatin1String("Page number")))
            state.SkipWithError("the last page has no title");
        if (browser.recoveryEntry() != browser.pages->SessionText()) state.SkipWithError("the recovery entry is behind");
        state.ResumeTiming();
    }
}
BENCHMARK(CompleteLoads)
    ->ArgNames({"layout", "pages"})
    ->ArgsProduct({{OneRow, ChildWindows}, {30, 300}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

ONDREL_WIDGETS_BENCHMARK_MAIN()
