// The dragging side of a file drop on an X display, for the ui tests.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

namespace present::test {

using namespace std::chrono_literals;

// The dragging side of a drop, as a file manager does it: it owns the
// drop selection, offers text/uri-list to the target window, and answers
// the target's request for the data. Runs on a thread of its own with its
// own connection, while the test's thread runs the message loop.
class DragSource {
public:
    DragSource(unsigned long target, int rootX, int rootY, std::string uris)
        : target_(target), x_(rootX), y_(rootY), uris_(std::move(uris)) {
        // Started in the constructor's body, when the members that Run reads have been set.
        thread_ = std::thread([this] { result_ = Run(); });
    }
    // A std::thread destroyed while still joinable ends the program, and Run uses this object's
    // members, so the destructor waits for it.
    ~DragSource() {
        if (thread_.joinable()) thread_.join();
    }
    // Waits for the drag to end; what went wrong, or empty.
    std::string Finish() {
        // Joining also makes result_ readable from this thread. A second call skips the join and
        // returns the same text. The caller pumps no messages while it waits, so the drop should
        // have been handled by then.
        if (thread_.joinable()) thread_.join();
        return result_;
    }

private:
    std::string Run() {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return "no display";
        // Drag returns from several places; closing the connection here covers all of them.
        const std::string error = Drag(d);
        XCloseDisplay(d);
        return error;
    }

    std::string Drag(Display* d) {
        auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
        const Atom aware = atom("XdndAware"), enter = atom("XdndEnter"), position = atom("XdndPosition"),
                   status = atom("XdndStatus"), drop = atom("XdndDrop"), finished = atom("XdndFinished"),
                   selection = atom("XdndSelection"), copy = atom("XdndActionCopy"), uriList = atom("text/uri-list");
        // The target says it takes drops.
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // A window without the property still gives Success but a count of 0, so both are tested.
        if (XGetWindowProperty(d, target_, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
                Success ||
            count == 0) {
            if (data) XFree(data);
            return "the window does not announce that it takes drops";
        }
        XFree(data);
        const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        // Ownership comes before the first message, because the target may ask for the data as
        // soon as it knows of the drag.
        XSetSelectionOwner(d, selection, source, CurrentTime);
        // In each of these messages the first value names the source window, which is where the
        // target sends its answers.
        auto send = [&](Atom what, long l1, long l2, long l3, long l4) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = target_;
            e.xclient.message_type = what;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(source);
            e.xclient.data.l[1] = l1;
            e.xclient.data.l[2] = l2;
            e.xclient.data.l[3] = l3;
            e.xclient.data.l[4] = l4;
            XSendEvent(d, target_, False, NoEventMask, &e);
            XFlush(d);
        };
        // The top byte is the protocol version, 5. The lowest bit stays clear because the types
        // fit in the message itself, and only one is offered.
        send(enter, 5L << 24, static_cast<long>(uriList), 0, 0);
        // Root coordinates share one value, x in the upper 16 bits and y in the lower: 100, 50
        // gives 6553650.
        send(position, 0, (static_cast<long>(x_) << 16) | y_, CurrentTime, static_cast<long>(copy));
        bool accepted = false, dropped = false;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            // XNextEvent would block on an empty queue and the deadline would not be checked, so
            // the loop polls instead.
            if (!XPending(d)) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == status) {
                // Bit 0 of the second value says whether the target takes the drop at this
                // position.
                accepted = (e.xclient.data.l[1] & 1) != 0;
                if (!accepted) return "the window refused the drop";
                // The target may answer with more than one status; the drop is sent for the first
                // one only.
                if (!dropped) send(drop, 0, CurrentTime, 0, 0);
                dropped = true;
            } else if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                // None tells the requestor that the conversion was refused. It stands unless the
                // request is for text/uri-list, whose data is stored before the reply goes out.
                reply.xselection.property = None;
                if (r.target == uriList) {
                    XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris_.data()),
                                    static_cast<int>(uris_.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                XFlush(d);
            } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
                // The window owns the selection, so it has to live until the target reports that
                // it has finished.
                XDestroyWindow(d, source);
                return {};
            }
        }
        // Reached only at the deadline; the text tells which of the two answers did not come.
        return accepted ? "the window never finished the drop" : "the window never answered";
    }

    unsigned long target_;
    int x_, y_;
    std::string uris_;
    std::string result_;
    std::thread thread_;
};

}  // namespace present::test
