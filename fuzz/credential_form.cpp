// A credential form or secure input request as an agent host sends it: verified, shown and, where it passes,
// sealed. Whatever the form holds, it either passes or is refused with one of the forms' own errors.

#include "fuzz_target.h"

#include "base/errors.h"
#include "base/json.h"
#include "core/agents/secure_forms.h"

#include <QJsonObject>

namespace {

void sealForm(const dravik::CredentialForm &form)
{
    using namespace dravik;
    const CredentialValues values{{"username", QJsonValue("林")},
                                  {"password", QJsonValue("password-1234")},
                                  {"save_connection", QJsonValue(true)}};
    try {
        (void)sealCredentialInput(form, values);
    } catch (const FormatError &) {
    }
    try {
        (void)sealCredentialInput(form, {{"value", QJsonValue("123456")}});
    } catch (const FormatError &) {
    }
}

} // namespace

DRAVIK_FUZZ_TARGET("credential_form")
{
    using namespace dravik;
    const auto object = json::tryParseObject(input.toByteArray());
    if (!object) {
        try {
            (void)decodeStrictBase64(QJsonValue(QString::fromUtf8(input)));
        } catch (const FormatError &) {
        }
        return;
    }
    const CredentialForm form(*object);
    (void)form.shownTarget();
    (void)form.expiresUnix();
    (void)credentialFormSignedBytes(form);
    try {
        (void)verifyCredentialForm(form);
    } catch (const FormatError &) {
    }
    sealForm(form);

    const SecureInputRequest request(*object);
    try {
        (void)sealSecureInput(request, object->value("text").toString());
    } catch (const FormatError &) {
    }
}
