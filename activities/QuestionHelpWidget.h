#pragma once

#include "app/ClassData.h"

#include <QModelIndex>
#include <QPixmap>
#include <QVector>
#include <QWidget>

class QListView;
class QPushButton;
class QStandardItemModel;
class QVBoxLayout;

// The problem-report panel: the service's ready-made reports above a switch for the others'
// video or audio. Choosing a report posts it (record id 2 with a desktop screenshot uploaded to
// the object storage); record id 3 asks the window for the help picture instead.
//
// sigReturn: 0 a report was chosen (emitted before it is posted; the window may close the panel
// then), 1 / 2 the switch turned checked / unchecked, 3 the help record was chosen.
class QuestionHelpWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QuestionHelpWidget(QWidget *parent = nullptr);
    ~QuestionHelpWidget() override;

    void setClassId(int classId) { m_iClassId = classId; }
    // The class that the reports name.
    int classId() const { return m_iClassId; }
    // Changes the switch without emitting anything.
    void setSwitchButton(const QString &text, bool checked);
    // Uploads the last screenshot under its file name: 0 on success, -1 on failure.
    int uploadFeedbackImage();

    QString screenshotFileName() const { return m_strFileName; }

signals:
    void sigReturn(int iControl);

public slots:
    void btn_clicked(bool bChecked);
    void item_clicked(const QModelIndex &index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixScreenshot;
    QString m_strFileName;
    QVBoxLayout *m_pLayout = nullptr;
    QStandardItemModel *m_pModel = nullptr;
    QListView *m_pListView = nullptr;
    QPushButton *m_pSwitchBtn = nullptr;
    int m_iClassId = 0;
    // The reports as they were when the rows were built: the class data's list may be
    // fetched again by another window while this panel is open.
    QVector<FeedbackItem> m_listRecords;
};
