/*
 * Looks up a resource by folder and name across the registered modules, and reads JSON resources
 * through that lookup. FindResourceFile answers a miss with an empty path, which HasJsonResource
 * turns into false and LoadJsonResource into an internal error. ResourceText stands apart and goes
 * to the message catalogue instead of the modules.
 */
#include "GadraResource.h"

#include "KException.h"

#include "KMessage.h"
#include "KResource.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace Gadra {

CUnicodeString FindResourceFile(const CUnicodeString& folder, const CUnicodeString& name,
                                const KObj::CArray<CUnicodeString>& extensions)
{
    if (name.isEmpty())
        return {};
    // Modules are the outer loop, so with .svg listed before .png, a first module holding just the
    // .png wins over a second one holding the .svg.
    for (const CUnicodeString& prefix : KObj::GetResourcePrefixes())
        for (const CUnicodeString& extension : extensions) {
            const CUnicodeString path = KObj::GetResourcePath(prefix, folder + u'/' + name + extension);
            if (QFile::exists(path))
                return path;
        }
    return {};
}

bool HasJsonResource(const CUnicodeString& name)
{
    return !FindResourceFile(QStringLiteral("menus"), name, {QStringLiteral(".json")}).isEmpty();
}

QJsonObject LoadJsonResource(const CUnicodeString& name)
{
    const CUnicodeString path = FindResourceFile(QStringLiteral("menus"), name, {QStringLiteral(".json")});
    if (path.isEmpty())
        KORVO_INTERNAL_ERROR("GadraResource", QStringLiteral("missing resource %1").arg(name));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        KORVO_INTERNAL_ERROR("GadraResource", QStringLiteral("unreadable resource %1").arg(path));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON with an array at the top is refused too, since callers get an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        KORVO_INTERNAL_ERROR("GadraResource",
                             QStringLiteral("malformed resource %1: %2").arg(path, error.errorString()));
    return document.object();
}

CUnicodeString ResourceText(const CUnicodeString& text)
{
    if (text.isEmpty())
        return text;
    const QByteArray id = text.toUtf8();
    return KObj::CMessage(id.constData()).GetText();
}

} // namespace Gadra
