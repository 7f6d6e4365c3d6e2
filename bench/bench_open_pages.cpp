// The program's own cost of opening a list of 30 or 300 pages: records, tabs, child windows, page
// hosts and the loads started from the event loop, with an engine that does no work of its own.
// Engine time is measured side by side with other browsers, not here.

#include "BenchMain.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/FakeEngine.h"
#include "support/ScriptedQuestions.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ondrel;

ondrel::TkrWebBrowser *fakeHost(QWidget *parent) { return new TkrWebBrowser(parent, new test::FakeEngine); }

QStringList addresses(int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i) list << QStringLiteral("http://127.0.0.1:9/page?id=%1").arg(i);
    return list;
}

// state.range(0): 0 tabs, 1 child windows; state.range(1): pages in the list; state.range(2): 1
// tabs in several rows.
void OpenPageList(benchmark::State &state) {
    QTemporaryDir dir;
    RegistryHive hive(dir.filePath(QStringLiteral("registry.sqlite")));
    TkrSettings settings(hive);
    test::ScriptedQuestions questions(true);
    settings.SetTabsMultiLine(state.range(2) == 1);
    const QStringList urls = addresses(int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        QWidget window;
        window.resize(1280, 800);
        auto pages =
            std::make_unique<PageArea>(settings, questions, state.range(0) == 1, PageArea::Services{&fakeHost, {}}, &window);
        pages->resize(window.size());
        window.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        benchmark::DoNotOptimize(pages->OpenUrlList(urls));
        // The loads start from the event loop, one per turn.
        for (int turn = 0; turn < urls.size() + 2; ++turn) QCoreApplication::processEvents();

        state.PauseTiming();
        if (pages->PageCount() != urls.size()) state.SkipWithError("not every page opened");
        pages.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(OpenPageList)
    ->ArgNames({"childWindows", "pages", "multiLine"})
    ->Args({0, 30, 0})
    ->Args({1, 30, 0})
    ->Args({0, 300, 0})
    ->Args({0, 300, 1})
    ->Args({1, 300, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

ONDREL_WIDGETS_BENCHMARK_MAIN()
