#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// What the camera, speaker and microphone pages share: the tip panel, the device chooser, the
// "cannot" and "can" answers with the rule for rejected devices, and the way a page without
// devices gives its verdict.
class DeviceCheckPage : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceCheckPage(QWidget *parent = nullptr);

    // Whether the page's device test runs; stopTest ends it (the wizard calls it on close).
    bool isTestRunning() const { return m_testRunning; }
    virtual void stopTest() = 0;

    QComboBox *comboBox() const { return m_comboBox; }
    QLabel *tipLabel() const { return m_tipLabel; }
    QPushButton *cannotButton() const { return m_cannotBtn; }
    QPushButton *canButton() const { return m_canBtn; }

    // The names of a device list ("name"), in order.
    static QStringList deviceNames(const QVariantMap &devices);
    // True when index selects one of ids; otherwise logs why nothing is selected.
    static bool isValidSelection(int index, const QVariantList &ids, const char *kind);

protected:
    // Builds the tip panel, the chooser (hidden) and the two answer buttons (hidden).
    void buildCommon(const QString &tip);
    // Puts the devices' names into the chooser (the first one selects index 0, and its name
    // becomes *info) and shows it; logs each name after logLabel. With no device the tip says
    // notPassText, *pass and *info are cleared and, after the two-second wait, verdict runs
    // queued, once the caller has returned. True when there is a device.
    bool loadDeviceList(const QVariantMap &devices, const char *logLabel, const QString &notPassText,
                        bool *pass, QString *info, std::function<void()> verdict);
    // One "cannot" answer: the care tip shows when there is more than one device to try, the
    // current device counts as rejected; true when every device has been rejected.
    bool rejectCurrent(std::initializer_list<QWidget *> care);

    bool m_testRunning = false;
    QLabel *m_tipLabel = nullptr;
    QListWidget *m_listWidget = nullptr;
    QComboBox *m_comboBox = nullptr;
    QPushButton *m_cannotBtn = nullptr;
    QPushButton *m_canBtn = nullptr;
    QSet<int> m_triedIndexes;
};
