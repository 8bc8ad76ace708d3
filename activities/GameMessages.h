#pragma once

#include <QString>

// The room messages that the large-class game pop-ups send themselves, as compact JSON text,
// and the one way they go out. No widgets here, so tests read the bytes directly.
namespace GameMessages {

// {"command":"click","domain":"like"}: the student's first like of an activity.
QString likeClick();
// The opened red packet: its stars and who opened it.
QString redPacketSubmit(int starCount, int userId, const QString &userName);
// The lesson feedback choice: 1 for the first card, 2 for the second.
QString feedbackSubmit(int choice);

// Sends the text in a room-message frame over the classroom connection.
void send(const QString &text);

} // namespace GameMessages
