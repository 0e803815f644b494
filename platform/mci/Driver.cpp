// Helpers of the drivers' command handlers; see Driver.h.
#include "platform/mci/Driver.h"

#include <algorithm>

#include "platform/mci/Notifier.h"
#include "platform/mci/Waker.h"

namespace mci {

bool RunEngineUntil(const std::function<bool()>& done, std::chrono::nanoseconds budget) {
    // Only the engine runs here: no window messages are dispatched, so no
    // other code of the application runs while the caller waits.
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (;;) {
        const std::uint64_t seen = Waker::Sequence();
        Waker::Pump(true);
        if (done()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // Every event of the engine wakes (Waker.h): nothing is looked at
        // again before one comes.
        Waker::WaitFor(seen, deadline);
    }
}

MCIERROR AnswerDevCaps(DWORD flags, MCI_GETDEVCAPS_PARMS* p, const std::function<bool(DWORD, DWORD&)>& capability,
                       const Notifier& notifier) {
    if (!OnlyFlags(flags, MCI_GETDEVCAPS_ITEM)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_GETDEVCAPS_ITEM)) return MCIERR_MISSING_PARAMETER;
    DWORD answer = 0;
    if (!capability(p->dwItem, answer)) return MCIERR_BAD_CONSTANT;
    p->dwReturn = answer;
    notifier.Immediate(flags, p->dwCallback);
    return 0;
}

}  // namespace mci
