#pragma once

// The key table: every scalar setting is defined here once, with its kind and default.
// Each list expands a macro X(Type, Name, ...) per key; TkrSettings turns the entries into
// fields, getters and setters named after the keys.

// Cached "Main" values written by SaveCached, in the order SaveCached writes them.
// X(Type, Name, "ValueName", Default). "AutoOffline_Enable" is written but never read.
#define ONDREL_CACHED_SAVED_KEYS(X)                                        \
    X(int, StartUpMode, "StartUpMode", 1)                                  \
    X(QString, StartUpGroup, "StartUpGroup", QString())                    \
    X(bool, TabsShowHint, "TabsShowHint", true)                            \
    X(int, TabsHintPosition, "TabsHintPosition", 2)                        \
    X(bool, TabsShowUDBtn, "TabsShowUDBtn", true)                          \
    X(int, TabsScrollMode, "TabsScrollMode", 2)                            \
    X(bool, TabsDblClose, "TabsDblClose", false)                           \
    X(bool, TabsMBTNClose, "TabsMBTNClose", true)                          \
    X(bool, TabsCtrlRightClose, "TabsCtrlRightClose", true)                \
    X(int, TabsMaxWidth, "TabsMaxWidth", 20)                               \
    X(bool, TabsWheelSwitch, "TabsWheelSwitch", false)                     \
    X(bool, AutoOffline_Enable, "AutoOffline_Enable", false)               \
    X(int, AutoOffline_Mode, "AutoOffline_Mode", 2)                        \
    X(bool, TabWinDefColor, "TabWinDefColor", false)                       \
    X(int, InactiveTabColor, "InactiveTabColor", 0xDFDFDF)                 \
    X(int, InactiveTabFontColor, "InactiveTabFontColor", int(0x80000008u)) \
    X(int, ActiveTabColor, "ActiveTabColor", 0xFFE6DF)                     \
    X(int, ActiveTabFontColor, "ActiveTabFontColor", int(0x80000008u))     \
    X(bool, FullScreen_MouseMBTN, "FullScreen_MouseMBTN", false)

// Cached "Main" values whose setters write at once. X(Type, Name, "ValueName", Default)
#define ONDREL_CACHED_IMMEDIATE_KEYS(X)                                      \
    X(int, OpenNewTab, "OpenNewTab", 51)                                     \
    X(bool, ContentFilter, "ContentFilter", false)                           \
    X(bool, AlwaysActiveNewPage, "AlwaysActiveNewPage", false)               \
    X(bool, CreateBeside, "CreateBeside", true)                              \
    X(bool, NoScriptMsg, "NoScriptMsg", true)                                \
    X(bool, DisableStatusBarTextEffect, "DisableStatusBarTextEffect", false) \
    X(bool, LoadPagesWhenShown, "LoadPagesWhenShown", false)

// The gesture record's values, in the record's order. X(Type, Field, "ValueName", Default)
#define ONDREL_GESTURE_KEYS(X)                                                               \
    X(bool, Enabled, "MN_MouseNavigation", true)                                             \
    X(bool, ShowTrails, "MN_MouseTrails", true)                                              \
    X(int, TimeOut, "MN_TimeOut", 500)                                                       \
    X(QString, GoBack, "MN_GoBack", QStringLiteral("L"))                                     \
    X(QString, GoForward, "MN_GoForward", QStringLiteral("R"))                               \
    X(QString, Stop, "MN_Stop", QStringLiteral("DL"))                                        \
    X(QString, Refresh, "MN_Refresh", QStringLiteral("RDL"))                                 \
    X(QString, CloseTab, "MN_CloseTab", QStringLiteral("DR,RLR"))                            \
    X(QString, NewBlankTab, "MN_NewBlankTab", QStringLiteral("DU"))                          \
    X(QString, DuplicateTab, "MN_DuplicateTab", QStringLiteral("DUD"))                       \
    X(QString, ViewSource, "MN_ViewSource", QStringLiteral("LDR"))                           \
    X(QString, PreviousTab, "MN_PreviousTab", QStringLiteral("UL"))                          \
    X(QString, NextTab, "MN_NextTab", QStringLiteral("UR"))                                  \
    X(QString, LinkInNewTabInForeground, "MN_LinkInNewTabInForeground", QStringLiteral("U")) \
    X(QString, LinkInNewTabInBackGround, "MN_LinkInNewTabInBackGround", QStringLiteral("D"))

// On-demand values: read at every get, written at every set.
// X(Type, Name, "Section", "ValueName", Default); qint64 is a 64-bit counter stored as text.
#define ONDREL_ON_DEMAND_KEYS(X)                                                                               \
    X(bool, MDIMode, "Main", "MDIMode", true)                                                                  \
    X(qint64, PopupsBlocked, "Main", "PopupsBlocked", 0)                                                       \
    X(bool, FirstRun, "Main", "FirstRun", true)                                                                \
    X(bool, UseCurDLOption, "Main", "UseCurDLOption", true)                                                    \
    X(bool, StatusBarVisable, "Main", "StatusBarVisable", true)                                                \
    X(bool, ActivePrevious, "Main", "ActivePrevious", true)                                                    \
    X(int, DownloadAndExecution, "Main", "DownloadAndExecution", 112)                                          \
    X(QString, Domain_Ctrl, "Main", "Domain_Ctrl", QStringLiteral("http://www.%s.com"))                        \
    X(QString, Domain_Shift, "Main", "Domain_Shift", QStringLiteral("http://www.%s.net"))                      \
    X(QString, Domain_CtrlShift, "Main", "Domain_CtrlShift", QStringLiteral("http://www.%s.org"))              \
    X(QString, Domain_Alt, "Main", "Domain_Alt", SearchEngine())                                               \
    X(int, Close_ClearHistory_Mode, "Main", "Close_ClearHistory_Mode", 0)                                      \
    X(bool, ConfirmCloseAll, "Main", "ConfirmCloseAll", true)                                                  \
    X(bool, ConfirmCloseApp, "Main", "ConfirmCloseApp", true)                                                  \
    X(bool, ConfirmCloseLocked, "Main", "ConfirmCloseLocked", true)                                            \
    X(bool, ConfirmClosePopWin, "Main", "ConfirmClosePopWin", false)                                           \
    X(bool, TabsMultiLine, "Main", "TabsMultiLine", false)                                                     \
    X(int, TabsPosition, "Main", "TabsPosition", 1)                                                            \
    X(int, SlideShowInterval, "Main", "SlideShowInterval", 2000)                                               \
    X(int, SlideShowMode, "Main", "SlideShowMode", 1)                                                          \
    X(bool, FullScreen_ShowStatusBar, "Main", "FullScreen_ShowStatusBar", true)                                \
    X(bool, FullScreen_AutoHide, "Main", "FullScreen_AutoHide", true)                                          \
    X(bool, FullScreen_HideTabs, "Main", "FullScreen_HideTabs", false)                                         \
    X(bool, FavSortByName, "Main", "FavSortByName", false)                                                     \
    X(bool, GroupsSortByName, "Main", "GroupsSortByName", false)                                               \
    X(int, AskDefaultBrowserMode, "Main", "AskDefaultBrowserMode", 1)                                          \
    X(qint64, AppRunTimes, "Main", "AppRunTimes", 0)                                                           \
    X(QString, LastUpdateDate, "Main", "LastUpdateDate", QString())                                            \
    X(int, UpdateDays, "Main", "UpdateDays", 0)                                                                \
    X(qint64, UpdateTimes, "Main", "UpdateTimes", 0)                                                           \
    X(qint64, Search_AddressBar, "Main", "Search_AddressBar", 0)                                               \
    X(qint64, Search_SearchBar, "Main", "Search_SearchBar", 0)                                                 \
    X(qint64, Search_SideBar, "Main", "Search_SideBar", 0)                                                     \
    X(qint64, Search_BlankPage, "Main", "Search_BlankPage", 0)                                                 \
    X(qint64, Search_SideBarOther, "Main", "Search_SideBarOther", 0)                                           \
    X(qint64, Search_QuickAccess, "Main", "Search_QuickAccess", 0)                                             \
    X(QString, StartPage, "Main", "StartPage", QStringLiteral("about:blank"))                                  \
    X(QString, SearchEngine, "Main", "SearchEngine", DefaultSearchTemplate(VendorSearchServer()))              \
    X(QString, QuickSavePath, "Main", "QuickSavePath", QString())                                              \
    X(QString, LastSaveAllPath, "Main", "LastSaveAllPath", QString())                                          \
    X(QString, LastExtTool, "Main", "LastExtTool", QString())                                                  \
    X(QString, CurrentLanguage, "Main", "CurrentLanguage", QString())                                          \
    X(QString, SidebarURL, "Main", "SidebarURL", QString())                                                    \
    X(QString, VendorHomePage, "Main", "VendorHomePage", QStringLiteral("https://www.ondrel.net/"))            \
    X(QString, VendorFeedbackMail, "Main", "VendorFeedbackMail", QStringLiteral("feedback@ondrel.net"))        \
    X(QString, VendorProblemMail, "Main", "VendorProblemMail", QStringLiteral("problems@ondrel.net"))          \
    X(QString, VendorSearchServer, "Main", "VendorSearchServer", QStringLiteral("https://search.ondrel.net"))  \
    X(QString, VendorSidePage, "Main", "VendorSidePage", QStringLiteral("https://search.ondrel.net/side.php")) \
    X(QString, VendorUpdateServer, "Main", "VendorUpdateServer", QStringLiteral("https://update.ondrel.net"))  \
    X(bool, NavigateBarVisible, "Pos", "NavigateBarVisible", false)                                            \
    X(int, NavigateBarIdx, "Pos", "NavigateBarIdx", 0)                                                         \
    X(int, NavigateBarWidth, "Pos", "NavigateBarWidth", 260)                                                   \
    X(bool, IsToolBarLocked, "Pos", "IsToolBarLocked", false)                                                  \
    X(QString, ProxyAddress, "Proxy", "ProxyAddress", QString())                                               \
    X(QString, ProxyBypass, "Proxy", "ProxyBypass", QString())                                                 \
    X(bool, OnNewTab, "FrmOpenLink", "OnNewTab", true)                                                         \
    X(bool, NewTabForeground, "FrmOpenLink", "NewTabForeground", false)                                        \
    X(bool, LockTheTab, "FrmOpenLink", "LockTheTab", false)                                                    \
    X(int, Columns0, "FrmCloseAll", "Columns0", 150)                                                           \
    X(int, Columns1, "FrmCloseAll", "Columns1", 350)                                                           \
    X(bool, DownloadAskWhere, "Main", "DownloadAskWhere", true)                                                \
    X(QString, DownloadFolder, "Main", "DownloadFolder", QString())                                            \
    X(int, PageFreezeDelay, "Main", "PageFreezeDelay", 300)                                                    \
    X(int, PageDiscardDelay, "Main", "PageDiscardDelay", 1800)                                                 \
    X(QString, PageSetup_Paper, "Main", "PageSetup_Paper", QString())                                          \
    X(int, PageSetup_Orientation, "Main", "PageSetup_Orientation", 0)                                          \
    X(QString, PageSetup_Margins, "Main", "PageSetup_Margins", QString())                                      \
    X(QString, InstallDir, "", "InstallDir", QString())

// Values the program only reads. X(Type, Name, "Section", "ValueName", Default)
#define ONDREL_READ_ONLY_KEYS(X)                        \
    X(bool, AddUserAgent, "Main", "AddUserAgent", true) \
    X(int, RendererProcessLimit, "Main", "RendererProcessLimit", 8)

// Values earlier versions stored as defaults that name the vendor's own servers, which do not
// exist: stored, they read as the present default. X("Section", "ValueName", "retired value")
#define ONDREL_RETIRED_VALUES(X)                      \
    X("Main", "StartPage", "https://www.ondrel.net/") \
    X("Main", "Domain_Alt", "https://search.ondrel.net/search.php?q=[%UTF8URL%]")
