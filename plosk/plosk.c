// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "plosk/plosk.h"

#include <math.h>

/* A round gauge: a grey track ring with an arc filled clockwise from the top
   in ten-point steps, green through amber to red; 100 % is a full red ring
   with a red centre dot, 0 % an empty ring. */

static uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    /* premultiplied */
    r = r * a / 255;
    // Integer division rounds down: 28 at alpha 235 becomes 25.
    g = g * a / 255;
    b = b * a / 255;
    return ((uint32_t)a << 24) | ((uint32_t)r << 16) | ((uint32_t)g << 8) | b;
}

static void level_colour(int level, unsigned* r, unsigned* g, unsigned* b)
{
    /* level 1..11 */
    if (level >= 11) { *r = 220; *g = 40; *b = 40; return; }
    // With the bands of the header, level 5 begins at 40 % and level 8 at 70 %.
    if (level >= 8) { *r = 235; *g = 110; *b = 40; return; }
    if (level >= 5) { *r = 230; *g = 190; *b = 40; return; }
    *r = 60; *g = 190; *b = 80;
}

__attribute__((visibility("default"))) int plosk_draw_icon(int id, int size, uint32_t* pixels)
{
    // The limits on id keep level within 0..11, and the ones on size leave room for a ring.
    if (id < PLOSK_FIRST_ICON || id > PLOSK_LAST_ICON || size < 8 || size > 512 || !pixels)
        return -1;
    const int level = id - PLOSK_FIRST_ICON; /* 0 empty, 1..10 bands, 11 full */
    // A band fills up to its upper end: 30-39 % is level 4 and fills 0.4 of the ring.
    const double filled = level >= 11 ? 1.0 : level / 10.0;
    const double c = size / 2.0;
    // Half a pixel is left free on each side, so the smoothed edge is not cut off by the image
    // border.
    const double outer = size / 2.0 - 0.5;
    const double inner = outer * 0.58;
    unsigned fr, fg, fb;
    level_colour(level, &fr, &fg, &fb);
    const double pi = 3.14159265358979323846;

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            /* 4x4 supersampling for smooth edges */
            unsigned acc_a = 0, acc_r = 0, acc_g = 0, acc_b = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, measured from the
                    // centre of the image.
                    double px = x + (sx + 0.5) / 4.0 - c;
                    double py = y + (sy + 0.5) / 4.0 - c;
                    double d = sqrt(px * px + py * py);
                    unsigned a = 0, r = 0, g = 0, b = 0;
                    if (d <= outer && d >= inner) {
                        /* angle clockwise from the top, 0..1 */
                        double ang = atan2(px, -py) / (2 * pi);
                        // atan2 is negative for the left half. At nine o'clock it gives -0.25,
                        // which becomes 0.75 of a turn.
                        if (ang < 0)
                            ang += 1.0;
                        // Strictly less, so that at level 0 not even the angle 0 is filled.
                        if (ang < filled) {
                            a = 255; r = fr; g = fg; b = fb;
                        } else {
                            a = 255; r = 70; g = 78; b = 90;
                        }
                    } else if (d < inner) {
                        // The dot appears only at level 11; otherwise the middle is a dark,
                        // slightly transparent disc.
                        if (level >= 11 && d < inner * 0.55) {
                            a = 255; r = fr; g = fg; b = fb;
                        } else {
                            a = 235; r = 24; g = 28; b = 34;
                        }
                    }
                    // Colours are summed weighted by alpha, so samples outside the ring, with
                    // alpha 0, do not darken the edge.
                    acc_a += a; acc_r += r * a / 255; acc_g += g * a / 255; acc_b += b * a / 255;
                }
            }
            unsigned a = acc_a / 16;
            // Divides the averaged alpha out again, because argb multiplies it back in; a fully
            // transparent pixel skips the division by zero.
            unsigned r = a ? (acc_r / 16) * 255 / a : 0;
            unsigned g = a ? (acc_g / 16) * 255 / a : 0;
            unsigned b = a ? (acc_b / 16) * 255 / a : 0;
            if (r > 255) r = 255;
            if (g > 255) g = 255;
            if (b > 255) b = 255;
            pixels[y * size + x] = argb(a, r, g, b);
        }
    }
    return 0;
}
