#include "lobby/LobbyResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initLobbyResources()
{
    Q_INIT_RESOURCE(lobby);
}

void LobbyResources::init()
{
    static const bool done = [] {
        initLobbyResources();
        return true;
    }();
    Q_UNUSED(done);
}
