#pragma once

#include "filter/CompiledFilter.h"
#include "common/RequestFilter.h"

#include <QObject>
#include <QString>

#include <memory>

namespace ondrel {

class TkrSettings;

// The content filter: decides for every http and https request whether it gets a substitute
// body, by the user's pattern list (exceptions first, then blocks) joined by the imported
// lists, and counts what it blocks. Widget-free; the engine asks it through RequestFilter.
class ContentFilter : public QObject, public RequestFilter {
    Q_OBJECT
public:
    enum class Verdict { Pass, Excepted, Blocked };
    struct Decision {
        Verdict verdict = Verdict::Pass;
        // The pattern-list entry that blocked (empty for a checked rule), valid until the user's
        // list or the imported lists change.
        QStringView pattern;
        QString patternText() const { return pattern.toString(); }
    };

    explicit ContentFilter(TkrSettings &settings, QObject *parent = nullptr);

    SubstituteBody filterRequest(const FilterRequest &request) override;
    // The decision alone, whether the filter is on or not; counts nothing.
    Decision decide(const QString &url, const QString &pageHost, ResourceKind kind) const;
    static SubstituteBody bodyFor(const QString &url);

    void setLists(std::shared_ptr<const CompiledFilterLists> lists);
    const std::shared_ptr<const CompiledFilterLists> &lists() const { return m_lists; }

Q_SIGNALS:
    void blocked(const QString &url);

private:
    TkrSettings &m_settings;
    std::shared_ptr<const CompiledFilterLists> m_lists;
};

}  // namespace ondrel
