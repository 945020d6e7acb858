// kx_screen_watch: the switch benchmark's eye (kx_switch_bench.sh). It looks
// at the whole X screen of $DISPLAY again and again (shared-memory images,
// a look every 10 ms or so) and, each time the screen shows something
// other than at the last look, writes when that look began into FILE: the
// clock Wine's QueryPerformanceCounter reads (CLOCK_MONOTONIC_RAW), in its
// 100 ns units, as one line that replaces the last. The app driver reads it
// to time a switch to the screen's last change. Runs until it is ended.
//
//   kx_screen_watch FILE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{

long long Ticks()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return ts.tv_sec * 10000000LL + ts.tv_nsec / 100;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: kx_screen_watch FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display))
    {
        std::fprintf(stderr, "kx_screen_watch: no X display with shared-memory images\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    XShmSegmentInfo shm{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    nullptr, &shm, width, height);
    if (image == nullptr)
        return 1;
    shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * height, IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    if (shm.shmid < 0 || shm.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &shm))
        return 1;
    XSync(display, False);
    // gone once both sides let go, also when this process is killed
    shmctl(shm.shmid, IPC_RMID, nullptr);

    const int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 1;
    const size_t size = size_t(image->bytes_per_line) * height;
    std::vector<char> last(size);
    for (bool first = true;; first = false)
    {
        const long long look = Ticks();
        if (!XShmGetImage(display, root, image, 0, 0, AllPlanes))
            return 1;
        if (first || std::memcmp(last.data(), image->data, size) != 0)
        {
            std::memcpy(last.data(), image->data, size);
            char line[32];
            const int n = std::snprintf(line, sizeof(line), "%20lld\n", look);
            if (pwrite(fd, line, size_t(n), 0) != n)
                return 1;
        }
        usleep(8000);
    }
}
