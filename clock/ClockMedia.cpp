// The sound control the page and its dialogs use when none is handed in:
// GStreamer's, from its module on the first sound.
#include "clock/PageTime.h"

#include "media/MediaLoader.h"

MediaFactory DefaultMediaFactory()
{
    return [] { return kx::NewMediaControl(); };
}
