// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
/* Starts a program and prints the milliseconds until a window with the
   given title is mapped on the X display. Used by startup_bench.sh. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <fcntl.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static int titled(Display* d, Window w, const char* title)
{
    char* name = NULL;
    int ok = XFetchName(d, w, &name) && name && strcmp(name, title) == 0;
    if (name)
        XFree(name);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: xwait TITLE PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xwait: no X display\n");
        return 2;
    }
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        /* The caller reads our output to its end: the program must not hold it. */
        FILE* null = fopen("/dev/null", "w");
        if (null) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        execv(argv[2], argv + 2);
        _exit(127);
    }
    for (;;) {
        XEvent ev;
        if (!XPending(d)) {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(ConnectionNumber(d), &fds);
            struct timeval tv = {0, 100000};
            select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tv);
            if (now_ms() - start > 30000) {
                fprintf(stderr, "xwait: no window within 30 s\n");
                return 1;
            }
            continue;
        }
        XNextEvent(d, &ev);
        if (ev.type == MapNotify && titled(d, ev.xmap.window, argv[1])) {
            printf("%d %.1f\n", (int)pid, now_ms() - start);
            fflush(stdout);
            break;
        }
        if (now_ms() - start > 30000) {
            fprintf(stderr, "xwait: no window within 30 s\n");
            return 1;
        }
    }
    XCloseDisplay(d);
    return 0;
}
