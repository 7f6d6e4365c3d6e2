#pragma once

// Shared pieces of the fuzz targets: the input as bytes or text, a scratch folder for readers
// that take a path, and a check that stops the run with a message when a property fails.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ondrel::fuzz {

inline QByteArray bytesOf(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The folder lives as long as the process; each input overwrites the files in it.
inline QString scratchFile(const QString &name, const QByteArray &content) {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ondrel-fuzz-XXXXXX"));
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// A failed property ends the run like a crash, so that libFuzzer keeps the input.
inline void require(bool condition, const char *what) {
    if (condition) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace ondrel::fuzz
