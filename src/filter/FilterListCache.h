#pragma once

#include "filter/CompiledFilter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace ondrel {

// The converted and indexed filter lists kept on disk, so that they are in force from the first
// request of a run instead of after a conversion of several megabytes of text. The file names
// the lists it was made from (each text's source, size and time of change): a cache of other
// lists or of changed texts is not used, and neither is one that is damaged, cut short or of
// another format (its checksum or its structure tells).
namespace FilterListCache {

// Sources and the paths of their kept texts, in the lists' order.
using Sources = QList<std::pair<QString, QString>>;

// What identifies the texts the cache was made from.
QByteArray Stamp(const Sources &sources);
// Writes the cache atomically; false when it could not be written (the lists work without it).
bool Write(const QString &path, const QByteArray &stamp, const CompiledFilterLists &lists);
// The cached lists when the file is whole and was made from exactly these texts; null otherwise.
std::shared_ptr<const CompiledFilterLists> Read(const QString &path, const QByteArray &stamp);
// The checks of Read on bytes already read (the fuzz target's entry).
std::shared_ptr<const CompiledFilterLists> FromBytes(const QByteArray &bytes, const QByteArray &stamp);

}  // namespace FilterListCache

}  // namespace ondrel
