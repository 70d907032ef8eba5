// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small sound files the media tests make for themselves: a tone in WAV and a
// one-note MIDI written here, the compressed formats encoded from the WAV by
// the tools found on the machine.
#include <string>

namespace kxtest {

struct ClipTags {
    std::string artist, title, copyright;
};

// A 16-bit mono 22050 Hz sine of `seconds`, with LIST/INFO tags when given.
bool WriteToneWav(const std::string& path, double seconds, const ClipTags& tags = {});
// A format-0 MIDI file holding one note of `seconds`.
bool WriteMidi(const std::string& path, double seconds);
// Encodes a WAV into "mp3", "ogg", "flac" or "opus" with the given tags;
// false (with why) when the encoder is missing or fails.
bool Encode(const std::string& wav, const std::string& out, const std::string& format, const ClipTags& tags,
            std::string& why);
// A few seconds of picture and no sound in Ogg/Theora; false when no encoder.
bool WriteSilentVideo(const std::string& path, std::string& why);
bool WriteText(const std::string& path, const std::string& text);
bool WritePng(const std::string& path);

} // namespace kxtest
