/*
 * Keeps the state of one right-button gesture across Press, MoveTo and Finish. Each accepted
 * stroke moves the reference point and stamps the tick that Finish compares with the time-out.
 */
#include "GestureRecognizer.h"

#include <cstdlib>

namespace ondrel {

void GestureRecognizer::Press(QPoint point) {
    m_reference = point;
    m_start = point;
    m_path.clear();
    m_started = false;
}

bool GestureRecognizer::Start() {
    if (m_started) return false;
    m_started = true;
    return true;
}

QChar GestureRecognizer::Quantise(int dx, int dy) {
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    // Example: dx -40, dy 10 gives 'L'; dx 5, dy -30 gives 'U', because y grows downwards.
    if (ay < ax) return dx < 0 ? QLatin1Char('L') : QLatin1Char('R');
    if (ax < ay) return dy < 0 ? QLatin1Char('U') : QLatin1Char('D');
    return QChar();
}

GestureRecognizer::Move GestureRecognizer::MoveTo(QPoint point, quint32 tick) {
    if (m_path.size() >= kMaxLetters) return Move::Ignored;
    const int dx = point.x() - m_reference.x();
    const int dy = point.y() - m_reference.y();
    // Below the dead zone on both axes the reference stays put, so small moves add up until one
    // axis reaches 15 pixels from it.
    if (std::abs(dx) < kDeadZone && std::abs(dy) < kDeadZone) return Move::DeadZone;
    m_lastStroke = tick;
    const QChar letter = Quantise(dx, dy);
    if (!letter.isNull() && (m_path.isEmpty() || m_path.back() != letter)) m_path += letter;
    m_reference = point;
    return Move::Stroke;
}

GestureRecognizer::Release GestureRecognizer::Finish(quint32 tick, int timeOutMs) const {
    if (m_path.isEmpty()) return Release::PassOn;
    // Unsigned arithmetic: a tick count that wrapped past zero still gives the true distance.
    if (quint32(tick - m_lastStroke) >= quint32(timeOutMs)) return Release::Abandoned;
    return Release::Run;
}

}  // namespace ondrel
