// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The "Hash Calculate" page: a file or a typed text, one of fifteen
// algorithms, and the digest computed by the engine in libTqArith.so, which
// the page polls every 100 ms while a run is under way. The engine is
// opened when the page is built, not when korvex starts.
#pragma once

#include "base/PageBase.h"
#include "tqarith/HashEngine.h"

#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

class CPageHash : public CPageBase {
    Q_OBJECT
public:
    // Its help page (F1; the page table names it for the "Help" button).
    static constexpr const char* kHelpTopic = "::/Korvex/source/Help_Hash.htm";
    // Has its engine from context's loader when it is built.
    CPageHash(const kx::AppContext& context, QWidget* parent);
    // The engine goes with the page: a run under way is stopped and waited for.
    ~CPageHash() override;

    QString inputText;  // edit IDC_INPUT: the file path or the text to hash
    QString resultText; // read-only edit IDC_RESULT: the digest
    std::int32_t busy = 0;
    std::int32_t arithIndex = 0; // list IDC_ARITH
    std::int32_t inputType = 0;  // list IDC_TYPE: 0 "File", 1 "Text string"
    // Made when the page is built; null when libTqArith.so cannot be used,
    // and then the page only shows why.
    std::unique_ptr<tqarith::IHashEngine> engine;
    QTimer timer1; // 100 ms while a run is under way

    // Several: different digests of algo, none on a line that names the
    // hashed file; SeveralForFile: lines that name it disagree.
    enum class CompareResult { None, Match, Mismatch, NotADigest, Several, SeveralForFile };
    // What the user pasted into "Compare:" against the shown digest of algo
    // of hashedFile ("" for a typed text; see hashtext::FindDigest).
    // NotADigest when the text holds no digest of algo; None when it is
    // blank, or no digest is shown yet.
    static CompareResult CompareDigests(const QString& expected, const QString& digest, const char* algo,
                                        const QString& hashedFile = {});
    static const char* const kMatchText;
    static const char* const kMismatchText;

    void UpdateData(bool save);
    void OnArithChanged();
    void OnTypeChanged();
    void OnBrowseFile();
    void OnStart();
    // "Stop" while a run goes: ends it (waiting a bounded time) and shows
    // the page idle again.
    void OnStop();
    void OnTimer();
    // The input type or the input changed (or the algorithm while no run
    // goes): the digest on show and the compare mark go, and a run under
    // way will not show its digest.
    void OnInputChanged();
    // Shows, under the digest, whether the "Compare:" box matches it.
    CompareResult ShowCompare();
    // A file dropped on the page: its path becomes the input, type "File".
    // False, changing nothing, for a folder or a path that is not local.
    bool DropFile(const QString& path);
    const HASH_TABLE* GetSelectedArith() const;
    // The algorithm of the digest in the box, or of the run under way;
    // the selected one when neither. Null without an engine.
    const HASH_TABLE* GetDigestArith() const;
    // "a" or "an" before an algorithm's name, as the name is read out:
    // an md5, an sha1, an rmd160, a crc32, a tiger.
    static const char* Article(const QString& name);

    // Why no engine could be had; empty while there is one or none was sought.
    const QString& EngineError() const { return engineError; }

protected:
    void OnInitDialog() override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void AddDigestBox();
    // The frame names what is computed (the run's algorithm during a run,
    // else the selected one); the label beside the box, whose digest it is.
    void ShowCaptions();
    // The engine's progress line, shown in the line's width: a long path
    // in it loses its middle, never the reason at the end.
    void ShowProgress(const QString& text);
    void FitProgress();
    // Counts the changes of algorithm and input; a run shows its digest
    // only when none happened since it started.
    unsigned generation = 0;
    unsigned runGeneration = 0;
    // The bytes handed to the engine in text mode, or the path in file
    // mode; they stay unchanged until the run ends, whatever is typed
    // meanwhile.
    std::string runText;
    std::string runPath;
    // The algorithm the run under way computes, and that of the digest on
    // show; empty when none.
    std::string runArith;
    std::string shownArith;
    QString progressText; // the whole line, before it is fitted
    QString engineError;
};
