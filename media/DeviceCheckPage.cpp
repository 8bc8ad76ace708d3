/*
 * Provides the common widgets and rules of the device pages. A derived page calls buildCommon once
 * in its constructor, which leaves the chooser and answers hidden; loadDeviceList later fills and
 * shows them, or reports failure and queues the verdict. rejectCurrent then collects "cannot"
 * answers in m_triedIndexes until the devices are used up.
 */
#include "media/DeviceCheckPage.h"

#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"
#include "platform/system/LogText.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

DeviceCheckPage::DeviceCheckPage(QWidget *parent) : QWidget(parent) {}

QStringList DeviceCheckPage::deviceNames(const QVariantMap &devices)
{
    QStringList names;
    const QVariantList list = devices.value(QStringLiteral("name")).toList();
    for (const QVariant &name : list)
        names << name.toString();
    return names;
}

bool DeviceCheckPage::isValidSelection(int index, const QVariantList &ids, const char *kind)
{
    // ids.size() is the first invalid index; -1, which a combo box reports for no selection, is
    // refused too.
    if (index >= 0 && index < ids.size())
        return true;
    qWarning() << "Device check:" << kind << "selection" << index << "is not among the" << ids.size()
               << "devices found now; none selected";
    return false;
}

void DeviceCheckPage::buildCommon(const QString &tip)
{
    GlobalValue *global = GlobalValue::instance();
    m_tipLabel = DeviceCheckParts::addTipPanel(this, tip);

    m_listWidget = new QListWidget(this);
    m_listWidget->setStyleSheet(QStringLiteral(
        "QListWidget{background:rgba(255,255,255,1);color:rgba(153,153,153,1);border-radius:14px;outline:0px;"
        "}"
        "QListWidget::item {height: 57px;background:rgba(255,255,255,1);color:rgba(153,153,153,1);"
        "border-radius:14px;padding: 0px 0px 0px 5px;font-size:17px;font-family:微软雅黑;font-weight:400;"
        "color:rgba(153,153,153,1);line-height:44px;}"
        "QListWidget::item:selected {color:rgba(255,90,0,1);}"
        "QListWidge::item:hover {background:rgba(245,245,245,1);}"));

    m_comboBox = new QComboBox(this);
    m_comboBox->setFocusPolicy(Qt::NoFocus);
    // The list's model must be set before setView: a QListWidget keeps its own model and cannot be
    // given the combo box's.
    m_comboBox->setModel(m_listWidget->model());
    m_comboBox->setView(m_listWidget);
    global->place(m_comboBox, 480, 149, 404, 57);
    // Set after place, because the radius comes from the scaled height: 57 pixels give 57 / 2 - 4
    // = 24.
    m_comboBox->setStyleSheet(
        QStringLiteral(
            "QComboBox{background:rgba(255,255,255,1);border-radius:%1px;padding: 0px 0px 0px "
            "5px;font-size:17px;"
            "font-family:微软雅黑;font-weight:400;color:rgba(51,51,51,1);line-height:44px;}"
            "QComboBox::drop-down {subcontrol-origin: padding;subcontrol-position: top right;width: 50px;"
            "border-left-width: 0px;border-left-color: darkgray;border-left-style: solid;"
            "border-top-right-radius: 28px;border-bottom-right-radius: 28px;}"
            "QComboBox::down-arrow {border-image: url(:/Image/DeviceDetection/test_icon_down.png);}")
            .arg(m_comboBox->height() / 2 - 4));
    // After setView the list sits in the combo box's popup, so window() returns that popup.
    // Translucent and frameless, it leaves the list's rounded corners visible.
    if (QWidget *popup = m_listWidget->window()) {
        popup->setAttribute(Qt::WA_TranslucentBackground);
        popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    }
    m_comboBox->hide();

    m_cannotBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_cannot.png"), 470, 496, 182, 48);
    m_cannotBtn->hide();
    m_canBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_can.png"), 714, 496, 182, 48);
    m_canBtn->hide();
}

bool DeviceCheckPage::loadDeviceList(const QVariantMap &devices, const char *logLabel,
                                     const QString &notPassText, bool *pass, QString *info,
                                     std::function<void()> verdict)
{
    const QStringList names = deviceNames(devices);
    for (const QString &name : names) {
        // Entering the page again with the same devices adds nothing: for two names the count goes
        // 0, 1, 2 on the first run and is already 2 on the next.
        if (m_comboBox->count() != names.size()) {
            m_comboBox->addItem(name);
            if (m_comboBox->count() == 1)
                *info = name;
        }
        qDebug().noquote() << logLabel << LogText::of(name);
    }
    if (!names.isEmpty()) {
        m_comboBox->show();
        m_cannotBtn->show();
        m_canBtn->show();
        return true;
    }
    m_tipLabel->setText(notPassText);
    *pass = false;
    // A name left from an earlier run would describe a device that is not there now.
    info->clear();
    // Becomes null if the page is deleted during the wait; no member may be touched then.
    QPointer<DeviceCheckPage> self(this);
    GlobalValue::instance()->waitTwoSeconds();
    // Queued, so that the caller's startCheck ends before the next page starts its own.
    if (self)
        QMetaObject::invokeMethod(this, std::move(verdict), Qt::QueuedConnection);
    return false;
}

bool DeviceCheckPage::rejectCurrent(std::initializer_list<QWidget *> care)
{
    if (m_comboBox->count() >= 2)
        for (QWidget *w : care)
            w->show();
    // A set, so rejecting the same device twice counts once. With three devices, answers at
    // indexes 0, 0 and 2 return false, and one at index 1 then returns true. A single device
    // returns true at once, without the care tip.
    m_triedIndexes.insert(m_comboBox->currentIndex());
    return m_triedIndexes.size() >= m_comboBox->count();
}
