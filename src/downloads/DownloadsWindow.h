#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeView;

namespace ondrel {

class DownloadList;

// The downloads list window: the list and the buttons that act on the selected download.
class DownloadsWindow : public QWidget {
    Q_OBJECT
public:
    explicit DownloadsWindow(DownloadList &list, QWidget *parent = nullptr);

    QTreeView *view() const { return m_view; }
    // The line above the list that says why finished downloads are not remembered.
    QLabel *storeProblem() const { return m_problem; }
    int currentRow() const;

    void pauseCurrent();
    void resumeCurrent();
    void cancelCurrent();
    void openCurrent();
    void showCurrentInFolder();

private:
    void updateButtons();
    void updateProblem();
    void retranslate();

    DownloadList &m_list;
    QLabel *m_problem;
    QTreeView *m_view;
    QPushButton *m_pause;
    QPushButton *m_resume;
    QPushButton *m_cancel;
    QPushButton *m_open;
    QPushButton *m_folder;
    QPushButton *m_clear;
};

}  // namespace ondrel
