/*
 * Sorts the parts of a form into its file and its text fields, decoded as UTF-8, so that field()
 * can tell an absent field from an empty one.
 */
#include "support/service/upload_form.h"

#include "support/service/domain_refusal.h"

namespace dravik::standin {

UploadForm UploadForm::read(const DomainCall &call)
{
    UploadForm form;
    bool hasFile = false;
    for (const auto &part : call.request.formParts()) {
        if (part.name == "file") {
            // A later "file" part replaces an earlier one.
            form.file = part;
            hasFile = true;
        } else {
            form.fields.insert(part.name, QString::fromUtf8(part.body));
        }
    }
    if (!hasFile)
        throw DomainRefusal::badRequest("请上传文件");
    return form;
}

std::optional<QString> UploadForm::field(const QString &name) const
{
    const auto found = fields.constFind(name);
    if (found == fields.cend())
        return std::nullopt;
    return *found;
}

} // namespace dravik::standin
