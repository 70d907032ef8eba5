// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVEX_PLOSK_H
#define KORVEX_PLOSK_H
/* The tray gauge images: id 101 stands for 0 %, 102..111 for the bands
   1-9 %, 10-19 %, ..., 90-99 %, 112 for 100 %. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLOSK_FIRST_ICON 101
#define PLOSK_LAST_ICON 112

/* Draws icon `id` into `pixels` (size x size, premultiplied ARGB32, rows of
   `size` pixels). Returns 0 on success, -1 for an unknown id or size. */
int plosk_draw_icon(int id, int size, uint32_t* pixels);

typedef int (*plosk_draw_icon_fn)(int, int, uint32_t*);

#ifdef __cplusplus
}
#endif
#endif
