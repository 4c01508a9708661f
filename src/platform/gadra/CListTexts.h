#pragma once
// The texts of a list's cells, each distinct text kept once. A long list
// repeats most of its texts (a state, a station, a user, a time to the
// second), and a string per cell costs 24 bytes before its characters; a
// cell holds the 4-byte id of its text here instead. The table counts the
// cells that use each text and lets a text go with its last cell, so that
// texts that came and went (progress, times) do not pile up.
//
// Equal texts are found through an open-addressing index with a
// per-process hash seed, so texts from outside cannot be picked to collide.
// A text's reference stays valid while a cell uses it: the texts live in
// fixed blocks that never move.

#include "KTypes.h"

#include <QStringView>

#include <memory>
#include <vector>

namespace Gadra {

using KObj::CUnicodeString;

class CListTexts {
public:
    using Id = KObj::uint32;
    // The empty text: always there, never counted, never in the index.
    static constexpr Id EmptyId = 0;

    CListTexts();
    CListTexts(CListTexts&&) noexcept;
    CListTexts& operator=(CListTexts&&) noexcept;
    ~CListTexts();

    // The id of text for uses more cells: the equal text's, or a new one.
    Id Acquire(const CUnicodeString& text, KObj::uint32 uses = 1);
    Id Acquire(CUnicodeString&& text, KObj::uint32 uses = 1);
    // One cell less uses the text; it goes with its last cell.
    void Release(Id id);
    // Takes over other's texts with their uses, leaving other empty. The
    // result maps each id of other to its id here (free ids to EmptyId); it
    // is empty when the ids stay as they were.
    std::vector<Id> Merge(CListTexts&& other);

    const CUnicodeString& Text(Id id) const { return chunks[id >> ChunkBits][id & ChunkMask]; }
    // How many cells use the text; 0 for a free id and for the empty text.
    KObj::uint32 Uses(Id id) const { return uses[id]; }
    // Every id in use is below this.
    Id GetEnd() const { return static_cast<Id>(uses.size()); }
    // Distinct texts held, the empty text not counted.
    size_t size() const { return count; }
    // Back to only the empty text, with the memory given back.
    void Clear();
    // Room for this many distinct texts, made now (on this thread, from its
    // share of the heap) rather than as they come.
    void Reserve(size_t texts);

private:
    static constexpr int ChunkBits = 10;
    static constexpr Id ChunkMask = (Id(1) << ChunkBits) - 1;

    template <class T> Id AcquireText(T&& text, KObj::uint32 hash, KObj::uint32 moreUses);
    static KObj::uint32 HashOf(QStringView text);
    // The index slot holding text, or the vacant slot where it belongs.
    size_t FindSlot(QStringView text, KObj::uint32 hash) const;
    void GrowIndex(size_t size);
    void RemoveFromIndex(Id id);
    Id NewId();

    std::vector<std::unique_ptr<CUnicodeString[]>> chunks;
    // Per id: the cells using it (0: free) and its text's hash.
    std::vector<KObj::uint32> uses;
    std::vector<KObj::uint32> hashes;
    std::vector<Id> freeIds;
    // Linear probing, a power of two in size and at most half full;
    // EmptyId marks a vacant slot.
    std::vector<Id> index;
    size_t count = 0;
};

} // namespace Gadra
