#pragma once

#include <QString>

class QLabel;
class QWidget;

// Text from outside the program (names and answers from the message server, the service's texts,
// pages, settings files) is shown as it stands. A label left to guess reads text that looks like
// markup as rich text and opens the files its <img> tags name on the GUI thread; these never do.
class PlainText
{
public:
    // A label under parent that shows its text, this one and any later, literally.
    static QLabel *label(QWidget *parent, const QString &text = QString());
    // A tool tip that shows text literally: Qt reads a tool tip as markup whenever it looks like
    // markup, so such a text is escaped into a paragraph of the program's own; any other stays.
    static QString toolTip(const QString &text);
};
