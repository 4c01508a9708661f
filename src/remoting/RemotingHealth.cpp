#include "RemotingHealth.h"

#include "KException.h"

#include <QHash>

#include <algorithm>
#include <mutex>

namespace Remoting {

std::shared_ptr<RemotingHealth> RemotingHealth::For(const KObj::CUnicodeString& target)
{
    static std::mutex mutex;
    static QHash<KObj::CUnicodeString, std::weak_ptr<RemotingHealth>> records;
    std::lock_guard lock(mutex);
    if (std::shared_ptr<RemotingHealth> known = records.value(target).lock())
        return known;
    // Records nobody holds any more go with the next new one.
    records.removeIf([](const auto& entry) { return entry.value().expired(); });
    auto record = std::make_shared<RemotingHealth>();
    records.insert(target, record);
    return record;
}

void RemotingHealth::NoteSilence()
{
    KObj::int64 none = 0;
    // The first moment of a silence counts, not the latest notice of it.
    silentSinceMs.compare_exchange_strong(none, std::max<KObj::int64>(1, KorvoNet::SteadyNowMs()));
}

void RemotingHealth::NoteAnswer()
{
    silentSinceMs.store(0);
}

bool RemotingHealth::SilentBefore(KObj::int64 momentMs) const
{
    const KObj::int64 since = silentSinceMs.load();
    return since != 0 && since < momentMs;
}

} // namespace Remoting
