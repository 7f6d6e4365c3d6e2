#pragma once

#include <QByteArray>
#include <QString>

// Every test process runs in a profile of its own: a fresh temporary HOME with its XDG folders,
// the offscreen platform, and the engine's sandbox off when running as root.
namespace ondrel::test {

class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    QString root() const { return m_root; }

private:
    QString m_root;
};

}  // namespace ondrel::test

// main() for a Qt Test class that needs a QApplication (widgets, the engine).
#define ONDREL_TEST_MAIN(TestClass)                                 \
    int main(int argc, char **argv) {                               \
        ondrel::test::TestEnvironment environment;                  \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        QApplication app(argc, argv);                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                    \
        TestClass test;                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return QTest::qExec(&test, argc, argv);                     \
    }
