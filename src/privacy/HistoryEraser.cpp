/*
 * Turns a bit set of trace kinds into calls of the erasers it was given. Erase decides whether to
 * ask and which kinds run, eraseKind maps each kind to one or more TraceErasers functions, and
 * runGuarded runs each one, so a missing or throwing eraser skips only its own part.
 */
#include "HistoryEraser.h"

#include "common/Questions.h"

#include <QDebug>

#include <exception>

namespace ondrel {

namespace {

// Runs one eraser; whatever it throws stays inside it.
void runGuarded(const std::function<void()> &erase) {
    // An empty function stands for a store this desktop lacks; calling it would throw
    // std::bad_function_call.
    if (!erase) return;
    try {
        erase();
    } catch (const std::exception &error) {
        qWarning("Erasing a trace failed: %s", error.what());
    } catch (...) {
        qWarning("Erasing a trace failed");
    }
}

}  // namespace

const int HistoryEraser::kKinds[10] = {
    TraceKind::All,         TraceKind::TypedAddresses, TraceKind::Cache,      TraceKind::History,     TraceKind::Cookies,
    TraceKind::FormEntries, TraceKind::Passwords,      TraceKind::RunHistory, TraceKind::FindHistory, TraceKind::RecentDocuments};

const char *HistoryEraser::QuestionKey(int kind) {
    switch (kind) {
    case TraceKind::All:
        return "CKR_ClearAllHistory";
    case TraceKind::Cache:
        return "CKR_ClearCacheFile";
    case TraceKind::History:
        return "CKR_ClearUrlHistory";
    case TraceKind::Cookies:
        return "CKR_ClearCookies";
    // Every other kind asks nothing, since Erase treats the empty text it then receives as no
    // question.
    default:
        return nullptr;
    }
}

void HistoryEraser::Erase(Questions *questions, const QString &question, int kinds) const {
    const bool asking = questions && !question.isEmpty();
    const auto agreed = [&] { return !asking || questions->AskYesNo(QStringLiteral("Ondrel"), question, false); };
    // With All set, the other bits are ignored and one question covers everything: 0x15 (All,
    // Cache, Cookies) asks once and runs the whole All sequence.
    if (kinds & TraceKind::All) {
        if (agreed()) eraseKind(TraceKind::All);
        return;
    }
    // agreed() comes last in the condition, so only selected kinds are asked about, each with the
    // same text: 0x14 (Cache, Cookies) asks twice, and a No skips only that kind.
    for (const int kind : kKinds)
        if (kind != TraceKind::All && (kinds & kind) && agreed()) eraseKind(kind);
}

void HistoryEraser::eraseKind(int kind) const {
    const TraceErasers &e = m_erasers;
    switch (kind) {
    case TraceKind::All:
        // The whole sequence: typed addresses, history, the whole cache with its cookies, the
        // form and password stores and the desktop's lists.
        for (const int each :
             {TraceKind::TypedAddresses, TraceKind::History, TraceKind::Cache, TraceKind::Cookies, TraceKind::FormEntries,
              TraceKind::Passwords, TraceKind::RunHistory, TraceKind::FindHistory, TraceKind::RecentDocuments})
            eraseKind(each);
        break;
    case TraceKind::TypedAddresses:
        runGuarded(e.typedAddresses);
        break;
    // History takes the engine's visited links and the typed addresses along with the program's
    // own store.
    case TraceKind::History:
        runGuarded(e.visitedLinks);
        runGuarded(e.typedAddresses);
        runGuarded(e.historyStore);
        break;
    case TraceKind::Cache:
        runGuarded(e.cache);
        break;
    case TraceKind::Cookies:
        runGuarded(e.cookies);
        break;
    case TraceKind::FormEntries:
        runGuarded(e.formEntries);
        break;
    case TraceKind::Passwords:
        runGuarded(e.passwords);
        break;
    case TraceKind::RunHistory:
        runGuarded(e.runHistory);
        break;
    case TraceKind::FindHistory:
        runGuarded(e.findHistory);
        break;
    case TraceKind::RecentDocuments:
        runGuarded(e.recentDocuments);
        break;
    default:
        break;
    }
}

}  // namespace ondrel
