// Completion notices: the one place that posts MM_MCINOTIFY.
#include "platform/mci/Notifier.h"

#include "platform/win/Window.h"

namespace mci {

Notifier::~Notifier() {
    // A device that goes away with a command still pending owes it a notice.
    Abort();
}

void Notifier::Begin(DWORD flags, DWORD_PTR callback) {
    Supersede();
    if (flags & MCI_NOTIFY) pending_ = callback;
}

void Notifier::Immediate(DWORD flags, DWORD_PTR callback) const {
    if (flags & MCI_NOTIFY) Post(callback, MCI_NOTIFY_SUCCESSFUL, device_);
}

void Notifier::End(win::WPARAM code) {
    if (!pending_) return;
    const DWORD_PTR callback = *pending_;
    pending_.reset();
    Post(callback, code, device_);
}

bool Notifier::Post(DWORD_PTR callback, win::WPARAM code, MCIDEVICEID device) {
    const win::HWND target = win::HWND::FromWord(callback);
    if (!target) return false;
    return win::PostMessage(target, MM_MCINOTIFY, code, static_cast<win::LPARAM>(device)) != 0;
}

}  // namespace mci
