// What the application-wide input filter adds to every input event, with 300 pages open: a
// pointer move over the active page (the commonest event), a gesture stroke, and a key press
// in another control. Each is measured with the filter and without it; the difference is the
// filter's share. The pages run on a stand-in engine, so only the program's own work is timed.

#include "BenchMain.h"
#include "common/CommandRegistry.h"
#include "gestures/InputFilter.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/FakeEngine.h"
#include "support/ScriptedQuestions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ondrel;

constexpr int kPages = 300;

// A stand-in engine with a view and an inner widget, as the real one has.
class ViewEngine : public test::FakeEngine {
public:
    ViewEngine() : m_view(new QWidget) { (new QWidget(m_view))->resize(800, 600); }
    ~ViewEngine() override { delete m_view.data(); }
    QWidget *widget() const override { return m_view; }
    QWidget *inner() const { return m_view->findChild<QWidget *>(); }

private:
    QPointer<QWidget> m_view;
};

struct Window {
    QTemporaryDir folder;
    std::unique_ptr<RegistryHive> hive;
    std::unique_ptr<TkrSettings> settings;
    test::ScriptedQuestions questions{true};
    QMainWindow window;
    CommandRegistry commands;
    PageArea *pages = nullptr;
    QLineEdit *edit = nullptr;
    InputFilter *filter = nullptr;

    Window() {
        hive = std::make_unique<RegistryHive>(folder.filePath(QStringLiteral("registry.sqlite")));
        settings = std::make_unique<TkrSettings>(*hive);
        settings->SetMN_ShowTrails(false);
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        edit = new QLineEdit;
        layout->addWidget(edit);
        pages = new PageArea(*settings, questions, false,
                             {[](QWidget *parent) { return new TkrWebBrowser(parent, new ViewEngine); }, {}, nullptr});
        layout->addWidget(pages);
        window.setCentralWidget(central);
        for (int i = 0; i < kPages; ++i)
            pages->OpenPage(QStringLiteral("http://example.com/%1").arg(i), true, LoadKind::Navigate, false);
        filter = new InputFilter(window, *pages, *settings, commands);
    }

    QWidget *pageInner() const { return static_cast<ViewEngine *>(pages->ActivePageBrowser()->Engine())->inner(); }
    void useFilter(bool on) {
        qApp->removeEventFilter(filter);
        if (on) qApp->installEventFilter(filter);
    }
};

Window &window() {
    static Window instance;
    return instance;
}

void send(QWidget *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void MoveOverPage(benchmark::State &state) {
    Window &w = window();
    w.useFilter(state.range(0) != 0);
    QWidget *target = w.pageInner();
    int x = 0;
    for (auto _ : state) send(target, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(100 + (x++ & 63), 100));
    w.useFilter(true);
}
BENCHMARK(MoveOverPage)->Arg(0)->Arg(1)->ArgName("filter");

void GestureStroke(benchmark::State &state) {
    Window &w = window();
    w.useFilter(state.range(0) != 0);
    QWidget *target = w.pageInner();
    send(target, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(300, 300));
    int i = 0;
    for (auto _ : state) {
        // Strokes of 20 pixels, right and left in turn; a new press once the path is full.
        if (++i % 10 == 0) send(target, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(300, 300));
        send(target, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPoint(i % 2 ? 320 : 300, 300));
    }
    w.useFilter(true);
}
BENCHMARK(GestureStroke)->Arg(0)->Arg(1)->ArgName("filter");

void KeyInAnotherControl(benchmark::State &state) {
    Window &w = window();
    w.useFilter(state.range(0) != 0);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(w.edit, &press);
    }
    w.useFilter(true);
}
BENCHMARK(KeyInAnotherControl)->Arg(0)->Arg(1)->ArgName("filter");

}  // namespace

ONDREL_WIDGETS_BENCHMARK_MAIN()
