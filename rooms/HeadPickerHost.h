#pragma once

#include "rooms/ShareObjectReader.h"

#include <QObject>
#include <QPointer>

class HeadSelecteWidget;

// The head-picture picker as the sixteen-seat and large rooms offer it: the avatar list
// ("header") is applied through vParseHeaderIconData, and the first list that has no picture for
// the student (or the empty text: nobody has chosen yet) opens the picker over the window, inside
// a window-covering backdrop. It is offered once: again only after resetOffer (each class of the
// large room) or for another student in the same window.
//
// The choice arrives as sigChosen; the window applies and sends it and calls closePicker, which
// may run inside the picker's own signal: the panel is hidden at once and deleted later.
class HeadPickerHost : public QObject
{
    Q_OBJECT

public:
    explicit HeadPickerHost(QWidget *window);
    ~HeadPickerHost() override;

    struct Applied
    {
        // The readable entries, in list order: the window puts each picture on its seats.
        QVector<ShareObjectReader::HeaderIcon> icons;
        // The student's own picture number, when the list has it (the last entry counts).
        std::optional<int> ownIcon;
        // This list opened the picker.
        bool pickerOpened = false;
    };
    Applied vParseHeaderIconData(const QString &data, uid_t ownUid);

    bool offered() const { return m_bOffered; }
    // The next list may offer the picker again.
    void resetOffer() { m_bOffered = false; }

    bool isPickerOpen() const { return m_pBackdrop; }
    HeadSelecteWidget *picker() const { return m_pPicker; }
    QWidget *backdrop() const { return m_pBackdrop; }
    // Removes the backdrop and the picker (hidden now, deleted later); nothing when none is open.
    void closePicker();
    // Brings an open picker back over the window's other children (a page the room shows later).
    void raisePicker();

signals:
    void sigChosen(int icon);

private:
    void openPicker();

    QWidget *m_pWindow = nullptr;
    QPointer<QWidget> m_pBackdrop;
    QPointer<HeadSelecteWidget> m_pPicker;
    bool m_bOffered = false;
    // The student the offer was made to.
    uid_t m_offeredTo = uid_t(-1);
};
