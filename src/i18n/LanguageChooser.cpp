/*
 * A frameless first-run dialog that lists the language files of a folder and previews the selected
 * one on itself. BuildLanguageMenu first fills a hidden menu, and the list gets one row per menu
 * action in the same order, so a row index is also an action index; pathOfRow relies on this.
 * Selecting a row retranslates the dialog from that file, OK stores the row's path and clears the
 * first-run flag, and Run shows the dialog only while that flag is set.
 */
#include "LanguageChooser.h"

#include "LanguageMenu.h"
#include "Languages.h"
#include "Messages.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace ondrel {

namespace {

const QColor kBackground(99, 138, 181);
const QString kProduct = QStringLiteral("Ondrel");
// The dialog's fixed size; every child geometry below is computed from these and kMargin.
constexpr int kWidth = 380;
constexpr int kHeight = 330;
constexpr int kMargin = 16;

}  // namespace

TFrmLanguages::TFrmLanguages(TkrSettings &settings, QString folder, quint32 localeId, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_settings(settings),
      m_folder(std::move(folder)),
      m_title(new QLabel(this)),
      m_prompt(new QLabel(this)),
      m_list(new QListWidget(this)),
      m_ok(new QPushButton(this)),
      m_cancel(new QPushButton(this)),
      m_languages(new QMenu(this)) {
    setObjectName(QStringLiteral("FrmLanguages"));
    setFont(QApplication::font("QMenu"));
    setWindowIcon(QApplication::windowIcon());
    setFixedSize(kWidth, kHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    setAutoFillBackground(true);

    QFont titleFont(QStringLiteral("Verdana"));
    titleFont.setPixelSize(27);
    titleFont.setBold(true);
    m_title->setObjectName(QStringLiteral("lblApp"));
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: white"));
    m_prompt->setObjectName(QStringLiteral("lblSelectLanguage"));
    m_prompt->setStyleSheet(QStringLiteral("color: white"));
    m_prompt->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("lvLanguages"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse presses land on the viewport, not on the list widget itself, so the filter that clears
    // the selection on empty space watches the viewport.
    m_list->viewport()->installEventFilter(this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setVisible(false);
    m_languages->setObjectName(QStringLiteral("pmiLanguages"));

    m_title->move(kMargin, kMargin);
    // With these numbers the prompt starts at 64, the list starts at 104 and is 330 - 104 - 28 -
    // 32 = 166 high, and OK sits at x 264, y 286.
    const int promptTop = kMargin + 48;
    m_prompt->setGeometry(kMargin, promptTop, kWidth - 2 * kMargin, 36);
    const int buttonHeight = 28;
    const int listTop = promptTop + 40;
    m_list->setGeometry(kMargin, listTop, kWidth - 2 * kMargin, kHeight - listTop - buttonHeight - 2 * kMargin);
    m_ok->setGeometry(kWidth - kMargin - 100, kHeight - kMargin - buttonHeight, 100, buttonHeight);
    m_cancel->setGeometry(kWidth - 2 * kMargin - 200, kHeight - kMargin - buttonHeight, 100, buttonHeight);

    connect(m_ok, &QPushButton::clicked, this, &TFrmLanguages::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TFrmLanguages::selectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (!m_list->selectedItems().isEmpty()) accept();
    });
    // Built-in texts first, then the button texts from the message table, so the window is named
    // before fill previews a file on it.
    ApplyBuiltInTexts(*this);
    ApplyTranslationExtras(TkrTrans(LanguageFile()));
    // Centres the dialog on the primary screen; with no screen it keeps its default position.
    if (QScreen *screen = QApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
    fill(localeId);
}

// The placeholder item of an empty folder becomes an English row; its action carries no path, so
// its ids read -1 and pathOfRow gives an empty text for it.
void TFrmLanguages::fill(quint32 localeId) {
    setWindowTitle(kProduct);
    m_title->setText(kProduct);
    // A label outside a layout keeps its first size, so it is widened to its text plus 10 pixels.
    m_title->setFixedWidth(m_title->sizeHint().width() + 10);
    BuildLanguageMenu(m_folder, *m_languages, {});
    QList<LanguageIds> ids;
    for (QAction *item : m_languages->actions()) {
        QString caption = item->text() == Msg("CKR_EmptyMenuCaption") ? QStringLiteral("English") : item->text();
        // Undoes the doubling of '&' that BuildLanguageMenu applies to menu captions.
        m_list->addItem(caption.replace(QStringLiteral("&&"), QStringLiteral("&")));
        ids.append(LanguageIdsOf(LanguageFile::load(LanguageItemPath(*item))));
    }
    const int preselected = PreselectedLanguage(ids, localeId);
    // Selecting row 0, then the preselected row, then the explicit call runs the preview and the
    // OK state for the final row even when the second call changes nothing.
    m_list->setCurrentRow(0);
    m_list->setCurrentRow(preselected);
    selectionChanged();
}

QString TFrmLanguages::pathOfRow(int row) const {
    const QList<QAction *> items = m_languages->actions();
    return row >= 0 && row < items.size() ? LanguageItemPath(*items.at(row)) : QString();
}

// OK is enabled only while a row is selected; only a row whose path is an existing file
// retranslates the window, other rows leave its texts as they are.
void TFrmLanguages::selectionChanged() {
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    m_ok->setEnabled(!selected.isEmpty());
    if (selected.isEmpty()) return;
    const QString path = pathOfRow(m_list->row(selected.first()));
    if (!path.isEmpty() && QFileInfo(path).isFile()) TkrTrans(path).TranslateWindow(*this);
}

// With no selection the stored language is left unchanged; the first-run flag is cleared either
// way.
void TFrmLanguages::accept() {
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (!selected.isEmpty()) m_settings.SetCurrentLanguage(pathOfRow(m_list->row(selected.first())));
    m_settings.SetFirstRun(false);
    QDialog::accept();
}

// The translation is not consulted: the button texts come from the message table and the title
// stays the product name.
void TFrmLanguages::ApplyTranslationExtras(const TkrTrans &) {
    m_ok->setText(Msg("CKR_BtnOk"));
    m_cancel->setText(Msg("CKR_BtnCancel"));
    setWindowTitle(kProduct);
}

// Draws a one-pixel black frame; the rectangle is shrunk by one so its right and bottom edges fall
// inside the widget.
void TFrmLanguages::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TFrmLanguages::eventFilter(QObject *watched, QEvent *event) {
    // A click on empty space of the list leaves no row selected.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_list->indexAt(mouse->position().toPoint()).isValid()) {
            m_list->clearSelection();
            m_list->setCurrentRow(-1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns at once unless the first-run flag is set; otherwise blocks in exec until the dialog
// closes.
void TFrmLanguages::Run(TkrSettings &settings, const QString &folder, quint32 localeId) {
    if (!settings.FirstRun()) return;
    TFrmLanguages chooser(settings, folder, localeId);
    chooser.exec();
    // A chooser closed without a choice leaves the built-in texts, not the last one previewed.
    if (settings.CurrentLanguage().isEmpty())
        if (MessageTable *table = InstalledMessageTable()) table->reset();
}

}  // namespace ondrel
