/*
 * Gives each test process a private profile: a fresh folder under the system temp path that holds
 * HOME and the XDG folders, plus the offscreen platform and engine flags. The folder is removed
 * again on destruction.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace ondrel::test {

namespace {

void setVariable(const char *name, const QString &value) { ::setenv(name, QFile::encodeName(value).constData(), 1); }

}  // namespace

TestEnvironment::TestEnvironment() {
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/ondrel-test-XXXXXX"));
    // mkdtemp replaces the six X's with a unique suffix in place; if it fails, m_root stays empty.
    if (char *made = ::mkdtemp(pattern.data())) m_root = QFile::decodeName(made);
    const struct {
        const char *variable;
        const char *folder;
    } folders[] = {{"HOME", "home"},
                   {"XDG_CONFIG_HOME", "home/.config"},
                   {"XDG_DATA_HOME", "home/.local/share"},
                   {"XDG_CACHE_HOME", "home/.cache"},
                   {"XDG_STATE_HOME", "home/.local/state"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto &f : folders) {
        const QString path = m_root + QLatin1Char('/') + QLatin1String(f.folder);
        QDir().mkpath(path);
        // Owner-only access, which the XDG rules require of XDG_RUNTIME_DIR.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Inherited values are overwritten, so this process sees only the temporary folders.
        setVariable(f.variable, path);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_SESSION_ID", "test", 1);
    if (::getuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS",
             "--disable-gpu --disable-background-networking --disable-component-update --no-first-run", 0);
}

TestEnvironment::~TestEnvironment() {
    // Setting ONDREL_KEEP_TEST_HOME to any non-empty value leaves the folder in place for
    // inspection.
    if (!m_root.isEmpty() && qEnvironmentVariableIsEmpty("ONDREL_KEEP_TEST_HOME")) QDir(m_root).removeRecursively();
}

}  // namespace ondrel::test
