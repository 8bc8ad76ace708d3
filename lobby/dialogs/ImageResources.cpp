#include "lobby/dialogs/ImageResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace. "images" is the resource file that the
// build writes from the contents of resources/Image/.
static void initImageResources()
{
    Q_INIT_RESOURCE(images);
}

void ImageResources::init()
{
    static const bool done = [] {
        initImageResources();
        return true;
    }();
    Q_UNUSED(done);
}
