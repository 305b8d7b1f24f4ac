// The text a person pastes as a colleague's invitation: any text is either an invitation or refused as invalid.

#include "fuzz_target.h"

#include "base/errors.h"
#include "core/shell/human_invitation.h"

DRAVIK_FUZZ_TARGET("invitation_text")
{
    try {
        const auto invitation = dravik::HumanInvitation::parse(QString::fromUtf8(input));
        if (invitation.serverAddress().isEmpty() || invitation.inviteToken().isEmpty())
            std::abort();
        (void)invitation.retryStorageKey();
    } catch (const dravik::FormatError &error) {
        if (error.what() != dravik::HumanInvitation::kInvalidMessage.toStdString())
            std::abort();
    }
}
