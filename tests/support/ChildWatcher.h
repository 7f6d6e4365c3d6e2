#pragma once

#include <QChildEvent>
#include <QObject>

#include <functional>

namespace ondrel::test {

// Calls back with each child an object gets, once installed as its event filter (a drag, for
// one, is made as a child of its source).
class ChildWatcher : public QObject {
public:
    explicit ChildWatcher(std::function<void(QObject *)> onChild) : m_onChild(std::move(onChild)) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::ChildAdded) m_onChild(static_cast<QChildEvent *>(event)->child());
        return false;
    }

private:
    std::function<void(QObject *)> m_onChild;
};

}  // namespace ondrel::test
