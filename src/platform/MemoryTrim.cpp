/*
 * Sets the C library's large-block threshold and calls malloc_trim from a timer, counting each
 * trim so callers can see that it ran.
 */
#include "MemoryTrim.h"

#include <malloc.h>

namespace ondrel {

void KeepLargeBlocksApart() { ::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes); }

MemoryTrim::MemoryTrim(QObject *parent) : QObject(parent) {
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &MemoryTrim::trim);
}

void MemoryTrim::setEnabled(bool on) {
    // A call with the current state does nothing, so switching on twice does not trim twice.
    if (on == m_timer.isActive()) return;
    if (on) {
        trim();
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void MemoryTrim::trim() {
    ::malloc_trim(0);
    ++m_trims;
}

}  // namespace ondrel
