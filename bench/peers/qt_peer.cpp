// The peer a C++ developer would otherwise pick: a media player object of
// the Qt 6 multimedia module, offscreen, whose video sink converts every
// frame to a 32-bit RGB image and scales it to W x H, as our panel gets it.
// No audio output is attached (there is no sound device here).
//
//   qt_peer play FILE W H         real-time playback to the end; prints "frames N"
//   qt_peer open FILE W H N       N loads (after one warm-up): ms from setSource to the first frame
//   qt_peer seek FILE W H N FPS   N paused setPosition calls: ms to the new frame
//   qt_peer step FILE W H N FPS [K]  N paused moves of K frames (default 1): a setPosition, as
//                                  there is no frame step
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The wait of RunUntil: every signal the peer listens to calls Check, which
// ends the loop once the awaited state is there. The loop sleeps in between
// (a polling loop would spend the CPU this peer is measured on).
struct Waiter {
    QEventLoop* loop = nullptr;
    std::function<bool()> done;
    void Check() const {
        if (loop && done && done()) loop->quit();
    }
};
Waiter waiter;

struct Peer {
    QMediaPlayer player;
    QVideoSink sink;
    int w, h;
    std::uint64_t frames = 0;
    std::uint64_t checksum = 0;  // keeps the conversion from being optimised away
    std::function<void()> onFrame;

    Peer(int width, int height) : w(width), h(height) {
        player.setVideoSink(&sink);
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, [this](const QVideoFrame& frame) {
            if (!frame.isValid()) return;
            const QImage image = frame.toImage()
                                     .convertToFormat(QImage::Format_RGB32)
                                     .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            checksum += image.constBits()[image.sizeInBytes() / 2];
            ++frames;
            if (onFrame) onFrame();
            waiter.Check();
        });
        QObject::connect(&player, &QMediaPlayer::durationChanged, [] { waiter.Check(); });
        QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, [] { waiter.Check(); });
        QObject::connect(&player, &QMediaPlayer::playbackStateChanged, [] { waiter.Check(); });
        QObject::connect(&player, &QMediaPlayer::errorOccurred, [] { waiter.Check(); });
    }
};

// Runs the event loop until `done` or the timeout.
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    waiter.loop = &loop;
    waiter.done = done;
    loop.exec();
    waiter.loop = nullptr;
    waiter.done = nullptr;
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: qt_peer play|open|seek|step FILE W H [N [FPS]]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2]));
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    const int n = argc > 5 ? std::atoi(argv[5]) : 5;
    const int fps = argc > 6 ? std::atoi(argv[6]) : 30;
    const int stepFrames = argc > 7 ? std::atoi(argv[7]) : 1;

    if (mode == "play") {
        Peer p(w, h);
        bool ended = false, failed = false;
        QObject::connect(&p.player, &QMediaPlayer::mediaStatusChanged, [&](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia) ended = true;
            if (s == QMediaPlayer::InvalidMedia) failed = true;
            waiter.Check();
        });
        QObject::connect(&p.player, &QMediaPlayer::errorOccurred, [&] {
            failed = true;
            waiter.Check();
        });
        p.player.setSource(url);
        p.player.play();
        if (!RunUntil([&] { return ended || failed; }, 120000) || failed) {
            std::fprintf(stderr, "qt_peer: playback failed: %s\n", p.player.errorString().toLocal8Bit().constData());
            return 1;
        }
        std::printf("frames %llu\n", static_cast<unsigned long long>(p.frames));
        return p.checksum == 0xFFFFFFFFFFFFFFFFull;  // never: only uses the value
    }
    if (mode == "open") {
        for (int i = 0; i <= n; ++i) {
            const auto t0 = Clock::now();
            auto p = std::make_unique<Peer>(w, h);
            p->player.setSource(url);
            p->player.pause();
            if (!RunUntil([&] { return p->frames > 0; }, 10000)) {
                std::fprintf(stderr, "qt_peer: no first frame\n");
                return 1;
            }
            const double ms = MsSince(t0);
            if (i > 0) std::printf("open_ms %.3f\n", ms);
        }
        return 0;
    }
    if (mode == "seek" || mode == "step") {
        Peer p(w, h);
        p.player.setSource(url);
        p.player.pause();
        if (!RunUntil([&] { return p.frames > 0 && p.player.duration() > 0; }, 10000)) return 1;
        // Played a little, then paused: the state the player's rows start in.
        const std::uint64_t shown = p.frames;
        p.player.play();
        if (!RunUntil([&] { return p.frames > shown + 5; }, 10000)) return 1;
        p.player.pause();
        if (!RunUntil([&] { return p.player.playbackState() == QMediaPlayer::PausedState; }, 10000)) return 1;
        RunUntil([] { return false; }, 50);  // let the last frames of the play arrive
        const qint64 frameUs = 1000000 / fps;
        const int frames = static_cast<int>(p.player.duration() * 1000 / frameUs);
        for (int i = -1; i < n; ++i) {
            // The harness's five frames in turn, after one seek not counted
            // (the first in a process is slower).
            const int frame = i < 0 ? frames / 2 : (frames / 7 + (i % 5) * (frames * 3 / 7)) % (frames - 2) + 1;
            const qint64 ms = (frame * frameUs + frameUs / 2) / 1000;
            // Paused, nothing else is in flight: the next frame the sink
            // gets is the one the seek produced. (Its time stamps are the
            // buffers' own, not media time, so they are not compared.)
            auto seekTo = [&](qint64 targetMs) {
                const std::uint64_t seen = p.frames;
                const auto t0 = Clock::now();
                p.player.setPosition(targetMs);
                const bool ok = RunUntil([&] { return p.frames > seen; }, 10000);
                return ok ? MsSince(t0) : -1.0;
            };
            double t = seekTo(ms);
            if (t < 0) return 1;
            if (i < 0) continue;
            if (mode == "step") {
                t = seekTo(ms + stepFrames * frameUs / 1000);
                if (t < 0) return 1;
                std::printf("step_ms %.3f\n", t);
            } else {
                std::printf("seek_ms %.3f\n", t);
            }
        }
        return 0;
    }
    return 2;
}
