// Translating: reading a language file, and translating a main window that holds many pages
// (each page a handful of unnamed widgets) besides its named commands. Run offscreen:
// QT_QPA_PLATFORM=offscreen bench/bench_translation

#include "BenchMain.h"
#include "i18n/BuiltInTexts.h"
#include "i18n/LanguageFile.h"
#include "i18n/TkrTrans.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace ondrel::bench {

namespace {

QByteArray germanFile() {
    QFile file(QStringLiteral(ONDREL_LANGUAGES_DIR "/german.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window named like the main window: every built-in command of it, and pages of unnamed parts.
std::unique_ptr<QWidget> mainWindowWith(int pages) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("FrmMain"));
    for (const QString &name : BuiltInLanguage().names(QStringLiteral("FrmMain"))) {
        auto *action = new QAction(window.get());
        action->setObjectName(name);
    }
    auto *layout = new QVBoxLayout(window.get());
    for (int i = 0; i < pages; ++i) {
        auto *page = new QWidget;
        for (int part = 0; part < 12; ++part) new QLabel(QStringLiteral("part"), page);
        layout->addWidget(page);
    }
    return window;
}

void BM_ParseLanguageFile(benchmark::State &state) {
    const QByteArray bytes = germanFile();
    for (auto _ : state) benchmark::DoNotOptimize(LanguageFile::parse(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseLanguageFile);

void BM_TranslateMainWindow(benchmark::State &state) {
    const auto window = mainWindowWith(int(state.range(0)));
    const TkrTrans german(LanguageFile::parse(germanFile()));
    const TkrTrans english(BuiltInLanguage());
    bool toGerman = true;
    for (auto _ : state) {
        (toGerman ? german : english).TranslateComponents(*window);
        toGerman = !toGerman;
    }
    state.counters["components"] = double(window->findChildren<QObject *>().size());
}
BENCHMARK(BM_TranslateMainWindow)->Arg(1)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ondrel::bench

ONDREL_WIDGETS_BENCHMARK_MAIN()
