// The sound control the page and its dialogs use when none is handed in.
#include "clock/PageTime.h"

#include "media/ActiveMovie3.h"

MediaFactory DefaultMediaFactory()
{
    return [] { return std::unique_ptr<kx::IMediaControl>(new kx::CActiveMovie3); };
}
