#pragma once

#include <QStyledItemDelegate>

// Paints the test statistic's icon columns: one right, wrong or not-answered icon per question
// (kept inside the cell), the homework and the preview icon, each with an orange right border.
class PrimerTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Answer
    {
        Right,
        Wrong,
        None
    };

    static constexpr int IconStep = 57;

    explicit PrimerTableDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // 1 (1.0 too) is right, 0 wrong; an empty or null entry, or any other value, not answered.
    static Answer answerOf(const QVariant &entry);
    static QString iconFor(Answer answer);
};
