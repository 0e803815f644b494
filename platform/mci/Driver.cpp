// Helpers of the drivers' command handlers; see Driver.h.
#include "platform/mci/Driver.h"

#include "platform/mci/Notifier.h"

namespace mci {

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
