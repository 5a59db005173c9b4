/* Starts a program and prints the milliseconds from its exec to the moment
 * its wallpaper window (class "Tesk", name "Tesk wallpaper") is mapped and
 * the screen no longer shows the bare root. The mapping is heard as an
 * event; then a few thin bands of the screen are read through shared memory
 * about once a millisecond, so that the sampling itself takes little from
 * the program being timed.
 *   first-pixels PROGRAM [ARGS...]
 * Prints "<ms> <polls> <mean poll interval ms>", or "timeout". */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { bandCount = 3, bandHeight = 4, timeoutMs = 15000 };

struct Band {
    XImage* image;
    XShmSegmentInfo shm;
    char* bare;
    int y;
};

static int ignoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static size_t bandBytes(const struct Band* band) {
    return (size_t)band->image->bytes_per_line * band->image->height;
}

static void makeBand(Display* display, struct Band* band, int width, int y) {
    int screen = DefaultScreen(display);
    band->y = y;
    band->image =
        XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        ZPixmap, NULL, &band->shm, width, bandHeight);
    band->shm.shmid = shmget(IPC_PRIVATE, bandBytes(band), IPC_CREAT | 0600);
    band->shm.shmaddr = band->image->data = shmat(band->shm.shmid, NULL, 0);
    band->shm.readOnly = False;
    XShmAttach(display, &band->shm);
    shmctl(band->shm.shmid, IPC_RMID, NULL);
    XShmGetImage(display, DefaultRootWindow(display), band->image, 0, y, AllPlanes);
    band->bare = malloc(bandBytes(band));
    memcpy(band->bare, band->image->data, bandBytes(band));
}

static int bandsChanged(Display* display, struct Band* bands) {
    for (int i = 0; i < bandCount; ++i) {
        XShmGetImage(display, DefaultRootWindow(display), bands[i].image, 0, bands[i].y, AllPlanes);
        if (memcmp(bands[i].image->data, bands[i].bare, bandBytes(&bands[i])) != 0)
            return 1;
    }
    return 0;
}

static int isWallpaper(Display* display, Window window) {
    XClassHint hint = {0};
    char* name = NULL;
    int match = 0;
    if (XGetClassHint(display, window, &hint)) {
        match = hint.res_class && strcasecmp(hint.res_class, "tesk") == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (match && XFetchName(display, window, &name)) {
        match = strcmp(name, "Tesk wallpaper") == 0;
        XFree(name);
    } else {
        match = 0;
    }
    return match;
}

/* Override-redirect windows are children of the root: their mapping comes
 * as a MapNotify on the root, with no need to walk the tree. */
static Window mappedWallpaper(Display* display) {
    Window found = 0;
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !found && isWallpaper(display, event.xmap.window))
            found = event.xmap.window;
    }
    return found;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: first-pixels PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display || !XShmQueryExtension(display)) {
        fprintf(stderr, "first-pixels: no display with MIT-SHM\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    int width = DisplayWidth(display, DefaultScreen(display));
    int height = DisplayHeight(display, DefaultScreen(display));
    struct Band bands[bandCount];
    for (int i = 0; i < bandCount; ++i)
        makeBand(display, &bands[i], width, height * (i + 1) / (bandCount + 1));

    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    double start = nowMs();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    Window wallpaper = 0;
    long polls = 0;
    double shown = -1;
    const struct timespec pause = {0, 1000000};
    while (nowMs() - start < timeoutMs) {
        ++polls;
        if (!wallpaper)
            wallpaper = mappedWallpaper(display);
        if (wallpaper && bandsChanged(display, bands)) {
            shown = nowMs();
            break;
        }
        if (waitpid(child, NULL, WNOHANG) == child) {
            child = 0;
            break;
        }
        nanosleep(&pause, NULL);
    }
    if (shown < 0)
        printf("timeout\n");
    else
        printf("%.1f %ld %.2f\n", shown - start, polls, (shown - start) / polls);
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, NULL, 0);
    }
    XCloseDisplay(display);
    return shown < 0;
}
