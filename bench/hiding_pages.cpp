// How long a page takes to load with the content filter's element hiding in force, in the real
// engine, for the published EasyList and EasyPrivacy and for two pathological lists: 31 MB of
// generic hiding rules, and the same with 20,000 site exceptions. Prints the median and the
// slowest of the loads for each, beside the same page with no hiding at all.
//
// Usage: hiding_pages [loads per list, default 15]

#include "filter/AdblockList.h"
#include "filter/CompiledFilter.h"
#include "filter/ContentControlPart.h"
#include "host/ZTWebBrowser.h"
#include "host/EngineProfile.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/PublishedFilterLists.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

using namespace ondrel;

// Generic rules of about 20 characters each up to `bytes`, then `exceptions` site exceptions.
QString pathologicalList(qsizetype bytes, int exceptions) {
    QString text = QStringLiteral("[Adblock Plus 2.0]\n");
    text.reserve(bytes + exceptions * 40);
    for (int i = 0; text.size() < bytes; ++i) text += QStringLiteral("##.advert-box-%1\n").arg(i);
    for (int i = 0; i < exceptions; ++i) text += QStringLiteral("site%1.example#@#.advert-box-%1\n").arg(i);
    return text;
}

struct Scenario {
    const char *name;
    QList<AdblockList> lists;
};

// Milliseconds from asking for the page to its document being complete, in the one open page
// (a new page would add the start of a renderer process to every load).
double loadOnce(PageArea &pages, const QString &url) {
    QSignalSpy complete(&pages, &PageArea::documentComplete);
    QElapsedTimer timer;
    timer.start();
    if (pages.PageCount() == 0) pages.OpenPage(url, true, LoadKind::Navigate, false);
    else pages.ActivePageBrowser()->Navigate(url);
    if (!ondrel::test::waitUntil([&] { return !complete.isEmpty(); }, 120000))
        std::fprintf(stderr, "hiding_pages: %s did not load\n", qPrintable(url));
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
    test::TestEnvironment environment;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int loads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    test::TestHttpServer server;
    if (!server.listen()) return 1;
    server.setPage(QStringLiteral("/page"), "<title>page</title><body><h1>A page</h1><div class=\"advert-box-7\">ad</div><p>" +
                                                QByteArray(4000, 'x') + "</p></body>");
    QTemporaryDir dir;
    RegistryHive hive(dir.filePath(QStringLiteral("registry.sqlite")));
    TkrSettings settings(hive);
    test::ScriptedQuestions questions(true);
    EngineProfile profile;
    QWidget window;
    window.resize(1000, 700);
    PageArea pages(settings, questions, false, {profile.pageHostFactory(), {}}, &window);
    pages.resize(1000, 700);
    window.show();

    const QString easyList = test::readPublishedList(QStringLiteral("easylist.txt"));
    const QString easyPrivacy = test::readPublishedList(QStringLiteral("easyprivacy.txt"));
    const qsizetype huge = 31 * 1024 * 1024;
    const QList<Scenario> scenarios = {
        {"no hiding", {}},
        {"EasyList and EasyPrivacy", {AdblockList::parse(easyList), AdblockList::parse(easyPrivacy)}},
        {"31 MB of generic rules", {AdblockList::parse(pathologicalList(huge, 0))}},
        {"31 MB with 20,000 site exceptions", {AdblockList::parse(pathologicalList(huge, 20000))}},
    };
    int round = 0;
    for (const Scenario &scenario : scenarios) {
        QElapsedTimer built;
        built.start();
        const QString script = BuildHidingScript(scenario.lists);
        const double buildMs = double(built.nsecsElapsed()) / 1e6;
        profile.setDocumentScript(QLatin1String(ContentControlPart::kHidingScriptName), script);
        loadOnce(pages, server.url(QStringLiteral("/page?warm")).toString());
        QList<double> times;
        for (int i = 0; i < loads; ++i)
            times << loadOnce(pages, server.url(QStringLiteral("/page?%1.%2").arg(++round).arg(i)).toString());
        std::sort(times.begin(), times.end());
        std::printf("%-36s script %6.2f MB, built in %7.1f ms; load median %7.1f ms, slowest %7.1f ms (%d loads)\n",
                    scenario.name, double(script.size()) * 2 / 1e6, buildMs, times.at(times.size() / 2), times.last(), loads);
        std::fflush(stdout);
    }
    return 0;
}
