#pragma once

#include <QString>

#include <functional>

namespace ondrel {

class Questions;

// The kinds of traces, as the bits of one number (also the setting "Close_ClearHistory_Mode").
namespace TraceKind {
enum : int {
    All = 0x1,  // every kind below
    TypedAddresses = 0x2,
    Cache = 0x4,  // the web cache, cookies left
    History = 0x8,
    Cookies = 0x10,
    FormEntries = 0x20,
    Passwords = 0x40,
    RunHistory = 0x80,
    FindHistory = 0x100,
    RecentDocuments = 0x200,
};
}

// What erases each kind of trace on this desktop; an empty function erases nothing.
struct TraceErasers {
    std::function<void()> typedAddresses;
    std::function<void()> visitedLinks;  // the engine's own record of visited addresses
    std::function<void()> historyStore;  // the program's history of visited pages
    std::function<void()> cache;
    std::function<void()> cookies;
    std::function<void()> formEntries;
    std::function<void()> passwords;
    std::function<void()> runHistory;
    std::function<void()> findHistory;
    std::function<void()> recentDocuments;
};

// Erases traces by kind, in a fixed order, asking first when asked to.
class HistoryEraser {
public:
    explicit HistoryEraser(TraceErasers erasers) : m_erasers(std::move(erasers)) {}

    // With questions and a question text, each selected kind is asked for ("All" once) and
    // erased only on Yes; otherwise every selected kind is erased without asking. A kind that
    // fails does not keep the next from being erased.
    void Erase(Questions *questions, const QString &question, int kinds) const;

    // The kinds in the order they are erased and shown, "All" first.
    static const int kKinds[10];
    // The message key of the question a Tools command asks for the kind; null: it asks none.
    static const char *QuestionKey(int kind);

private:
    void eraseKind(int kind) const;

    TraceErasers m_erasers;
};

}  // namespace ondrel
