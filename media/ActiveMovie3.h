// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// IMediaControl on a GStreamer playbin. Every call is made on the owner's
// thread, which runs a Qt event loop: the end of a clip and playing errors
// reach the control there. GStreamer itself is set up on the first open, so
// creating the control costs nothing at start-up.
#include "media/MediaControl.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kx {

class CActiveMovie3 : public QObject, public IMediaControl {
    Q_OBJECT
public:
    explicit CActiveMovie3(QObject* parent = nullptr);
    ~CActiveMovie3() override;
    CActiveMovie3(const CActiveMovie3&) = delete;
    CActiveMovie3& operator=(const CActiveMovie3&) = delete;

    bool SetFileName(const std::string& path) override;
    std::string FileName() const override;
    bool Run() override;
    bool Pause() override;
    bool Stop() override;
    double CurrentPosition() const override;
    bool SetCurrentPosition(double seconds) override;
    double Duration() const override;
    double Rate() const override;
    void SetPlayCount(int n) override;
    bool SetVolume(int hundredthsDb) override;
    void SetAutoStart(bool on) override;
    void SetAutoRewind(bool on) override;
    std::string Author() const override;
    std::string Title() const override;
    std::string Copyright() const override;
    std::string Rating() const override;
    std::string LastError() const override;
    bool SupportedMimeTypes(std::vector<std::string>& types) override;

    // Sets GStreamer up and loads the plugins a first open of a common file
    // needs, so that open is quick. May run on any thread (once per process;
    // later calls return at once); false with the reason when GStreamer
    // cannot start.
    static bool Prepare(std::string* error = nullptr);

    // The linear gain the stream gets for a volume in hundredths of a
    // decibel (amplitude: -2000 gives 0.1); above 0 counts as 0.
    static double GainForVolume(int hundredthsDb);
    // The gain the stream has now (1.0 before any file).
    double StreamGain() const;
    // How long the last open may wait for its clip to be ready.
    void SetOpenTimeoutMs(int ms);
    // Microseconds from the last SetFileName call until its first buffer had
    // reached the audio sink with the pipeline asked to play; -1 while that
    // has not happened. GStreamer's set-up is included on the first open.
    int64_t StartLatencyUs() const;

    // Called with each element (a GstElement*) made inside the pipeline, on
    // the thread that makes it; set before the first open. Lets a check see
    // whether the elements of earlier clips are freed.
    void WatchElements(std::function<void(void* element)> watch);

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    void OnBusMessage(unsigned generation, int type, const std::string& text);
};

} // namespace kx
