#pragma once

#include <QWidget>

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
    int currentRow() const;

    void pauseCurrent();
    void resumeCurrent();
    void cancelCurrent();
    void openCurrent();
    void showCurrentInFolder();

private:
    void updateButtons();
    void retranslate();

    DownloadList &m_list;
    QTreeView *m_view;
    QPushButton *m_pause;
    QPushButton *m_resume;
    QPushButton *m_cancel;
    QPushButton *m_open;
    QPushButton *m_folder;
    QPushButton *m_clear;
};

}  // namespace ondrel
