/*
 * Turns a "screen" value and the current state into a Decision, without touching a window itself.
 * decide() parses the text, reads the two modes and fills in what the chosen layout needs; steps()
 * then writes that decision out as ordered text lines, with joinName() and visibilityStep()
 * supplying the words. Nothing is stored here, so the caller keeps the returned state and passes
 * it in with the next value.
 */
#include "rooms/large/ScreenLayout.h"

#include "platform/system/LogText.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// A mode member: a whole JSON number; anything else reads 0, with a warning when it is there.
int readMode(const QJsonObject &screen, const QString &key)
{
    const QJsonValue value = screen.value(key);
    if (value.isUndefined())
        return 0;
    const int invalid = -1;
    if (value.isDouble()) {
        const int mode = value.toInt(invalid);
        if (mode != invalid || value.toDouble() == invalid)
            return mode;
    }
    qWarning() << "screen:" << key << "is not a whole number; read as 0";
    return 0;
}

QString visibilityStep(ScreenLayout::Visibility visibility, const QString &what)
{
    switch (visibility) {
    case ScreenLayout::Visibility::Show:
        return QStringLiteral("show ") + what;
    case ScreenLayout::Visibility::Hide:
        return QStringLiteral("hide ") + what;
    case ScreenLayout::Visibility::Keep:
        break;
    }
    // Keep gives an empty string, which steps() removes at its end.
    return QString();
}

} // namespace

ScreenLayout::Decision ScreenLayout::decide(const QString &screen, const State &current)
{
    Decision d;
    // Starting from the current state lets the early returns below leave layout and page as they
    // were.
    d.state = current;
    // Unlike the group pair sent as JSON, this road leaves clearBoards and captionTeacher false.
    if (screen.isEmpty()) {
        // No layout chosen yet: the group layout on the boards as they are.
        d.applies = true;
        d.state = {1, 1, GroupLayout, ClassroomPage};
        d.overlayBoard = Visibility::Show;
        d.raiseTitleBar = true;
        d.leaveChannel = true;
        d.join = Join::Group;
        d.ownPicture = OwnPicture::OwnTile;
        d.teacherLikeBadge = Visibility::Hide;
        d.hideTeacherVideo = true;
        d.requests = QStringList{QStringLiteral("classroominfo"), QStringLiteral("out_test")};
        return d;
    }

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(screen.toUtf8(), &error);
    // Valid JSON that is an array is refused here too; applies stays false, so steps() gives no
    // lines.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning().noquote() << "screen: not a JSON object; layout kept:" << LogText::of(screen);
        return d;
    }
    const QJsonObject object = doc.object();
    // Set before the pair is known, because an unlisted pair still stores its modes and sets the
    // overlay board and seats.
    d.applies = true;
    d.state.screenMode = readMode(object, QStringLiteral("screenmode"));
    d.state.teacherMode = readMode(object, QStringLiteral("teachermode"));
    const int sm = d.state.screenMode;
    const int tm = d.state.teacherMode;
    // The overlay board belongs to the layouts with boards; without them the seats go home.
    d.overlayBoard = sm == 1 ? Visibility::Show : Visibility::Hide;
    d.resetSeats = sm != 1;

    // An object without either member, such as {}, reads as 0 and 0 and so picks the video layout.
    if (tm == 0 && sm == 0) {
        d.state.layout = VideoLayout;
        d.state.page = LargeVideoPage;
        d.join = Join::VideoMode;
        d.ownPicture = OwnPicture::VideoInset;
        d.outTestButton = Visibility::Hide;
    } else if (tm == 0 && sm == 1) {
        d.state.layout = LargeClassLayout;
        d.state.page = ClassroomPage;
        d.join = Join::LargeClass;
        d.ownPicture = OwnPicture::OwnTile;
        d.teacherLikeBadge = Visibility::Show;
        d.requests = QStringList{QStringLiteral("largeclassroominfo")};
    } else if (tm == 1 && sm == 1) {
        d.state.layout = GroupLayout;
        d.state.page = ClassroomPage;
        d.join = Join::Group;
        d.ownPicture = OwnPicture::OwnTile;
        d.captionTeacher = true;
        d.teacherLikeBadge = Visibility::Hide;
        d.hideTeacherVideo = true;
        d.requests = QStringList{QStringLiteral("classroominfo"), QStringLiteral("out_test")};
    } else {
        // For screen mode 2 and teacher mode 0 this leaves join at None, hides the overlay board
        // and resets the seats; the channel and boards are not touched.
        return d;
    }
    // Shared by the three listed pairs, which all change channel.
    d.raiseTitleBar = true;
    d.leaveChannel = true;
    d.clearBoards = true;
    return d;
}

QString ScreenLayout::joinName(Join join)
{
    switch (join) {
    case Join::Group:
        return QStringLiteral("joinChannel");
    case Join::VideoMode:
        return QStringLiteral("joinVideoModeChannel");
    case Join::LargeClass:
        return QStringLiteral("joinLargeClassChannel");
    case Join::None:
        break;
    }
    return QString();
}

// For {"screenmode": 1} the lines are: modes 1 0, show overlay board, layout 1 page 0, raise title
// bar, exitChannel, joinLargeClassChannel, own camera on own tile, clear boards, show like badge,
// ask largeclassroominfo.
QStringList ScreenLayout::Decision::steps() const
{
    QStringList out;
    if (!applies)
        return out;
    out << QStringLiteral("modes %1 %2").arg(state.screenMode).arg(state.teacherMode);
    out << visibilityStep(overlayBoard, QStringLiteral("overlay board"));
    if (resetSeats)
        out << QStringLiteral("reset seats");
    // Without a join the layout and page have not changed, so their line is left out along with
    // the channel and camera steps.
    if (join != Join::None) {
        out << QStringLiteral("layout %1 page %2").arg(state.layout).arg(state.page);
        if (raiseTitleBar)
            out << QStringLiteral("raise title bar");
        if (leaveChannel)
            out << QStringLiteral("exitChannel");
        out << joinName(join);
        if (ownPicture == OwnPicture::OwnTile)
            out << QStringLiteral("own camera on own tile");
        else if (ownPicture == OwnPicture::VideoInset)
            out << QStringLiteral("own camera on video inset");
    }
    if (clearBoards)
        out << QStringLiteral("clear boards");
    out << visibilityStep(outTestButton, QStringLiteral("out-test button"));
    out << visibilityStep(teacherLikeBadge, QStringLiteral("like badge"));
    if (captionTeacher)
        out << QStringLiteral("caption teacher");
    if (hideTeacherVideo)
        out << QStringLiteral("hide teacher video");
    for (const QString &key : requests)
        out << QStringLiteral("ask ") + key;
    out.removeAll(QString());
    return out;
}
