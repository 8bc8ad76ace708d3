#pragma once

#include "rooms/RoomMessage.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// A classroom window's table of room message domains, in the order the window tests them: the
// first row whose domain equals the message's (exactly, case-sensitively) handles it, and a domain
// that no row names does nothing. A row acts on any command, or names its commands, again tested
// in order; a command no row names runs the row's fallback, when it has one, and else does nothing.
// Rows and commands may need the message to carry a "command" or a "content" object; without it
// they do nothing. No widgets: each window fills its table with its own handlers.
class RoomDispatch
{
public:
    using Handler = std::function<void(const RoomMessage &)>;

    enum Need
    {
        NoNeed = 0,
        NeedsCommand = 1,
        NeedsContent = 2,
    };

    struct Command
    {
        QString name;
        Handler handler;
        int needs = NoNeed;
    };

    struct Domain
    {
        QString name;
        // Runs for every command when the row names none; else for a command no row names.
        Handler handler;
        QVector<Command> commands;
        int needs = NoNeed;
    };

    // A row acting on every command.
    static Domain domain(const QString &name, Handler handler, int needs = NoNeed);
    // A row of named commands, with a fallback for the others (or none).
    static Domain commands(const QString &name, QVector<Command> commands, int needs = NoNeed,
                           Handler otherCommands = Handler());

    void add(Domain row);
    void add(const QVector<Domain> &rows);

    // Runs the handler the message's domain and command select. Returns whether one ran.
    bool dispatch(const RoomMessage &message) const;

    // The domains in the order they are tested.
    QStringList domains() const;

private:
    static bool meets(const RoomMessage &message, int needs);

    QVector<Domain> m_rows;
};
