#pragma once

#include <QPixmap>
#include <QVector>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

// The panel on which a student picks the head picture that stands for him or her on the seats:
// 24 numbered pictures, the chosen one shown large, a confirm button. It stores nothing and talks
// to no service: confirming reports the number (1 to 24) and the receiver removes the panel.
class HeadSelecteWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PanelWidth = 598;
    static constexpr int PanelHeight = 507;
    static constexpr int Pictures = 24;

    explicit HeadSelecteWidget(QWidget *parent = nullptr);

    // The picture number now chosen, 1 to Pictures; 1 until another is clicked.
    int selectedNumber() const { return m_iSelected; }
    // Head button k (0 to Pictures - 1) shows picture k + 1.
    QPushButton *headButton(int k) const;
    QPushButton *sureButton() const { return m_pSureBtn; }
    QLabel *previewLabel() const { return m_pPreviewLabel; }

    // The picture of a number, as the seats show it.
    static QString picturePath(int number);

signals:
    void sigClosed(int index);

public slots:
    // Head button k was clicked: picture k + 1 is chosen and shown large.
    void select_header(int k);
    void sure_selected();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_pPreviewLabel = nullptr;
    QLabel *m_pCaptionLabel = nullptr;
    QVector<QPushButton *> m_headButtons;
    QButtonGroup *m_pButtonGroup = nullptr;
    QPushButton *m_pSureBtn = nullptr;
    QLabel *m_pHintLabel = nullptr;
    QPixmap m_background;
    int m_iSelected = 1;
};
