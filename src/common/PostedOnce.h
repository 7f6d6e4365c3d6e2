#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>

namespace ondrel {

// A call run once from the event loop however often it is asked for before then: a burst of
// changes is handled once, after the burst.
class PostedOnce {
public:
    PostedOnce(QObject *context, std::function<void()> run) : m_context(context), m_run(std::move(run)) {}

    void post() {
        if (m_posted) return;
        m_posted = true;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_posted = false;
                m_run();
            },
            Qt::QueuedConnection);
    }

private:
    QObject *m_context;
    std::function<void()> m_run;
    bool m_posted = false;
};

}  // namespace ondrel
