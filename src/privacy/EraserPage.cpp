// The options dialog's "History Eraser" page: a box per kind for erasing when the window
// closes, a button per kind for erasing at once.

#include "HistoryEraserPart.h"

#include "i18n/Messages.h"
#include "options/OptionsDialog.h"
#include "settings/TkrSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// The kinds the page shows, with the names of their controls. The engine keeps no form
// entries and the desktop no run or find history, so those kinds have no row; their bits in
// the setting stay as they are.
struct PageRow {
    int kind;
    const char *box;
    const char *button;
};
const PageRow kRows[] = {
    {TraceKind::All, "cbClearHistory_All", "btnClearHistory_All"},
    {TraceKind::TypedAddresses, "cbClearHistory_URLinAddressBar", "btnClearHistory_URLinAddressBar"},
    {TraceKind::Cache, "cbClearHistory_CacheWithOutCookies", "btnClearHistory_CacheWithOutCookies"},
    {TraceKind::History, "cbClearHistory_History", "btnClearHistory_History"},
    {TraceKind::Cookies, "cbClearHistory_OnlyCookies", "btnClearHistory_OnlyCookies"},
    {TraceKind::Passwords, "cbClearHistory_AutoPass", "btnClearHistory_AutoPass"},
    {TraceKind::RecentDocuments, "cbClearHistory_RecentDoc", "btnClearHistory_RecentDoc"},
};

int shownBits() {
    int bits = 0;
    for (const PageRow &row : kRows) bits |= row.kind;
    return bits;
}

}  // namespace

OptionsPage HistoryEraserPart::MakeOptionsPage(TFrmOptions &dialog, TkrSettings &settings) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsClearHistory"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 2, 0, 0);
    auto *intro = new QLabel;
    intro->setObjectName(QStringLiteral("lblClearHistory"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch(1);

    QList<QPair<int, QCheckBox *>> boxes;
    QCheckBox *all = nullptr;
    for (const PageRow &row : kRows) {
        auto *box = new QCheckBox;
        box->setObjectName(QLatin1String(row.box));
        auto *button = new QPushButton;
        button->setObjectName(QLatin1String(row.button));
        const int at = grid->rowCount();
        grid->addWidget(box, at, 0);
        grid->addWidget(button, at, 1);
        const int kind = row.kind;
        connect(button, &QPushButton::clicked, &dialog, [this, kind, owner = &dialog] {
            const char *question = HistoryEraser::QuestionKey(kind);
            m_eraser.Erase(&m_questions(owner), question ? Msg(question) : QString(), kind);
        });
        if (kind == TraceKind::All) all = box;
        else boxes.append({kind, box});
    }
    grid->setColumnStretch(0, 1);
    // "Clear All History" stands for every other kind: ticking it ticks and locks them.
    connect(all, &QCheckBox::toggled, page, [boxes](bool ticked) {
        for (const auto &[kind, box] : boxes) {
            box->setChecked(ticked);
            box->setEnabled(!ticked);
        }
    });

    const int stored = settings.Close_ClearHistory_Mode();
    if (stored != 0) {
        all->setChecked(stored & TraceKind::All);
        for (const auto &[kind, box] : std::as_const(boxes)) box->setChecked(stored & kind);
    }
    return {QStringLiteral("tvNode_History"), page, [&settings, stored, all, boxes] {
                int bits = (stored & ~shownBits()) | (all->isChecked() ? TraceKind::All : 0);
                for (const auto &[kind, box] : boxes)
                    if (box->isChecked()) bits |= kind;
                settings.SetClose_ClearHistory_Mode(bits);
            }};
}

}  // namespace ondrel
