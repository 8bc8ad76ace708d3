/*
 * Builds rows of message domains and runs the one handler that a room message selects. The search
 * follows the order in which add appended the rows and ends at the first row with the message's
 * domain, whatever comes of it.
 */
#include "rooms/RoomDispatch.h"

RoomDispatch::Domain RoomDispatch::domain(const QString &name, Handler handler, int needs)
{
    return Domain{name, std::move(handler), {}, needs};
}

RoomDispatch::Domain RoomDispatch::commands(const QString &name, QVector<Command> commands, int needs,
                                            Handler otherCommands)
{
    return Domain{name, std::move(otherCommands), std::move(commands), needs};
}

void RoomDispatch::add(Domain row)
{
    m_rows.append(std::move(row));
}

void RoomDispatch::add(const QVector<Domain> &rows)
{
    m_rows.append(rows);
}

bool RoomDispatch::meets(const RoomMessage &message, int needs)
{
    return (!(needs & NeedsCommand) || message.hasCommand) && (!(needs & NeedsContent) || message.hasContent);
}

bool RoomDispatch::dispatch(const RoomMessage &message) const
{
    for (const Domain &row : m_rows) {
        if (row.name != message.domain)
            continue;
        // A later row of the same domain is not tried when this row's needs are unmet.
        if (!meets(message, row.needs))
            return false;
        for (const Command &command : row.commands) {
            if (command.name != message.command)
                continue;
            // A named command without its needs or its handler does not fall back to the row's
            // handler.
            if (!meets(message, command.needs) || !command.handler)
                return false;
            command.handler(message);
            return true;
        }
        if (!row.handler)
            return false;
        row.handler(message);
        return true;
    }
    return false;
}

QStringList RoomDispatch::domains() const
{
    QStringList names;
    for (const Domain &row : m_rows)
        names << row.name;
    return names;
}
