/*
 * Stores each distinct string once under a small id that selects its text, use count and cached
 * hash. Acquire hashes a text and probes the index, then adds uses to the id it finds or stores
 * the text under an id from NewId. Release counts down and, at zero, unlinks the id and queues it
 * for reuse. Merge sends another table's texts down the same path. The index and the per-id
 * vectors must change together, because searches read both.
 */
#include "CListTexts.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace Gadra {

CListTexts::CListTexts()
{
    Clear();
}

// A defaulted move takes the vectors but copies count, so the table moved from lacks even the
// empty text and needs Clear before further use.
CListTexts::CListTexts(CListTexts&&) noexcept = default;
CListTexts& CListTexts::operator=(CListTexts&&) noexcept = default;
CListTexts::~CListTexts() = default;

void CListTexts::Clear()
{
    std::vector<std::unique_ptr<CUnicodeString[]>>().swap(chunks);
    std::vector<KObj::uint32>().swap(uses);
    std::vector<KObj::uint32>().swap(hashes);
    std::vector<Id>().swap(freeIds);
    std::vector<Id>().swap(index);
    count = 0;
    const Id empty = NewId();
    Q_ASSERT(empty == EmptyId);
    Q_UNUSED(empty);
}

void CListTexts::Reserve(size_t texts)
{
    const size_t ids = texts + 1;
    uses.reserve(ids);
    hashes.reserve(ids);
    while (chunks.size() << ChunkBits < ids)
        chunks.push_back(std::make_unique<CUnicodeString[]>(size_t(ChunkMask) + 1));
    // Reserve(1000) needs 1001 ids: one block of 1024 strings covers them, and the index doubles
    // from 16 to 2048, the first size not below 2002.
    size_t size = std::max<size_t>(index.size(), 16);
    while (size < ids * 2)
        size *= 2;
    if (size > index.size())
        GrowIndex(size);
}

KObj::uint32 CListTexts::HashOf(QStringView text)
{
    return static_cast<KObj::uint32>(qHash(text, QHashSeed::globalSeed()));
}

CListTexts::Id CListTexts::NewId()
{
    if (!freeIds.empty()) {
        const Id id = freeIds.back();
        freeIds.pop_back();
        return id;
    }
    const Id id = static_cast<Id>(uses.size());
    if ((id >> ChunkBits) >= chunks.size())
        chunks.push_back(std::make_unique<CUnicodeString[]>(size_t(ChunkMask) + 1));
    uses.push_back(0);
    hashes.push_back(0);
    return id;
}

size_t CListTexts::FindSlot(QStringView text, KObj::uint32 hash) const
{
    // Masking works because the size is a power of two. The index must not be empty here, and the
    // walk ends because at least half the slots are vacant.
    const size_t mask = index.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Id id = index[slot];
        if (id == EmptyId || (hashes[id] == hash && Text(id) == text))
            return slot;
    }
}

void CListTexts::GrowIndex(size_t size)
{
    std::vector<Id> old = std::move(index);
    index.assign(size, EmptyId);
    const size_t mask = index.size() - 1;
    for (const Id id : old) {
        if (id == EmptyId)
            continue;
        size_t slot = hashes[id] & mask;
        while (index[slot] != EmptyId)
            slot = (slot + 1) & mask;
        index[slot] = id;
    }
}

void CListTexts::RemoveFromIndex(Id id)
{
    const size_t mask = index.size() - 1;
    size_t hole = hashes[id] & mask;
    while (index[hole] != id)
        hole = (hole + 1) & mask;
    // Moves back each following entry that the hole would cut off from its
    // home slot, so that every search still finds it without tombstones.
    for (size_t next = (hole + 1) & mask; index[next] != EmptyId; next = (next + 1) & mask) {
        const size_t home = hashes[index[next]] & mask;
        // With the hole at 3, an entry at 4 whose home is 3 moves back, while one at 5 whose home
        // is 5 stays. The second case handles a run that wraps past the end of the index.
        const bool reachable = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!reachable) {
            index[hole] = index[next];
            hole = next;
        }
    }
    index[hole] = EmptyId;
}

template <class T> CListTexts::Id CListTexts::AcquireText(T&& text, KObj::uint32 hash, KObj::uint32 moreUses)
{
    if (text.isEmpty() || moreUses == 0)
        return EmptyId;
    // Growing comes before FindSlot because it would make the slot found stale. Sixteen slots take
    // 8 texts; the ninth needs 18 and doubles them to 32.
    if ((count + 1) * 2 > index.size())
        GrowIndex(index.empty() ? 16 : index.size() * 2);
    const size_t slot = FindSlot(text, hash);
    if (const Id found = index[slot]; found != EmptyId) {
        uses[found] += moreUses;
        return found;
    }
    const Id id = NewId();
    chunks[id >> ChunkBits][id & ChunkMask] = std::forward<T>(text);
    uses[id] = moreUses;
    hashes[id] = hash;
    index[slot] = id;
    ++count;
    return id;
}

CListTexts::Id CListTexts::Acquire(const CUnicodeString& text, KObj::uint32 moreUses)
{
    return AcquireText(text, HashOf(text), moreUses);
}

CListTexts::Id CListTexts::Acquire(CUnicodeString&& text, KObj::uint32 moreUses)
{
    const KObj::uint32 hash = HashOf(text);
    return AcquireText(std::move(text), hash, moreUses);
}

std::vector<CListTexts::Id> CListTexts::Merge(CListTexts&& other)
{
    if (count == 0) {
        *this = std::move(other);
        other.Clear();
        return {};
    }
    // The hashes come along: both tables hash with the process's seed.
    Reserve(count + other.count);
    // If other's id 5 has 3 uses and its text is already id 2 here, uses[2] grows by 3 and ids[5]
    // becomes 2.
    std::vector<Id> ids(other.GetEnd(), EmptyId);
    for (Id id = 1; id < other.GetEnd(); ++id)
        if (const KObj::uint32 moreUses = other.uses[id]; moreUses > 0)
            ids[id] = AcquireText(std::move(other.chunks[id >> ChunkBits][id & ChunkMask]), other.hashes[id], moreUses);
    other.Clear();
    return ids;
}

void CListTexts::Release(Id id)
{
    if (id == EmptyId || uses[id] == 0 || --uses[id] > 0)
        return;
    // Unlinking starts from the stored hash, so it must come before the id can be reused and its
    // hash overwritten.
    RemoveFromIndex(id);
    chunks[id >> ChunkBits][id & ChunkMask] = CUnicodeString();
    freeIds.push_back(id);
    --count;
}

} // namespace Gadra
