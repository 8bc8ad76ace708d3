#pragma once

#include "tools/localservice/MessageServer.h"
#include "tools/localservice/Scenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// The teacher side of a lesson paced by the test where a stage must be looked at before a later
// step ends it, however slowly the client or its pages go: that step is held at a gate of the
// message server until the test, having looked, opens it. A test that keeps up holds nothing: the
// step still comes when its time is due, in step with what the RTC script does on its own clock.
namespace TeacherPace {

// The first step from `from` on whose frame or shared object holds every one of `texts` (its
// JSON written compactly, keys in order); -1 when none does.
inline int find(const Scenario &lesson, const QStringList &texts, int from = 0)
{
    for (int i = qMax(0, from); i < lesson.steps.size(); ++i) {
        const Scenario::Step &step = lesson.steps.at(i);
        const QString written = QString::fromUtf8(QJsonDocument(step.send).toJson(QJsonDocument::Compact) +
                                                  QJsonDocument(step.share).toJson(QJsonDocument::Compact));
        bool all = true;
        for (const QString &text : texts)
            all = all && written.contains(text);
        if (all)
            return i;
    }
    return -1;
}

// The first step that sends the room message of `domain` with `command`; -1 when none does.
inline int findCommand(const Scenario &lesson, const char *domain, const char *command)
{
    return find(lesson, {QStringLiteral(R"("domain":"%1")").arg(QLatin1String(domain)),
                         QStringLiteral(R"("command":"%1")").arg(QLatin1String(command))});
}

// The step of the scenario file whose "note" is `note`; -1 when there is none.
inline int noted(const QString &file, const QString &note)
{
    QFile json(file);
    if (!json.open(QIODevice::ReadOnly))
        return -1;
    const QJsonArray steps =
        QJsonDocument::fromJson(json.readAll()).object().value(QLatin1String("steps")).toArray();
    for (int i = 0; i < steps.size(); ++i) {
        if (steps.at(i).toObject().value(QLatin1String("note")).toString() == note)
            return i;
    }
    return -1;
}

// The step waits for `gate`; false when there is no such step or it waits for a gate already.
inline bool hold(Scenario &lesson, int step, const QString &gate)
{
    if (step < 0 || step >= lesson.steps.size() || !lesson.steps.at(step).gate.isEmpty())
        return false;
    lesson.steps[step].gate = gate;
    return true;
}

} // namespace TeacherPace
