// The table of drops.
#include "platform/win/DropFiles.h"

#include <map>
#include <mutex>

namespace win {
namespace {

// Hands out numeric keys for lists of paths and keeps a list until DragFinish erases it. The
// public functions lock the one static table; D() itself does not. Queries return copies, which
// outlive the drop.
struct Drops {
    std::mutex lock;
    std::map<HDROP, std::vector<std::string>> byKey;
    HDROP next = 1;
};

Drops& D() {
    static Drops drops;
    return drops;
}

}  // namespace

HDROP DragCreate(std::vector<std::string> paths) {
    Drops& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    const HDROP key = d.next++;
    // Zero means no drop, so a wrapped counter restarts at 1.
    if (d.next == 0) d.next = 1;
    d.byKey.emplace(key, std::move(paths));
    return key;
}

std::vector<std::string> DragQueryFiles(HDROP drop) {
    Drops& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    auto it = d.byKey.find(drop);
    return it == d.byKey.end() ? std::vector<std::string>{} : it->second;
}

void DragFinish(HDROP drop) {
    Drops& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    d.byKey.erase(drop);
}

std::size_t DragPendingCount() {
    Drops& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    return d.byKey.size();
}

}  // namespace win
