#pragma once

#include "TkrTrans.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace ondrel {

class TkrSettings;

// The first-run language chooser: the languages of the folder, the one that fits the user's
// locale preselected, the window itself shown in the selected language; OK stores the choice
// in "CurrentLanguage" and clears "FirstRun".
class TFrmLanguages : public QDialog, public TranslationExtras {
    Q_OBJECT
public:
    TFrmLanguages(TkrSettings &settings, QString folder, quint32 localeId, QWidget *parent = nullptr);

    // Shows the chooser modally when "FirstRun" is set; returns when it closes.
    static void Run(TkrSettings &settings, const QString &folder, quint32 localeId);

    QListWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }
    // The path of a row ("" for the built-in English).
    QString pathOfRow(int row) const;

    void accept() override;
    void ApplyTranslationExtras(const TkrTrans &trans) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(quint32 localeId);
    void selectionChanged();

    TkrSettings &m_settings;
    QString m_folder;
    QLabel *m_title;
    QLabel *m_prompt;
    QListWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QMenu *m_languages;
};

}  // namespace ondrel
