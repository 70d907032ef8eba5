// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/ActiveMovie3.h"

#include <gst/gst.h>

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

// playbin's flags (GstPlayFlags is not in a public header): audio only. Its
// own soft volume is left off: GStreamer 1.22 never frees the volume element
// of each file's chain. The volume is one element of ours in front of the
// sink, applied to the stream itself, never to a system mixer.
constexpr unsigned kPlayFlagAudio = 0x2;

// Reported while playing when the pipeline still says 0, so callers never
// take a clip that has just started for an idle one.
constexpr double kStartPosition = 0.001;

constexpr unsigned kNoGeneration = ~0u;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Set once GStreamer has started: from then on the registry can be asked.
std::atomic<bool> engineUp{false};

bool InitGstreamer(std::string& error)
{
    static std::once_flag once;
    static bool ok = false;
    static std::string reason;
    std::call_once(once, [] {
        GError* err = nullptr;
        ok = gst_init_check(nullptr, nullptr, &err);
        engineUp.store(ok);
        if (!ok) {
            reason = std::string("GStreamer cannot start: ") + (err ? err->message : "unknown reason");
            if (err)
                g_error_free(err);
        }
    });
    error = reason;
    return ok;
}

// The General MIDI sound font for fluidsynth; "" when none is installed.
const std::string& SoundFontPath()
{
    static const std::string path = [] {
        for (const char* p : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                              "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"}) {
            if (access(p, R_OK) == 0)
                return std::string(p);
        }
        return std::string();
    }();
    return path;
}

// The media types the installed decoders and demuxers take on their sink
// pads, from the registry: what the engine can really open. Raw audio and
// the formats of pictures and subtitles are left out. Once per process,
// after GStreamer has started.
const std::vector<std::string>& PlayableTypes()
{
    static std::once_flag once;
    static std::vector<std::string> types;
    std::call_once(once, [] {
        GList* factories = gst_element_factory_list_get_elements(
            GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_DEMUXER, GST_RANK_MARGINAL);
        std::vector<std::string> found;
        for (GList* f = factories; f; f = f->next) {
            auto* factory = GST_ELEMENT_FACTORY(f->data);
            const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
            const bool demuxer = klass && std::strstr(klass, "Demux");
            // A decoder counts for sound only; a demuxer may carry sound
            // whatever else it holds.
            if (!demuxer && !(klass && std::strstr(klass, "Audio")))
                continue;
            for (const GList* t = gst_element_factory_get_static_pad_templates(factory); t; t = t->next) {
                auto* tmpl = static_cast<GstStaticPadTemplate*>(t->data);
                if (tmpl->direction != GST_PAD_SINK)
                    continue;
                GstCaps* caps = gst_static_pad_template_get_caps(tmpl);
                for (guint i = 0; caps && !gst_caps_is_any(caps) && i < gst_caps_get_size(caps); ++i) {
                    const std::string name = gst_structure_get_name(gst_caps_get_structure(caps, i));
                    if (name.find('/') == std::string::npos || name == "audio/x-raw" || name.rfind("image/", 0) == 0 ||
                        name.rfind("text/", 0) == 0 || name.rfind("subpicture/", 0) == 0)
                        continue;
                    found.push_back(name);
                }
                if (caps)
                    gst_caps_unref(caps);
            }
        }
        gst_plugin_feature_list_free(factories);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        types = std::move(found);
    });
    return types;
}

// Set by the first open: a set-up still running then stops.
std::atomic<bool> openStarted{false};

void PutLE(std::string& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b += char((v >> (8 * i)) & 0xff);
}

// A tenth of a second of silence in MPEG-1 Layer III (mono, 128 kb/s,
// 44.1 kHz): frames with a header and nothing else, which decode to zeros.
std::string SilentMp3()
{
    std::string frame(417, '\0');
    frame[0] = char(0xff);
    frame[1] = char(0xfb);
    frame[2] = char(0x90);
    frame[3] = char(0xc0);
    std::string clip;
    for (int i = 0; i < 8; ++i)
        clip += frame;
    return clip;
}

// The same in 16-bit PCM WAV.
std::string SilentWav()
{
    const uint32_t data = 4410 * 2;
    std::string b = "RIFF";
    PutLE(b, 36 + data, 4);
    b += "WAVEfmt ";
    PutLE(b, 16, 4);
    PutLE(b, 1, 2);         // PCM
    PutLE(b, 1, 2);         // mono
    PutLE(b, 44100, 4);     // samples a second
    PutLE(b, 44100 * 2, 4); // bytes a second
    PutLE(b, 2, 2);
    PutLE(b, 16, 2);
    b += "data";
    PutLE(b, data, 4);
    b.append(data, '\0');
    return b;
}

// Plays bytes through a playbin of its own into a sink that does not wait
// for the clock, as far as its end (bounded): every element an open of
// such a file makes is then set up. The bytes live in memory, not on disk.
void WarmUp(const std::string& bytes)
{
    const int fd = memfd_create("korvex-warm-up", MFD_CLOEXEC);
    if (fd < 0)
        return;
    if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        close(fd);
        return;
    }
    GstElement* play = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (play && sink) {
        gst_object_ref_sink(play);
        g_object_set(sink, "sync", FALSE, nullptr);
        const std::string uri = "file:///proc/self/fd/" + std::to_string(fd);
        g_object_set(play, "flags", kPlayFlagAudio, "audio-sink", sink, "uri", uri.c_str(), nullptr);
        sink = nullptr; // the playbin's now
        if (GstElement* none = gst_element_factory_make("fakesink", nullptr))
            g_object_set(play, "video-sink", none, nullptr);
        gst_element_set_state(play, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(play);
        if (GstMessage* m =
                gst_bus_timed_pop_filtered(bus, 2 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
            gst_message_unref(m);
        gst_object_unref(bus);
        gst_element_set_state(play, GST_STATE_NULL);
    }
    if (sink)
        gst_object_unref(gst_object_ref_sink(sink));
    if (play)
        gst_object_unref(play);
    close(fd);
}

// Asks the kernel to read a file into its cache ahead of its first use.
void ReadAhead(const std::string& path)
{
    if (path.empty())
        return;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    close(fd);
}

std::string TagText(const GstTagList* tags, const char* tag)
{
    if (!tags)
        return {};
    if (gst_tag_get_type(tag) == G_TYPE_STRING) {
        gchar* s = nullptr;
        if (!gst_tag_list_get_string(tags, tag, &s) || !s)
            return {};
        std::string text(s);
        g_free(s);
        return text;
    }
    guint u = 0;
    if (gst_tag_list_get_uint(tags, tag, &u))
        return std::to_string(u);
    return {};
}

} // namespace

struct CActiveMovie3::Impl {
    enum class State { Idle, Stopped, Paused, Running };

    GstElement* pipeline = nullptr;  // owned; kept across files
    GstElement* audioSink = nullptr; // owned by the pipeline
    GstElement* gain = nullptr;      // the volume, inside the audio sink bin

    // Shared with GStreamer's threads (bus sync handler, about-to-finish).
    std::mutex m;
    std::condition_variable cv;
    bool opening = false;
    bool prerolled = false;
    std::string openError;
    GstTagList* openTags = nullptr;
    std::string missingAudio;  // caps of a sound stream no installed decoder takes
    bool missingOther = false; // a stream of another kind without a decoder
    std::string uri;
    int repeatsLeft = 0; // plays still to start after the current one

    std::atomic<unsigned> generation{0};
    std::atomic<unsigned> endedGeneration{kNoGeneration};
    std::atomic<int64_t> openAtNs{0};
    std::atomic<int64_t> firstBufferNs{0};
    std::atomic<int64_t> playAskedNs{0};

    // Owner's thread only.
    State state = State::Idle;
    bool atStart = false; // prerolled at 0, so Run only needs PLAYING
    std::string fileName;
    double duration = 0.0;
    std::string author, title, copyright, rating;
    int playCount = 1;
    int volume = 0;
    bool autoStart = false;
    bool autoRewind = true;
    int openTimeoutMs = 10000;
    double lastPosition = 0.0; // seconds, the last the pipeline reported
    std::string lastError;

    bool Fail(const std::string& why)
    {
        lastError = why;
        return false;
    }
    void NextGeneration()
    {
        generation.fetch_add(1);
        endedGeneration.store(kNoGeneration);
    }
    bool Ended() const { return endedGeneration.load() == generation.load(); }
    void Apply(GstState s) { gst_element_set_state(pipeline, s); }

    CActiveMovie3* owner = nullptr;
    std::function<void(void*)> watch; // set before the pipeline exists
    bool Build();
    // The steps of SetFileName, in order.
    void ForgetClip();
    bool CheckFile(const std::string& path);
    bool EnsurePipeline();
    bool StartPreroll(const std::string& path, GstStateChangeReturn& ret);
    std::string AwaitPreroll(GstStateChangeReturn ret, GstTagList*& tags);
    void ReadClip(GstTagList* tags);
    void LearnDuration();
    static GstBusSyncReply OnBusSync(GstBus*, GstMessage* msg, gpointer data);
    void Handle(GstMessage* msg);
    void NoteMissingDecoder(const GstStructure* s);
    static void OnAboutToFinish(GstElement* playbin, gpointer data);
    static void OnElementSetup(GstElement* playbin, GstElement* element, gpointer data);
    static GstPadProbeReturn OnSinkBuffer(GstPad*, GstPadProbeInfo*, gpointer data);
};

CActiveMovie3::CActiveMovie3(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
}

CActiveMovie3::~CActiveMovie3()
{
    if (d->pipeline) {
        // NULL joins every streaming thread, so no callback runs after this;
        // queued bus messages die with this QObject.
        gst_element_set_state(d->pipeline, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(d->pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(d->pipeline);
    }
    if (d->openTags)
        gst_tag_list_unref(d->openTags);
}

// The audio sink: the desktop's sound server through autoaudiosink, or, when
// none answers or KORVEX_AUDIO_SINK=fake asks for it, a silent sink that
// still plays in real time.
static GstElement* MakeAudioSink()
{
    const char* want = std::getenv("KORVEX_AUDIO_SINK");
    bool fake = want && std::strcmp(want, "fake") == 0;
    if (!fake) {
        GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
        bool real = false;
        if (sink && gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
            // autoaudiosink picks its inner sink at READY and quietly takes a
            // fakesink when nothing answers.
            GstIterator* it = gst_bin_iterate_elements(GST_BIN(sink));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
                auto* child = GST_ELEMENT(g_value_get_object(&item));
                GstElementFactory* f = gst_element_get_factory(child);
                if (f && std::strcmp(GST_OBJECT_NAME(f), "fakesink") != 0)
                    real = true;
                g_value_reset(&item);
            }
            g_value_unset(&item);
            gst_iterator_free(it);
        }
        if (real)
            return sink;
        if (sink) {
            gst_element_set_state(sink, GST_STATE_NULL);
            gst_object_unref(sink);
        }
        static std::once_flag said;
        std::call_once(said, [] { std::fprintf(stderr, "korvex: no sound server answers; sound plays silently\n"); });
    }
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (sink)
        g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

bool CActiveMovie3::Impl::Build()
{
    pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline)
        return Fail("GStreamer's playbin is missing (install gstreamer1.0-plugins-base)");
    gst_object_ref_sink(pipeline);
    GstElement* sink = MakeAudioSink();
    gain = gst_element_factory_make("volume", "gain");
    if (!sink || !gain) {
        if (sink)
            gst_object_unref(gst_object_ref_sink(sink));
        if (gain)
            gst_object_unref(gst_object_ref_sink(gain));
        gst_object_unref(pipeline);
        pipeline = nullptr;
        gain = nullptr;
        return Fail("GStreamer has no audio sink (install gstreamer1.0-plugins-base/-good)");
    }
    // volume ! sink, kept across files: the sink is made once.
    audioSink = gst_bin_new("korvex-audio");
    gst_bin_add_many(GST_BIN(audioSink), gain, sink, nullptr);
    gst_element_link(gain, sink);
    GstPad* in = gst_element_get_static_pad(gain, "sink");
    gst_element_add_pad(audioSink, gst_ghost_pad_new("sink", in));
    gst_object_unref(in);
    g_object_set(gain, "volume", GainForVolume(volume), nullptr);
    g_object_set(pipeline, "flags", kPlayFlagAudio, "audio-sink", audioSink, nullptr);
    // Pictures are never shown; a sink of our own keeps playbin from probing
    // the desktop's video outputs (some crash without a display).
    if (GstElement* none = gst_element_factory_make("fakesink", nullptr))
        g_object_set(pipeline, "video-sink", none, nullptr);
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, OnSinkBuffer, this, nullptr);
        gst_object_unref(pad);
    }
    g_signal_connect(pipeline, "about-to-finish", G_CALLBACK(OnAboutToFinish), this);
    g_signal_connect(pipeline, "element-setup", G_CALLBACK(OnElementSetup), this);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, OnBusSync, this, nullptr);
    gst_object_unref(bus);
    return true;
}

// Any thread that posts: records what a waiting open needs, hands the end of
// play and errors to the owner's thread stamped with the generation they
// belong to, and leaves nothing on the bus. The handler owns every message it
// drops: each one holds its source element (a whole decoding chain) alive.
GstBusSyncReply CActiveMovie3::Impl::OnBusSync(GstBus*, GstMessage* msg, gpointer data)
{
    static_cast<Impl*>(data)->Handle(msg);
    gst_message_unref(msg);
    return GST_BUS_DROP;
}

void CActiveMovie3::Impl::Handle(GstMessage* msg)
{
    const unsigned gen = generation.load();
    int type = GST_MESSAGE_TYPE(msg);
    std::string text;
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_ERROR: {
        GError* err = nullptr;
        gst_message_parse_error(msg, &err, nullptr);
        text = err ? err->message : "unknown error";
        if (err)
            g_error_free(err);
        std::lock_guard<std::mutex> lock(m);
        if (opening) {
            if (openError.empty())
                openError = text;
            cv.notify_all();
            return;
        }
        endedGeneration.store(gen);
        break;
    }
    case GST_MESSAGE_ASYNC_DONE:
        if (GST_MESSAGE_SRC(msg) == GST_OBJECT(pipeline)) {
            std::lock_guard<std::mutex> lock(m);
            prerolled = true;
            cv.notify_all();
        }
        return;
    case GST_MESSAGE_ELEMENT: NoteMissingDecoder(gst_message_get_structure(msg)); return;
    case GST_MESSAGE_TAG: {
        std::lock_guard<std::mutex> lock(m);
        if (opening) {
            GstTagList* tags = nullptr;
            gst_message_parse_tag(msg, &tags);
            if (tags) {
                if (!openTags)
                    openTags = tags;
                else {
                    openTags = gst_tag_list_make_writable(openTags);
                    gst_tag_list_insert(openTags, tags, GST_TAG_MERGE_KEEP);
                    gst_tag_list_unref(tags);
                }
            }
        }
        return;
    }
    case GST_MESSAGE_EOS: endedGeneration.store(gen); break;
    case GST_MESSAGE_DURATION_CHANGED: break;
    default: return;
    }
    QMetaObject::invokeMethod(
        owner, [o = owner, gen, type, text] { o->OnBusMessage(gen, type, text); }, Qt::QueuedConnection);
}

// A decoder that is not installed: only one for sound matters. A file whose
// streams all lack one for other kinds (a video without sound) holds no
// sound, whatever GStreamer's own error says.
void CActiveMovie3::Impl::NoteMissingDecoder(const GstStructure* s)
{
    if (!s || !gst_structure_has_name(s, "missing-plugin"))
        return;
    const gchar* kind = gst_structure_get_string(s, "type");
    if (!kind || std::strcmp(kind, "decoder") != 0)
        return;
    GstCaps* caps = nullptr;
    if (!gst_structure_get(s, "detail", GST_TYPE_CAPS, &caps, nullptr) || !caps)
        return;
    std::string media;
    if (gst_caps_get_size(caps) > 0)
        media = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    gst_caps_unref(caps);
    std::lock_guard<std::mutex> lock(m);
    if (!opening)
        return;
    if (media.rfind("audio/", 0) == 0) {
        if (missingAudio.empty())
            missingAudio = media;
    } else {
        missingOther = true;
    }
}

// Streaming thread, when the clip's data has all been read: queueing the same
// file again makes the next repetition follow without a gap.
void CActiveMovie3::Impl::OnAboutToFinish(GstElement* playbin, gpointer data)
{
    auto* d = static_cast<Impl*>(data);
    std::string again;
    {
        std::lock_guard<std::mutex> lock(d->m);
        if (d->repeatsLeft > 0 && !d->uri.empty()) {
            --d->repeatsLeft;
            again = d->uri;
        }
    }
    if (!again.empty())
        g_object_set(playbin, "uri", again.c_str(), nullptr);
}

void CActiveMovie3::Impl::OnElementSetup(GstElement*, GstElement* element, gpointer data)
{
    auto* d = static_cast<Impl*>(data);
    if (d->watch)
        d->watch(element);
    GstElementFactory* f = gst_element_get_factory(element);
    if (!f || std::strcmp(GST_OBJECT_NAME(f), "fluiddec") != 0)
        return;
    // fluiddec's own default font is often not installed; give it ours.
    const std::string& font = SoundFontPath();
    if (!font.empty())
        g_object_set(element, "soundfont", font.c_str(), nullptr);
}

GstPadProbeReturn CActiveMovie3::Impl::OnSinkBuffer(GstPad*, GstPadProbeInfo*, gpointer data)
{
    auto* d = static_cast<Impl*>(data);
    int64_t none = 0;
    if (d->firstBufferNs.load(std::memory_order_relaxed) == 0)
        d->firstBufferNs.compare_exchange_strong(none, NowNs());
    return GST_PAD_PROBE_OK;
}

void CActiveMovie3::OnBusMessage(unsigned generation, int type, const std::string& text)
{
    if (generation != d->generation.load() || d->state == Impl::State::Idle)
        return; // from a clip replaced, stopped or moved since
    switch (type) {
    case GST_MESSAGE_EOS: {
        int left;
        {
            std::lock_guard<std::mutex> lock(d->m);
            left = d->repeatsLeft;
            if (left > 0)
                --d->repeatsLeft;
        }
        if (left > 0 && d->state == Impl::State::Running) {
            // The gapless hand-over did not happen (a format that cannot be
            // queued): start the next repetition here instead.
            d->NextGeneration();
            d->lastPosition = 0.0;
            gst_element_seek_simple(d->pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH), 0);
            return;
        }
        // The last repetition has ended: the clip reads as idle.
        d->Apply(d->autoRewind ? GST_STATE_READY : GST_STATE_PAUSED);
        d->atStart = false;
        d->state = Impl::State::Stopped;
        d->NextGeneration();
        break;
    }
    case GST_MESSAGE_ERROR:
        d->lastError = "Playing " + d->fileName + " failed: " + text;
        d->Apply(GST_STATE_READY);
        d->atStart = false;
        d->state = Impl::State::Stopped;
        {
            std::lock_guard<std::mutex> lock(d->m);
            d->repeatsLeft = 0;
        }
        d->NextGeneration();
        break;
    case GST_MESSAGE_DURATION_CHANGED: {
        // An estimate that grew while playing (a stream without an index).
        // While one repetition hands over to the next the query answers
        // nonsense: only a length longer than the one known, and not short
        // of where playing has got, is taken.
        gint64 ns = 0;
        if (gst_element_query_duration(d->pipeline, GST_FORMAT_TIME, &ns) && ns > 0 && ns / 1e9 > d->duration &&
            ns / 1e9 >= std::max(d->lastPosition, 0.01))
            d->duration = ns / 1e9;
        break;
    }
    default: break;
    }
}

bool CActiveMovie3::Prepare(std::string* error)
{
    std::string why;
    if (!InitGstreamer(why)) {
        if (error)
            *error = why;
        return false;
    }
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading a plugin is the slow part of its first use; these are the
        // ones an open of a WAV, MP3, Ogg, FLAC or MIDI file goes through
        // (MIDI's brings the synthesizer's library in). An open under way
        // loads what it needs itself: from then on this would only compete
        // with it.
        for (const char* name : {"coreelements", "typefindfunctions", "playback", "wavparse", "audioparsers", "mpg123",
                                 "id3demux", "ogg", "vorbis", "flac", "audioconvert", "audioresample", "volume",
                                 "autodetect", "pulseaudio", "midi", "fluidsynthmidi"}) {
            if (openStarted.load())
                return;
            if (GstPlugin* plugin = gst_plugin_load_by_name(name))
                gst_object_unref(plugin);
        }
        // The rest of a first open's extra time is the first use of each
        // element (class set-up, decoder tables, generated conversion code):
        // a silent MP3 and WAV go through a pipeline of their own here.
        for (const std::string& clip : {SilentMp3(), SilentWav()}) {
            if (openStarted.load())
                return;
            WarmUp(clip);
        }
        ReadAhead(SoundFontPath());
        PlayableTypes();
    });
    return true;
}

// Opening a clip, step by step; each step that fails leaves its reason in
// lastError and the control without a clip.
bool CActiveMovie3::SetFileName(const std::string& path)
{
    d->ForgetClip();
    if (!d->CheckFile(path) || !d->EnsurePipeline())
        return false;
    GstStateChangeReturn ret;
    if (!d->StartPreroll(path, ret))
        return false;
    GstTagList* tags = nullptr;
    const std::string error = d->AwaitPreroll(ret, tags);
    if (!error.empty()) {
        if (tags)
            gst_tag_list_unref(tags);
        d->Apply(GST_STATE_NULL);
        d->NextGeneration();
        return d->Fail("Cannot play " + path + ": " + error);
    }
    d->ReadClip(tags);
    d->fileName = path;
    d->state = Impl::State::Stopped;
    d->atStart = true;
    if (d->autoStart)
        return Run();
    return true;
}

// The previous clip goes whatever happens next.
void CActiveMovie3::Impl::ForgetClip()
{
    openStarted.store(true);
    openAtNs.store(NowNs());
    playAskedNs.store(0);
    lastError.clear();
    if (pipeline)
        Apply(GST_STATE_NULL);
    // Only now: a buffer of the previous clip still on its way to the sink
    // would otherwise count as sound of this one.
    firstBufferNs.store(0);
    NextGeneration();
    state = State::Idle;
    atStart = false;
    fileName.clear();
    duration = 0.0;
    author.clear();
    title.clear();
    copyright.clear();
    rating.clear();
}

// Only a regular readable file: opening a pipe or a device could block this
// thread for good.
bool CActiveMovie3::Impl::CheckFile(const std::string& path)
{
    if (path.empty())
        return Fail("No file name was given");
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return Fail("Cannot open " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return Fail("Cannot open " + path + ": not a regular file");
    if (access(path.c_str(), R_OK) != 0)
        return Fail("Cannot open " + path + ": " + std::strerror(errno));
    return true;
}

bool CActiveMovie3::Impl::EnsurePipeline()
{
    std::string why;
    if (!InitGstreamer(why))
        return Fail(why);
    return pipeline || Build();
}

// Hands the file to playbin and asks for PAUSED: the clip is ready once the
// pipeline has paused on its first buffer.
bool CActiveMovie3::Impl::StartPreroll(const std::string& path, GstStateChangeReturn& ret)
{
    GError* err = nullptr;
    gchar* fileUri = gst_filename_to_uri(path.c_str(), &err);
    if (!fileUri) {
        Fail("Cannot open " + path + ": " + (err ? err->message : "bad file name"));
        if (err)
            g_error_free(err);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m);
        uri = fileUri;
        opening = true;
        prerolled = false;
        openError.clear();
        missingAudio.clear();
        missingOther = false;
        if (openTags) {
            gst_tag_list_unref(openTags);
            openTags = nullptr;
        }
        repeatsLeft = playCount - 1;
    }
    g_object_set(pipeline, "uri", fileUri, nullptr);
    g_free(fileUri);
    ret = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    return true;
}

// Waits (bounded) for the preroll; "" when the clip is ready, else why it
// cannot be played. tags takes the tags seen on the way.
std::string CActiveMovie3::Impl::AwaitPreroll(GstStateChangeReturn ret, GstTagList*& tags)
{
    std::string error;
    {
        std::unique_lock<std::mutex> lock(m);
        if (ret != GST_STATE_CHANGE_FAILURE)
            cv.wait_for(lock, std::chrono::milliseconds(openTimeoutMs),
                        [this, ret] { return !openError.empty() || prerolled || ret == GST_STATE_CHANGE_SUCCESS; });
        opening = false;
        error = openError;
        if (error.empty() && !prerolled && ret != GST_STATE_CHANGE_SUCCESS)
            error = ret == GST_STATE_CHANGE_FAILURE ? "it cannot be played" : "it took too long to open";
        tags = openTags;
        openTags = nullptr;
        // GStreamer's own words blame the installation even when the file
        // simply has no sound for an installed decoder to take.
        if (!error.empty() && !missingAudio.empty())
            error = "no decoder for its sound (" + missingAudio + ") is installed";
        else if (!error.empty() && missingOther)
            error = "it holds no sound";
    }
    if (error.empty()) {
        // Sound reached the audio sink during preroll, or the clip has an
        // audio stream (n-audio alone can already describe the repetition
        // queued behind this clip when a short file is read in one go).
        gint nAudio = 0;
        g_object_get(pipeline, "n-audio", &nAudio, nullptr);
        if (nAudio <= 0 && firstBufferNs.load() == 0)
            error = "it holds no sound";
    }
    return error;
}

// A short clip may be read whole during preroll, and the repetition queued
// behind it leaves the pipeline without a length to tell then: it is asked
// again whenever the length or the position is read, until it answers.
void CActiveMovie3::Impl::LearnDuration()
{
    if (duration > 0 || fileName.empty() || !pipeline)
        return;
    gint64 ns = 0;
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &ns) && ns > 0 && ns / 1e9 >= lastPosition)
        duration = ns / 1e9;
}

// The length and the tag texts of the clip just prerolled; takes tags.
void CActiveMovie3::Impl::ReadClip(GstTagList* tags)
{
    gint64 ns = 0;
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &ns) && ns > 0)
        duration = ns / 1e9;
    GstTagList* streamTags = nullptr;
    g_signal_emit_by_name(pipeline, "get-audio-tags", 0, &streamTags);
    if (streamTags) {
        if (!tags)
            tags = gst_tag_list_copy(streamTags);
        else {
            tags = gst_tag_list_make_writable(tags);
            gst_tag_list_insert(tags, streamTags, GST_TAG_MERGE_KEEP);
        }
        gst_tag_list_unref(streamTags);
    }
    author = TagText(tags, GST_TAG_ARTIST);
    title = TagText(tags, GST_TAG_TITLE);
    copyright = TagText(tags, GST_TAG_COPYRIGHT);
    rating = TagText(tags, GST_TAG_USER_RATING);
    if (tags)
        gst_tag_list_unref(tags);
}

std::string CActiveMovie3::FileName() const
{
    return d->fileName;
}

bool CActiveMovie3::Run()
{
    if (d->fileName.empty())
        return d->Fail("No file is open");
    if (d->state == Impl::State::Running && !d->Ended())
        return true;
    if (d->state != Impl::State::Paused || d->Ended()) {
        // From the start: stopped, ended, or just opened. A clip just opened
        // keeps its count: a short one may have queued its repetition already.
        d->lastPosition = 0.0;
        if (!d->atStart) {
            d->Apply(GST_STATE_READY);
            std::lock_guard<std::mutex> lock(d->m);
            d->repeatsLeft = d->playCount - 1;
        }
    }
    d->NextGeneration();
    d->playAskedNs.store(NowNs());
    if (gst_element_set_state(d->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        d->Apply(GST_STATE_READY);
        d->state = Impl::State::Stopped;
        d->atStart = false;
        return d->Fail("Cannot play " + d->fileName);
    }
    d->atStart = false;
    d->state = Impl::State::Running;
    return true;
}

bool CActiveMovie3::Pause()
{
    if (d->fileName.empty())
        return d->Fail("No file is open");
    if (d->state == Impl::State::Running && !d->Ended()) {
        d->Apply(GST_STATE_PAUSED);
        d->state = Impl::State::Paused;
    }
    return true;
}

bool CActiveMovie3::Stop()
{
    if (d->fileName.empty())
        return true;
    d->Apply(GST_STATE_READY);
    d->NextGeneration();
    d->atStart = false;
    d->state = Impl::State::Stopped;
    std::lock_guard<std::mutex> lock(d->m);
    d->repeatsLeft = 0;
    return true;
}

double CActiveMovie3::CurrentPosition() const
{
    if (d->state != Impl::State::Running && d->state != Impl::State::Paused)
        return 0.0;
    if (d->Ended())
        return 0.0;
    gint64 ns = 0;
    // Between repetitions the pipeline briefly has no position (or says 0):
    // the last one known stands for it, so the position never flickers.
    if (gst_element_query_position(d->pipeline, GST_FORMAT_TIME, &ns) && ns > 0)
        d->lastPosition = ns / 1e9;
    d->LearnDuration();
    return d->lastPosition > kStartPosition ? d->lastPosition : kStartPosition;
}

bool CActiveMovie3::SetCurrentPosition(double seconds)
{
    if (d->fileName.empty())
        return d->Fail("No file is open");
    if (!(seconds > 0))
        seconds = 0;
    if (d->duration > 0 && seconds > d->duration)
        seconds = d->duration;
    if (d->state != Impl::State::Running && d->state != Impl::State::Paused)
        return true;
    // A new generation before the seek: the end of the new stretch may be
    // posted before the seek call returns (a seek to the very end).
    d->NextGeneration();
    if (!gst_element_seek_simple(d->pipeline, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), gint64(seconds * 1e9)))
        return d->Fail("Cannot move within " + d->fileName);
    // The flushing seek re-prerolls; wait (bounded) so the position read
    // next is the new one.
    gst_element_get_state(d->pipeline, nullptr, nullptr, 2 * GST_SECOND);
    d->lastPosition = seconds;
    return true;
}

double CActiveMovie3::Duration() const
{
    if (d->fileName.empty())
        return 0.0;
    d->LearnDuration();
    return d->duration;
}

double CActiveMovie3::Rate() const
{
    if (d->state != Impl::State::Running && d->state != Impl::State::Paused)
        return 1.0;
    double rate = 1.0;
    GstQuery* q = gst_query_new_segment(GST_FORMAT_TIME);
    if (gst_element_query(d->pipeline, q))
        gst_query_parse_segment(q, &rate, nullptr, nullptr, nullptr);
    gst_query_unref(q);
    return rate != 0.0 ? rate : 1.0;
}

void CActiveMovie3::SetPlayCount(int n)
{
    d->playCount = n < 1 ? 1 : n;
}

double CActiveMovie3::GainForVolume(int hundredthsDb)
{
    if (hundredthsDb > 0)
        hundredthsDb = 0;
    return std::pow(10.0, hundredthsDb / 2000.0);
}

bool CActiveMovie3::SetVolume(int hundredthsDb)
{
    d->volume = hundredthsDb > 0 ? 0 : hundredthsDb;
    if (d->gain)
        g_object_set(d->gain, "volume", GainForVolume(d->volume), nullptr);
    return true;
}

double CActiveMovie3::StreamGain() const
{
    if (!d->gain)
        return 1.0;
    gdouble v = 1.0;
    g_object_get(d->gain, "volume", &v, nullptr);
    return v;
}

void CActiveMovie3::SetAutoStart(bool on)
{
    d->autoStart = on;
}
void CActiveMovie3::SetAutoRewind(bool on)
{
    d->autoRewind = on;
}
std::string CActiveMovie3::Author() const
{
    return d->author;
}
std::string CActiveMovie3::Title() const
{
    return d->title;
}
std::string CActiveMovie3::Copyright() const
{
    return d->copyright;
}
std::string CActiveMovie3::Rating() const
{
    return d->rating;
}
std::string CActiveMovie3::LastError() const
{
    return d->lastError;
}
bool CActiveMovie3::SupportedMimeTypes(std::vector<std::string>& types)
{
    if (!engineUp.load())
        return false;
    types = PlayableTypes();
    return true;
}
void CActiveMovie3::WatchElements(std::function<void(void*)> watch)
{
    d->watch = std::move(watch);
}
void CActiveMovie3::SetOpenTimeoutMs(int ms)
{
    d->openTimeoutMs = ms > 0 ? ms : 1;
}

int64_t CActiveMovie3::StartLatencyUs() const
{
    int64_t first = d->firstBufferNs.load(), asked = d->playAskedNs.load();
    if (first == 0 || asked == 0)
        return -1;
    return (std::max(first, asked) - d->openAtNs.load()) / 1000;
}

} // namespace kx
