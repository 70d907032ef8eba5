// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/media/MediaFixtures.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace kxtest {

namespace {

// Low byte first, as RIFF wants it: 22050 is 0x5622 and is written as 22 56. Bits above the low 16
// are dropped.
void Put16(std::string& b, uint32_t v)
{
    b += char(v & 0xff);
    b += char((v >> 8) & 0xff);
}
void Put32(std::string& b, uint32_t v)
{
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
// High byte first, the order MIDI files use, so the two pairs of helpers must not be mixed within
// one format.
void PutBE16(std::string& b, uint32_t v)
{
    b += char((v >> 8) & 0xff);
    b += char(v & 0xff);
}
void PutBE32(std::string& b, uint32_t v)
{
    PutBE16(b, v >> 16);
    PutBE16(b, v & 0xffff);
}
// MIDI's variable-length quantity.
void PutVar(std::string& b, uint32_t v)
{
    // Groups of seven bits are collected lowest first and then appended in reverse. All but the
    // last byte written carry the top bit: 192 becomes 81 40. Zero still gives one byte.
    std::string rev;
    rev += char(v & 0x7f);
    while ((v >>= 7) != 0)
        rev += char(0x80 | (v & 0x7f));
    b.append(rev.rbegin(), rev.rend());
}

bool Save(const std::string& path, const std::string& bytes)
{
    // If the open fails the stream is already in a failed state, the write does nothing, and the
    // return value reports it.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

// Gives true only if the tool is found, ends within 60 seconds and exits with 0. The reason is
// written on failure only, so "why" keeps its old text after a success.
bool RunTool(const QString& tool, const QStringList& args, std::string& why)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        why = tool.toStdString() + " is not installed";
        return false;
    }
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Matters for a tool that ran out of time; for one that has already ended it does nothing.
        p.kill();
        why = tool.toStdString() + " failed: " + p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// gst-inspect-1.0 exits with an error for an unknown element. A missing gst-inspect-1.0 also gives
// false, and the reason is dropped, so callers write their own.
bool HasElement(const char* name)
{
    std::string why;
    return RunTool("gst-inspect-1.0", {QString::fromLatin1(name)}, why);
}

} // namespace

// The sound data and the tag list are built in memory first, because each RIFF chunk states its
// size before its content.
bool WriteToneWav(const std::string& path, double seconds, const ClipTags& tags)
{
    const uint32_t rate = 22050;
    const uint32_t n = uint32_t(seconds * rate);
    std::string data;
    data.reserve(n * 2);
    // A 440 Hz sine. The value goes through int16_t and then uint16_t so that negative samples
    // keep their 16-bit pattern: -1 is written as ff ff.
    for (uint32_t i = 0; i < n; ++i)
        Put16(data, uint16_t(int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / rate))));

    std::string info;
    auto item = [&info](const char* id, const std::string& text) {
        if (text.empty())
            return;
        // The text needs a closing zero byte, and chunks must start at even offsets. "Test" takes
        // 5 bytes and is padded to 6, but the size written is 5, as padding does not count.
        std::string z = text + '\0';
        if (z.size() % 2)
            z += '\0';
        info += id;
        Put32(info, uint32_t(text.size() + 1));
        info += z;
    };
    item("IART", tags.artist);
    item("INAM", tags.title);
    item("ICOP", tags.copyright);

    std::string b = "RIFF";
    std::string body = "WAVEfmt ";
    Put32(body, 16);
    Put16(body, 1);        // PCM
    Put16(body, 1);        // mono
    Put32(body, rate);
    Put32(body, rate * 2); // bytes per second
    Put16(body, 2);
    Put16(body, 16);
    body += "data";
    Put32(body, uint32_t(data.size()));
    body += data;
    if (!info.empty()) {
        body += "LIST";
        // The extra 4 bytes are the "INFO" that opens the list.
        Put32(body, uint32_t(info.size() + 4));
        body += "INFO" + info;
    }
    // Only now is the body complete. The size covers all that follows it, from "WAVE" on.
    Put32(b, uint32_t(body.size()));
    return Save(path, b + body);
}

bool WriteMidi(const std::string& path, double seconds)
{
    const uint32_t division = 96; // ticks per quarter; 120 bpm is 2 quarters a second
    // Each event is preceded by its delay in ticks, hence the PutVar calls. The track is built
    // first since its header needs the length.
    std::string track;
    PutVar(track, 0);
    // The length is given because the zero byte would otherwise end the literal early.
    track += std::string("\xC0\x00", 2);    // piano
    PutVar(track, 0);
    track += "\x90\x45\x64";             // A4 on
    // How long the note is held: 1.5 seconds is 1.5 * 2 * 96 = 288 ticks. No tempo is set, so
    // MIDI's default of 120 bpm applies.
    PutVar(track, uint32_t(seconds * 2 * division));
    track += std::string("\x80\x45\x00", 3); // off
    PutVar(track, 0);
    track += std::string("\xFF\x2F\x00", 3); // end of track

    std::string b = "MThd";
    PutBE32(b, 6);
    // Format 0, which holds a single track; the next value is the track count.
    PutBE16(b, 0);
    PutBE16(b, 1);
    PutBE16(b, division);
    b += "MTrk";
    PutBE32(b, uint32_t(track.size()));
    b += track;
    return Save(path, b);
}

bool Encode(const std::string& wav, const std::string& out, const std::string& format, const ClipTags& tags,
            std::string& why)
{
    const QString in = QString::fromStdString(wav), to = QString::fromStdString(out);
    // lame is used for MP3 when it is installed. Otherwise MP3 goes through the GStreamer pipeline
    // below like the other formats.
    if (format == "mp3" && !QStandardPaths::findExecutable("lame").isEmpty()) {
        QStringList args{"--quiet", "-b", "64"};
        if (!tags.artist.empty())
            args << "--ta" << QString::fromStdString(tags.artist);
        if (!tags.title.empty())
            args << "--tt" << QString::fromStdString(tags.title);
        if (!tags.copyright.empty())
            args << "--add-id3v2" << "--tv" << "TCOP=" + QString::fromStdString(tags.copyright);
        return RunTool("lame", args << in << to, why);
    }
    const char* encoder = format == "mp3"    ? "lamemp3enc"
                          : format == "ogg"  ? "vorbisenc"
                          : format == "opus" ? "opusenc"
                          : format == "flac" ? "flacenc"
                                             : nullptr;
    if (!encoder) {
        why = "unknown format " + format;
        return false;
    }
    // Checked ahead of the run so that the reason names the missing element.
    if (!HasElement(encoder)) {
        why = std::string(encoder) + " is missing";
        return false;
    }
    QStringList args{"-q", "filesrc", "location=" + in, "!", "wavparse", "!", "audioconvert", "!", "audioresample"};
    QStringList set;
    // The inner quotes are escaped because the whole list is quoted again below. The pipeline
    // parser gets tags="artist=\"A\",title=\"B\"", so values may hold spaces.
    if (!tags.artist.empty())
        set << QString("artist=\\\"%1\\\"").arg(QString::fromStdString(tags.artist));
    if (!tags.title.empty())
        set << QString("title=\\\"%1\\\"").arg(QString::fromStdString(tags.title));
    if (!tags.copyright.empty())
        set << QString("copyright=\\\"%1\\\"").arg(QString::fromStdString(tags.copyright));
    if (!set.isEmpty())
        args << "!" << "taginject" << "tags=\"" + set.join(',') + "\"";
    args << "!" << encoder;
    // Vorbis and Opus need the Ogg container, and id3v2mux writes the tags for MP3. FLAC output
    // goes straight to the file.
    if (format == "ogg" || format == "opus")
        args << "!" << "oggmux";
    else if (format == "mp3")
        args << "!" << "id3v2mux";
    args << "!" << "filesink" << "location=" + to;
    return RunTool("gst-launch-1.0", args, why);
}

// Thirty frames at 10 a second make a 3-second Ogg file with a video stream and no audio stream.
bool WriteSilentVideo(const std::string& path, std::string& why)
{
    if (!HasElement("theoraenc")) {
        why = "theoraenc is missing";
        return false;
    }
    return RunTool("gst-launch-1.0",
                   {"-q", "videotestsrc", "num-buffers=30", "!", "video/x-raw,width=64,height=48,framerate=10/1", "!",
                    "theoraenc", "!", "oggmux", "!", "filesink", "location=" + QString::fromStdString(path)},
                   why);
}

bool WriteText(const std::string& path, const std::string& text) { return Save(path, text); }

bool WritePng(const std::string& path)
{
    // A new QImage has uninitialised pixels, so the fill is what makes the picture the same on
    // each run.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    return img.save(QString::fromStdString(path), "PNG");
}

} // namespace kxtest
