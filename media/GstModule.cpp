// The entry of libkorvex_gst.so: the only symbol the module exports, so the
// program reaches GStreamer through this alone.
#include "media/ActiveMovie3.h"
#include "media/MediaLoader.h"

#include <new>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) kx::IMediaControl* korvex_new_media_control()
{
    // No exception may cross into a caller that only expects null.
    try {
        return new kx::CActiveMovie3();
    } catch (...) {
        return nullptr;
    }
}

// The loader calls the entry through this type.
static_assert(std::is_same_v<decltype(&korvex_new_media_control), kx::NewMediaControlFn>);
