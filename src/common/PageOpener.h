#pragma once

#include "common/RichUrl.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ondrel {

enum class LoadKind { Navigate = 1, Restore = 2 };

// Every opening of pages goes through this interface: the command line, the start-up modes,
// crash recovery, groups and the hand-over of a second start.
class PageOpener {
public:
    virtual ~PageOpener() = default;

    // Opens the item's page state when it has one (load kind restore), else its address.
    virtual bool OpenPage(const TRichURLList &item, bool activate, LoadKind kind, bool reuseBlankPage) = 0;
    virtual int OpenPageList(const QList<TRichURLList> &items) = 0;
    virtual int OpenUrlList(const QStringList &urls) = 0;

    virtual int PageCount() const = 0;
    virtual bool IsBlankPage(int index) const = 0;
    virtual int ActivePageIndex() const = 0;
    // The address a page shows (or is opening); empty for no such page.
    virtual QString PageAddress(int index) const {
        (void)index;
        return QString();
    }
    // The page states of all pages in tab order.
    virtual QString SessionText() const = 0;
    // True while any page is still loading.
    virtual bool IsLoading() const = 0;
    virtual void DestroyAllPages() = 0;
};

}  // namespace ondrel
