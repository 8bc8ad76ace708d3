#include "lobby/dialogs/PlainText.h"

#include <QLabel>
#include <QTextDocument>

QLabel *PlainText::label(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString PlainText::toolTip(const QString &text)
{
    // Qt shows a tool tip as plain text unless it looks like markup; only then is it escaped.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}
