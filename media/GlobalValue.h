#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

// What the device-check pages share: the screen's scale factors, the four verdicts and the
// device names of the report. Created on first use on the main thread and kept until exit;
// nothing resets it, so a second run starts from what the first one left.
class GlobalValue : public QObject
{
    Q_OBJECT

public:
    static GlobalValue *instance();

    // The wizard is laid out for a 1366 x 768 screen.
    static constexpr int DesignWidth = 1366;
    static constexpr int DesignHeight = 768;

    int screenWidth = 0;
    int screenHeight = 0;
    float xScale = 0;
    float yScale = 0;
    QString networkQuality;
    QString cameraInfo;
    QString audioInfo;
    QString micInfo;
    bool netPass = false;
    bool cameraPass = false;
    bool speakerPass = false;
    bool micPass = false;

    // How long a verdict stays on screen, the countdown's second, the waiting animation's step
    // and how long the "already arranged" note shows, in ms (tests shorten them).
    int waitInterval = 2000;
    int countdownInterval = 1000;
    int animationInterval = 500;
    int noteInterval = 2000;

    // Takes the available area of the screen and the scales that follow from it.
    void setScreen(int width, int height);

    // x and width times xScale, y and height times yScale, each truncated.
    static QRect scaledRect(const QRect &design, float xScale, float yScale);
    // A style sheet's font size for base: the smaller scale times base, truncated.
    static int scaledFontSize(int base, float xScale, float yScale);

    // Replaces the widget's geometry, taken as a design rectangle, by its scaled form.
    void scaleGeometry(QWidget *w) const;
    // Gives w the design rectangle and scales it.
    void place(QWidget *w, int x, int y, int width, int height) const;
    int fontSize(int base) const { return scaledFontSize(base, xScale, yScale); }

    // Leaves a verdict on screen: runs the events of waitInterval ms, timers and queued
    // signals included, but no clicks or key presses. A caller must check that it still
    // exists afterwards: whatever closes it meanwhile may have released it.
    void waitTwoSeconds();

private:
    GlobalValue() = default;
};
