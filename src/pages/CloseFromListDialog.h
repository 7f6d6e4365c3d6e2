/*
 * Declares the close-from-list dialog, which keeps references to the page area, settings and
 * questions it is given, so these must outlive it; list and contextMenu expose its widgets.
 */
#pragma once

#include "i18n/TkrTrans.h"

#include <QDialog>

class QMenu;
class QTreeWidget;

namespace ondrel {

class PageArea;
class Questions;
class TkrSettings;

// Lists every page with a check box; OK closes the ticked ones after one question.
class TFrmCloseAll : public QDialog, public TranslationExtras {
    Q_OBJECT
public:
    TFrmCloseAll(PageArea &pages, TkrSettings &settings, Questions &questions, QWidget *parent = nullptr);
    ~TFrmCloseAll() override;

    QTreeWidget *list() const { return m_list; }
    QMenu *contextMenu() const { return m_menu; }
    void accept() override;
    void ApplyTranslationExtras(const TkrTrans &trans) override;
    static bool isOpen() { return s_open; }

private:
    void fill();
    void createContextMenu();
    void showContextMenu(const QPoint &position);

    PageArea &m_pages;
    TkrSettings &m_settings;
    Questions &m_questions;
    QTreeWidget *m_list;
    QMenu *m_menu = nullptr;
    // The constructor sets this and the destructor clears it; isOpen reads it.
    static inline bool s_open = false;
};

}  // namespace ondrel
