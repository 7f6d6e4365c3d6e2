#pragma once

#include <QString>
#include <QtGlobal>

namespace ondrel {

class PageArea;
class Questions;
class TkrSettings;

// What a new main window starts with, in this order: the pages of a session that ended in a
// crash (when the person wants them back), else the command line's items, else what the
// start-up mode says; a blank page when nothing else opened.
struct StartUpPages {
    PageArea &pages;
    TkrSettings &settings;
    Questions &questions;
    // The window's class name and handle, under which its pages are kept for recovery.
    QString windowClass;
    quint32 windowHandle = 0;
    QString rawCommandLine;

    void Open();

private:
    // The crashed sessions' pages, when the person wants them back; whether any opened.
    bool restoreCrashedSession();
    void openByStartUpMode();
    void restoreSession(const QString &document);
};

}  // namespace ondrel
