#pragma once

#include <QObject>
#include <QTimer>

namespace ondrel {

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
