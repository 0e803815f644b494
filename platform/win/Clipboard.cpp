// The clipboard: text under a lock.
#include "platform/win/Clipboard.h"

#include <mutex>
#include <optional>

namespace win {
namespace {

// Keeps one optional text in a function-local static, created on first use; each public function
// holds the lock throughout, while C() itself takes none. Reads return a copy, or an empty string
// when nothing is held.
struct Clipboard {
    std::mutex lock;
    std::optional<std::string> text;
};

Clipboard& C() {
    static Clipboard clipboard;
    return clipboard;
}

}  // namespace

void SetClipboardText(std::string text) {
    std::lock_guard<std::mutex> hold(C().lock);
    C().text = std::move(text);
}

std::string GetClipboardText() {
    std::lock_guard<std::mutex> hold(C().lock);
    return C().text.value_or(std::string{});
}

bool ClipboardHasText() {
    std::lock_guard<std::mutex> hold(C().lock);
    return C().text.has_value();
}

void EmptyClipboard() {
    std::lock_guard<std::mutex> hold(C().lock);
    C().text.reset();
}

}  // namespace win
