// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RestartState.h"

#include <QList>
#include <QtGlobal>

// One item a line: "frame X Y W H M", "page N", "text TEMPLATE CONTROL
// BASE64"; numbers in decimal, texts as base64 of their UTF-8.
QByteArray RestartState::Encode() const
{
    QByteArray out;
    // A frame at 10,20 of 800 by 600, maximized, becomes "frame 10 20 800 600 1"; an empty frame
    // writes no line.
    if (!frame.isEmpty())
        out += QByteArray("frame ") + QByteArray::number(frame.x()) + ' ' + QByteArray::number(frame.y()) + ' ' +
               QByteArray::number(frame.width()) + ' ' + QByteArray::number(frame.height()) + ' ' +
               (maximized ? '1' : '0') + '\n';
    if (page)
        out += "page " + QByteArray::number(page) + '\n';
    for (const KeptText& t : texts) {
        const QByteArray utf8 = t.text.toUtf8();
        // The limit counts UTF-8 bytes before base64, the same measure Decode applies. A text of
        // 32768 bytes passes and takes 43692 characters once encoded.
        if (utf8.size() > kMaxText)
            continue;
        out += "text " + QByteArray::number(t.templateId) + ' ' + QByteArray::number(t.controlId) + ' ' +
               utf8.toBase64() + '\n';
    }
    return out;
}

namespace {
// Requires exactly from + count words, so a line with extra words is refused too. out needs room
// for count values and may be partly filled when this returns false.
bool Numbers(const QList<QByteArray>& words, int from, int count, int* out)
{
    if (words.size() != from + count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = words[from + i].toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

RestartState RestartState::Decode(const QByteArray& encoded)
{
    RestartState s;
    // Sizes a window can have; what is outside is not a window's.
    constexpr int kMaxCoordinate = 1 << 20;
    // The newline after the last item gives an empty last line here. Splitting that still yields
    // one empty word, so front() is valid and the line matches no item.
    for (const QByteArray& line : encoded.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        const QByteArray& what = words.front();
        int n[5] = {};
        if (what == "frame" && Numbers(words, 1, 5, n)) {
            // Width and height must be positive, but x and y may be negative, as on a screen left
            // of the main one: -1920 is accepted. The bound is 1048576, exclusive.
            if (n[2] > 0 && n[3] > 0 && n[2] < kMaxCoordinate && n[3] < kMaxCoordinate && qAbs(n[0]) < kMaxCoordinate &&
                qAbs(n[1]) < kMaxCoordinate) {
                s.frame = QRect(n[0], n[1], n[2], n[3]);
                s.maximized = n[4] == 1;
            }
        } else if (what == "page" && Numbers(words, 1, 1, n)) {
            s.page = n[0];
        } else if (what == "text" && words.size() == 4 && Numbers({words[0], words[1], words[2]}, 1, 2, n)) {
            // Base64 contains no space or newline, so a text cannot break the word or line
            // splitting. An empty text leaves a trailing space, which split turns into an empty
            // fourth word, so it survives the round trip.
            const auto decoded = QByteArray::fromBase64Encoding(words[3], QByteArray::Base64Encoding |
                                                                              QByteArray::AbortOnBase64DecodingErrors);
            // A text that fails to decode or is too long is dropped alone; the other lines still
            // count.
            if (decoded && decoded.decoded.size() <= kMaxText)
                s.texts.push_back({n[0], n[1], QString::fromUtf8(decoded.decoded)});
        }
    }
    return s;
}

RestartState RestartState::Take()
{
    // Read before the variable is removed. When it is not set the value is empty, and Decode
    // returns a state with nothing kept; a second Take gives the same.
    const QByteArray value = qgetenv(kVariable);
    qunsetenv(kVariable);
    return Decode(value);
}
