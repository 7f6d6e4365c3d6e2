#pragma once

#include <QString>
#include <QStringList>

namespace ondrel {

struct SearchWordsResult {
    bool found = false;
    QString words;
};

// The words of a search engine's result address (Google, Live, MSN, Ask, AltaVista, Yahoo,
// the MSDN library, Bing, Baidu), decoded; none for other addresses and blank pages.
SearchWordsResult SearchWordsFromURL(const QString &address);

// The words of a search text, split like a comma-separated list: items are separated by
// commas or white space, double quotes group an item holding spaces ("" is a quote in it).
// Empty items are left out.
QStringList SplitSearchWords(const QString &text);

}  // namespace ondrel
