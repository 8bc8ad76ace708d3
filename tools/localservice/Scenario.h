#pragma once

#include "app/SocketFrame.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// A scripted lesson: what the teacher side does, written as data.
//
// {
//   "rooms": ["room102"],                      // the rooms it plays; none: every other room
//   "teacher": {"id": "900", "name": "Teacher", "agoraId": "900"},
//   "classmates": [{"id": "1002", "name": "Ann", "agoraId": "12"}],  // listed students
//                                              // that no client plays
//   "autoReplies": true,                       // login, member events, relays, shared objects
//   "share": {"classroominfo": {"kind": "1", "content": {...}},
//             "board": {"kind": "n", "content": [{...}, {...}]}},
//   "steps": [
//     {"on": 101, "delay": 200, "send": {"type": 402, "message": {"domain": "class", ...}}},
//     {"expect": {"type": 302, "contains": "answer"}, "timeout": 30000},
//     {"delay": 1000, "share": {"key": "classroominfo", "kind": "1", "content": {...}}},
//     {"share": {"key": "board", "kind": "n", "content": {...}, "from": "T900"}},
//     {"delay": 5000, "close": true},
//     {"silent": 20000}                        // answer nothing for 20 s (true: for good)
//   ]
// }
//
// Steps run in order for every client connection. "on" waits for a matching frame from the
// client, "delay" waits a number of milliseconds; then the step's action runs. A frame is
// {"type", "from" (header sender, default the teacher's bare id; the real server names the
// teacher "T" followed by the id, as the whiteboard's owners of teacher items do), "extra",
// "value", and its body}:
// "message" (402), "event" with "data" (404), "key" / "kind" / "content" (405, 406), or
// "entries": {"1": ..., "2": ...}. A "share" step takes "from" too. JSON values in a body are
// sent as compact JSON text. The room information the server stores follows the teacher's own
// room messages and writes, as the teacher's client keeps it (TeacherRoomState).
class Scenario
{
public:
    struct Match
    {
        qint16 type = 0; // 0: any frame
        QString contains;
        bool matches(const SocketFrame &frame) const;
    };

    struct Step
    {
        bool hasTrigger = false;
        Match trigger;   // "on"
        int delayMs = 0; // "delay" / "wait"
        bool hasExpect = false;
        Match expect; // "expect"
        int timeoutMs = 10000;
        QJsonObject send;   // "send"
        QJsonObject share;  // "share"
        bool close = false; // "close"
        int silentMs = -1;  // "silent": 0 for good, > 0 for that long, -1 not silent
        // Not read from files: a program that drives the server (a test) holds the step here, once
        // its trigger and delay have passed, until it opens the gate (MessageServer::openGate).
        QString gate;
    };

    QStringList rooms;
    QJsonObject teacher;
    // Members {"id", "name", "agoraId"} of every member list, after the teacher.
    QJsonArray classmates;
    bool autoReplies = true;
    QJsonObject share;
    QVector<Step> steps;

    static bool load(const QString &path, Scenario *out, QString *error);
    static bool parse(const QByteArray &json, Scenario *out, QString *error);

    QString teacherId() const;

    // Builds the frame that a "send" object describes.
    static SocketFrame buildFrame(const QJsonObject &spec, const QString &roomId, const QString &defaultFrom);
    // A JSON value as body text: strings as they are, anything else as compact JSON.
    static QString valueText(const QJsonValue &value);
};
