/*
 * Stands in for the host's WebEngine in tests: every call the host makes is either recorded in a
 * public field (navigated, travels, zoomApplied, rebuilt, refreshes and the setting flags) or
 * answered from a field the test fills in beforehand (location, back, forward, snapshot,
 * activity). The test drives it from the other side with setShown and completeNavigation, which
 * emit the engine's signals in order. SetLifecycleState enforces the shown and limit rules, so
 * lifecycle tests depend on setting shown and limit first.
 */
#pragma once

#include "host/WebEngine.h"

#include <QList>
#include <QUrl>

#include <utility>

namespace ondrel::test {

// An engine that only records what the host asks and raises what the test tells it to.
class FakeEngine : public WebEngine {
public:
    FakeEngine() = default;
    QWidget *widget() const override { return nullptr; }
    void Navigate(const QUrl &url, const NavigateArgs &) override { navigated << url; }
    void Navigate2(const QUrl &url, const NavigateArgs &) override { navigated << url; }
    void Refresh() override { ++refreshes; }
    void Refresh2(int) override { ++refreshes; }
    void Stop() override {}
    // Only optical zoom commands that carry a valid value are recorded; every command returns an
    // empty QVariant.
    QVariant ExecWB(int command, int, const QVariant &in) override {
        if (command == CmdOpticalZoom && in.isValid()) zoomApplied << in.toInt();
        return {};
    }
    QString LocationURL() const override { return location; }
    QString LocationName() const override { return {}; }
    bool Busy() const override { return false; }
    bool HasDocument() const override { return hasDocument; }
    bool RegisterAsBrowser() const override { return registered; }
    void SetRegisterAsBrowser(bool on) override { registered = on; }
    QList<TravelEntry> BackEntries() const override { return back; }
    QList<TravelEntry> ForwardEntries() const override { return forward; }
    bool TravelBy(int offset) override {
        travels << offset;
        return true;
    }
    bool RebuildTravelLog(const QList<TravelEntry> &b, const TravelEntry &c, const QList<TravelEntry> &f) override {
        // Stored as three lists: back, a one-element list holding the current entry, then forward.
        rebuilt = {b, {c}, f};
        // The test can set streamingWorks to false to make the rebuild report failure.
        return streamingWorks;
    }
    void QueryDocument(SnapshotCallback callback) override { callback(snapshot); }
    void RunIsolatedScript(const QString &, ScriptCallback) override {}
    void SetLoadImages(bool on) override { images = on; }
    void SetScriptsEnabled(bool on) override { scripts = on; }
    void SetPluginsEnabled(bool on) override { plugins = on; }
    void SetMediaAutoplay(bool on) override { media = on; }
    void SetBackgroundSound(bool on) override { sound = on; }
    void SetDefaultCharset(const QString &c) override { charset = c; }
    void SetExternalObject(QObject *) override {}
    void SetFocusOnNavigation(bool on) override { focusOnNavigation = on; }
    Lifecycle LifecycleState() const override { return lifecycle; }
    Lifecycle LifecycleLimit() const override { return limit; }
    bool SetLifecycleState(Lifecycle state) override {
        // Waking is always allowed. Any other state is refused while shown, or when its enum value
        // is greater than limit's.
        if (state != Lifecycle::Awake && (shown || int(state) > int(limit))) return false;
        // std::exchange returns the old state, so LifecycleChanged fires only on a real change.
        // Setting the same state twice emits once.
        if (std::exchange(lifecycle, state) != state) Q_EMIT LifecycleChanged(int(state));
        return true;
    }
    bool Shown() const override { return shown; }
    void QueryActivity(ActivityCallback done) override {
        ++activityQueries;
        // The callback runs synchronously, before QueryActivity returns.
        done(activity);
    }
    void setShown(bool on) {
        shown = on;
        // This emits on every call, even when the value is unchanged.
        Q_EMIT ShownChanged(on);
    }

    // Plays a completed top-level navigation as the engine reports it.
    void completeNavigation(const QUrl &url, const QString &title) {
        BeforeNavigateEvent before;
        before.url = url;
        Q_EMIT BeforeNavigate2(&before);
        // A slot that sets cancel during the emit stops the navigation here, leaving location and
        // hasDocument untouched.
        if (before.cancel) return;
        location = url.toString();
        hasDocument = true;
        Q_EMIT NavigateComplete2(location);
        Q_EMIT ProgressChange(100, 100);
        if (!title.isEmpty()) Q_EMIT TitleChange(title);
        Q_EMIT DocumentComplete(true, location);
        // This second progress report follows DocumentComplete, matching the order the engine
        // reports them.
        Q_EMIT ProgressChange(-1, 100);
    }

    QList<QUrl> navigated;
    QList<int> zoomApplied, travels;
    QList<QList<TravelEntry>> rebuilt;
    int refreshes = 0;
    QString location, charset;
    bool hasDocument = false, streamingWorks = true, registered = false, focusOnNavigation = true;
    bool images = false, scripts = false, plugins = false, media = false, sound = false;
    QList<TravelEntry> back, forward;
    DocumentSnapshot snapshot;
    // The page's lifecycle: what it is, the deepest the engine allows, whether it is shown and
    // what its document would lose.
    Lifecycle lifecycle = Lifecycle::Awake, limit = Lifecycle::Discarded;
    // Because shown starts true, every non-Awake state is refused until the test calls
    // setShown(false).
    bool shown = true;
    PageActivity activity;
    int activityQueries = 0;
};

}  // namespace ondrel::test
