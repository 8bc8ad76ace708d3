/*
 * Applies avatar lists and lays the picker over the window. A list is read first and its entries
 * are handed back to the caller; the one offer is spent after that, whether or not a picker opens.
 * The picker is a child of the backdrop, so hiding, raising and deleting act on the backdrop
 * alone.
 */
#include "rooms/HeadPickerHost.h"

#include "rooms/HeadSelecteWidget.h"

#include <QDebug>
#include <QWidget>

HeadPickerHost::HeadPickerHost(QWidget *window) : QObject(window), m_pWindow(window) {}

HeadPickerHost::~HeadPickerHost()
{
    // The window may have deleted its child already; the QPointer is then null and the delete does
    // nothing.
    delete m_pBackdrop;
}

HeadPickerHost::Applied HeadPickerHost::vParseHeaderIconData(const QString &data, uid_t ownUid)
{
    if (ownUid != m_offeredTo) {
        m_offeredTo = ownUid;
        m_bOffered = false;
    }
    Applied applied;
    const ShareObjectReader::HeaderList list = ShareObjectReader::headerList(data);
    // Returns before the offer is spent, so a later readable list can still open the picker.
    if (list.form == ShareObjectReader::HeaderList::Other)
        return applied;
    applied.icons = list.icons;
    for (const ShareObjectReader::HeaderIcon &icon : list.icons) {
        if (icon.uid == ownUid)
            applied.ownIcon = icon.icon;
    }
    if (applied.ownIcon)
        qDebug() << "m_iIconIndex" << *applied.ownIcon;
    if (!m_bOffered) {
        m_bOffered = true;
        if (!applied.ownIcon && !m_pBackdrop) {
            openPicker();
            applied.pickerOpened = true;
        }
    }
    return applied;
}

void HeadPickerHost::openPicker()
{
    const int width = m_pWindow->width();
    const int height = m_pWindow->height();
    m_pBackdrop = new QWidget(m_pWindow);
    m_pBackdrop->setObjectName(QStringLiteral("UserInfoBkg"));
    // A plain widget paints its style sheet's background only when asked to.
    m_pBackdrop->setAttribute(Qt::WA_StyledBackground);
    m_pBackdrop->setGeometry(0, 0, width, height);
    m_pBackdrop->show();
    m_pPicker = new HeadSelecteWidget(m_pBackdrop);
    m_pPicker->setGeometry((width - HeadSelecteWidget::PanelWidth) / 2,
                           (height - HeadSelecteWidget::PanelHeight) / 2, HeadSelecteWidget::PanelWidth,
                           HeadSelecteWidget::PanelHeight);
    m_pPicker->show();
    connect(m_pPicker, &HeadSelecteWidget::sigClosed, this, &HeadPickerHost::sigChosen);
}

void HeadPickerHost::closePicker()
{
    if (!m_pBackdrop)
        return;
    QWidget *backdrop = m_pBackdrop;
    // Cleared before the deferred deletion, so isPickerOpen is false at once and a second call
    // returns early.
    m_pBackdrop = nullptr;
    m_pPicker = nullptr;
    backdrop->hide();
    // The picker may be emitting the signal that brought us here.
    backdrop->deleteLater();
}

void HeadPickerHost::raisePicker()
{
    if (m_pBackdrop)
        m_pBackdrop->raise();
}
