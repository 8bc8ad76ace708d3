#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Building blocks of the device-check pages and dialogs. Rectangles are design coordinates of the
// 1366 x 768 screen; every helper scales them with GlobalValue.
class DeviceCheckParts
{
public:
    // ":/Image/DeviceDetection/<file>".
    static QString picture(const QString &file);
    // A label or button drawn with the picture as its border image.
    static QLabel *pictureLabel(QWidget *parent, const QString &file, int x, int y, int w, int h);
    static QPushButton *pictureButton(QWidget *parent, const QString &file, int x, int y, int w, int h);
    // A text label with the style sheet fontStyle, whose "%1" takes the scaled size of baseFont.
    static QLabel *textLabel(QWidget *parent, const QString &text, const QString &fontStyle, int baseFont,
                             int x, int y, int w, int h);
    // The light panel, the reminder picture and the tip label above them that the check pages share.
    static QLabel *addTipPanel(QWidget *page, const QString &tip);

    // Style sheet parts the pages and dialogs share.
    static QString whiteTextStyle();  // the white tip text, "%1" its font size
    static QString dialogTextStyle(); // the dark dialog text, "%1" its font size
    static QString fixedDialogTextStyle();
};
