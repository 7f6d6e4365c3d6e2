#include "SearchBox.h"

#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QUrl>

namespace ondrel {

TkrSearchBox::TkrSearchBox(TkrSettings &settings, PageArea &pages, QWidget *parent)
    : QLineEdit(parent), m_settings(settings), m_pages(pages) {
    setObjectName(QStringLiteral("edtSearch"));
    setPlaceholderText(tr("Search"));
    setMinimumWidth(160);
    connect(this, &QLineEdit::returnPressed, this, &TkrSearchBox::Search);
}

void TkrSearchBox::Search() {
    const QString words = text().trimmed();
    if (words.isEmpty()) return;
    const QString address = m_settings.VendorSearchServer() + QStringLiteral("/search.php?q=") +
                            QString::fromUtf8(QUrl::toPercentEncoding(words)) + QStringLiteral("&src=SearchBar");
    m_pages.OpenPage(address, true, LoadKind::Navigate, true);
}

}  // namespace ondrel
