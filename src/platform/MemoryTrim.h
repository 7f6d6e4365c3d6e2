#pragma once

#include <QObject>
#include <QTimer>

namespace ondrel {

// Keeps the heap from holding on to memory that pages used while they were open: blocks of
// kLargeBlockBytes and more get pages of their own, given back the moment they are freed. The C
// library raises that bound by itself each time such a block is freed (up to 32 MB), after which
// a closed page's large buffers land in the shared heap, where the small long-lived allocations
// made meanwhile pin them. Called once, before anything allocates much.
void KeepLargeBlocksApart();
inline constexpr int kLargeBlockBytes = 128 * 1024;

// Gives freed heap memory back to the system now and every 30 seconds while switched on.
class MemoryTrim : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 30000;

    explicit MemoryTrim(QObject *parent = nullptr);
    void setEnabled(bool on);
    bool isEnabled() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    // The period between trims; kIntervalMs unless changed (tests use a short one).
    void setInterval(int ms) { m_timer.setInterval(ms); }
    int trimCount() const { return m_trims; }

private:
    void trim();

    QTimer m_timer;
    int m_trims = 0;
};

}  // namespace ondrel
