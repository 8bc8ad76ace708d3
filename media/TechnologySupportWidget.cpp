/*
 * Asks for a contact and sends it when OK is pressed. The request runs inside ok_clicked, which
 * emits sigOk once it has returned; m_sending bars a second request in the meantime. Closing only
 * emits sigClose.
 */
#include "media/TechnologySupportWidget.h"

#include "app/HttpInterFace.h"
#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

TechnologySupportWidget::TechnologySupportWidget(QWidget *parent) : DeviceCheckDialog(parent)
{
    GlobalValue *global = GlobalValue::instance();
    m_picture = DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_tc.png"), 402, 217, 562, 313);
    m_closeBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_dtq_close.png"), 919, 219, 43, 43);
    m_text = DeviceCheckParts::textLabel(this, tr("please leave your qq and phone number"),
                                         DeviceCheckParts::dialogTextStyle(), 23, 467, 271, 430, 60);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_contact = new QLineEdit(this);
    global->place(m_contact, 465, 350, 438, 71);
    // Has to follow place(), because the radius is half the height set there: 71 gives 35, which
    // rounds the ends fully. Each arg() fills the lowest number left, so the font size goes to %1
    // although %2 comes first in the text.
    m_contact->setStyleSheet(
        QStringLiteral("QLineEdit{border-radius:%2px;font-size:%1px;font-family:微软雅黑;"
                       "font-weight:400;color:rgba(153,153,153,1);line-height:37px;}")
            .arg(global->fontSize(23))
            .arg(m_contact->height() / 2));
    m_contact->setPlaceholderText(tr("please write qq or telephone"));
    m_okBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_qd.png"), 592, 441, 182, 48);

    connect(m_closeBtn, &QPushButton::clicked, this, &TechnologySupportWidget::sigClose);
    connect(m_okBtn, &QPushButton::clicked, this, &TechnologySupportWidget::ok_clicked);
}

void TechnologySupportWidget::ok_clicked()
{
    // The request waits for its reply with input still running: a second press meanwhile would
    // send the request twice.
    if (m_sending)
        return;
    m_sending = true;
    HttpInterFace *http = HttpInterFace::instance();
    // The dialog can be deleted while events run during the request. The guard then turns null,
    // and touching m_sending or emitting would use a dead object.
    QPointer<TechnologySupportWidget> self(this);
    http->bSaveQuestion(0, http->user_id, 1, m_contact->text(), 1, http->user_id);
    if (!self)
        return;
    // Released before the signal, so the dialog can send again even if a receiver keeps it open.
    m_sending = false;
    emit sigOk();
}
